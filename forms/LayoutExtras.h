#pragma once
// Small components that window layouts need and the control library does
// not offer yet: a spin edit and a line chart. The chart holds its values
// only; drawing it comes with the windows that use it. (The colour and font
// choosers are in vcl/Dialogs.h.)
#include <vector>

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

// An edit that holds an integer within [MinValue, MaxValue]. Its text is the
// value; OnChange runs as for any edit.
class TSpinEdit : public TEdit {
public:
    explicit TSpinEdit(TComponent* owner) : TEdit(owner) {}
    int MinValue() const { return FMinValue; }
    void SetMinValue(int value) { FMinValue = value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int value) { FMaxValue = value; }
    // The text read as an integer and clamped to the range; MinValue when the
    // text is no integer.
    int Value() const;
    void SetValue(int value);

private:
    int FMinValue = 0;
    int FMaxValue = 100;
};

class TPlotChart;

// One line of a chart: its points and colour.
class TPlotSeries : public TComponent {
public:
    TPlotSeries(TComponent* owner, TPlotChart* chart);
    TPlotChart* ParentChart() const { return FChart; }
    TColor SeriesColor() const { return FColor; }
    void SetSeriesColor(TColor color) { FColor = color; }
    void Clear();
    void AddXY(double x, double y);
    int Count() const { return int(FX.size()); }
    double XValue(int index) const { return FX.at(size_t(index)); }
    double YValue(int index) const { return FY.at(size_t(index)); }
    // Drawing hints: a fast pen, and whether every point is drawn.
    bool FastPen() const { return FFastPen; }
    void SetFastPen(bool fast) { FFastPen = fast; }
    bool DrawAllPoints() const { return FDrawAllPoints; }
    void SetDrawAllPoints(bool all) { FDrawAllPoints = all; }

private:
    TPlotChart* FChart;
    TColor FColor = clBlack;
    std::vector<double> FX, FY;
    bool FFastPen = false;
    bool FDrawAllPoints = true;
};

// A chart area with a bottom axis that may be logarithmic.
class TPlotChart : public TPaintBox {
public:
    explicit TPlotChart(TComponent* owner) : TPaintBox(owner) {}
    bool BottomAxisLogarithmic() const { return FLogX; }
    void SetBottomAxisLogarithmic(bool log) { FLogX = log; }
    // Axes computed the quick way (no exact label fitting).
    bool FastAxes() const { return FFastAxes; }
    void SetFastAxes(bool fast) { FFastAxes = fast; }

private:
    bool FLogX = false;
    bool FFastAxes = false;
};
