#pragma once
// The histogram drawing of the uncertainty window until the chart component
// takes its place: the active series as bars or as points, with a title, a
// percent axis and a value axis with its title.
#include "vcl/Graphics.h"
#include "vcl/SysTypes.h"

struct HistogramSeries;

struct HistogramPicture {
    const HistogramSeries* Series = nullptr;  // null: an empty plot
    bool Bars = true;
    double BarWidth = 0;  // in value units
    String AxisTitle;
};

// Composes the picture off screen and copies it onto the canvas in one step.
void DrawHistogramPicture(TCanvas& canvas, int width, int height, const HistogramPicture& picture);
