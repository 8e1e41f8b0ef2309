/*
 * Creates the chart parts that several viewer layouts have in common, with one look for all of
 * them. Each function makes its controls under the given owner and hands them back, as a return
 * value or, for the zoom row, through pointers to the caller's own variables. Events are left to
 * the caller, who can bind a chart's with the BindChart template.
 */
#include "forms/ViewerLayoutParts.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

namespace viewer_layout {

TFastLineSeries* NewSeries(TComponent* owner, TChart* chart, const char* name, const String& title, TColor colour,
                           bool active)
{
    auto* series = Named<TFastLineSeries>(owner, name);
    series->SetTitle(title);
    series->SetSeriesColor(colour);
    series->SetParentChart(chart);
    series->Marks()->SetVisible(false);
    series->SetFastPen(true);
    // Points that fall on the same horizontal pixel may be skipped, which keeps long series quick
    // to draw.
    series->SetDrawAllPoints(false);
    series->SetActive(active);
    return series;
}

TChart* NewChart(TComponent* owner, TWinControl* parent, const char* name, const String& title, const String& foot,
                 const String& bottom, const String& left)
{
    auto* chart = Aligned<TChart>(owner, parent, name, alClient, 300);
    chart->SetColor(clBlack);
    chart->SetCursor(crCross);
    chart->SetView3D(false);
    chart->SetFastAxes(true);
    chart->Title()->SetCaption(title);
    chart->Title()->Font()->SetColor(clWhite);
    chart->Foot()->SetCaption(foot);
    chart->Foot()->Font()->SetColor(clSilver);  // black ink would vanish on the black chart
    chart->SetAnimatedZoom(true);
    chart->SetLegendVisible(true);
    // The right axis gets the same fonts although its title is hidden below, since its labels can
    // still appear once a series uses it.
    for (TChartAxis* axis : {chart->BottomAxis(), chart->LeftAxis(), chart->RightAxis()}) {
        axis->LabelsFont()->SetColor(clSilver);
        axis->Title()->Font()->SetColor(clRed);
        axis->Title()->Font()->SetStyle(TFontStyles() << fsBold);
    }
    chart->BottomAxis()->Title()->SetCaption(bottom);
    chart->LeftAxis()->Title()->SetCaption(left);
    chart->RightAxis()->Title()->SetVisible(false);
    return chart;
}

TTrackBar* ChartBar(TComponent* owner, TWinControl* parent, const char* name, bool horizontal)
{
    auto* bar = Aligned<TTrackBar>(owner, parent, name, horizontal ? alBottom : alRight, 24);
    bar->SetOrientation(horizontal ? trHorizontal : trVertical);
    bar->SetMin(0);
    bar->SetMax(100);
    // A step as long as the whole range leaves no tick marks between the two ends.
    bar->SetFrequency(100);
    return bar;
}

void ZoomRow(TComponent* owner, TGroupBox* group, const ZoomRowNames& names, const ZoomRowControls& controls)
{
    // The order is shared with the buttons arrays in ZoomRowNames and ZoomRowControls; all three
    // must change together.
    static const char* captions[5] = {"Zoom out", "-15% x", "+15% x", "-15% y", "+15% y"};
    int x = 8;
    for (int i = 0; i < 5; ++i) {
        const int w = i == 0 ? 64 : 52;
        *controls.buttons[i] = Button<TButton>(owner, group, names.buttons[i], captions[i], x, 18, w, 24);
        // The buttons start at x 8, 74, 128, 182 and 236. The last ends at 288, just short of the
        // X caption at 290, so wider buttons would run into the labels.
        x += w + 2;
    }
    *controls.xCaption = Label(owner, group, names.xCaptionName, names.xCaption, 290, 23, 40, 16);
    (*controls.xCaption)->SetAlignment(taRightJustify);
    *controls.xValue = Label(owner, group, names.xValueName, "0", 334, 23, 60, 16);
    *controls.yCaption = Label(owner, group, names.yCaptionName, names.yCaption, 396, 23, 36, 16);
    (*controls.yCaption)->SetAlignment(taRightJustify);
    *controls.yValue = Label(owner, group, names.yValueName, "0", 434, 23, 60, 16);
}

}  // namespace viewer_layout
