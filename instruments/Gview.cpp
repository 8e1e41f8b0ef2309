/*
 * Turns each call on a viewer into a line of text in one list shared by all viewers, so that the
 * order of calls can be read back; LoadCurve also keeps the sorted points.
 */
#include "instruments/Gview.h"

#include <algorithm>
#include <numeric>

#include "vcl/SysUtils.h"

std::vector<String>& TGview::Calls()
{
    static std::vector<String> calls;
    return calls;
}

TGview::TGview(TComponent* owner) : TForm(owner) { Calls().push_back("Create"); }

void TGview::SetBottomAxisRange(double minimum, double maximum)
{
    Calls().push_back("SetBottomAxisRange " + FloatToStr(minimum) + " " + FloatToStr(maximum));
}

void TGview::SetReadoutCaptions(const String& group, const String& xLabel, const String& yLabel)
{
    Calls().push_back("SetReadoutCaptions " + group + "|" + xLabel + "|" + yLabel);
}

void TGview::SetChartTitles(const String& leftAxis, const String& title, const String& foot, const String& bottomAxis)
{
    Calls().push_back("SetChartTitles " + leftAxis + "|" + title + "|" + foot + "|" + bottomAxis);
}

void TGview::SetCurveNameAndColor(TColor colour, const String& name)
{
    Calls().push_back("SetCurveNameAndColor " + IntToStr(static_cast<int>(colour)) + "|" + name);
}

void TGview::LoadCurve(CurveRecord curve)
{
    // A negative Count gives an empty curve and one above Capacity is cut, so the reads below stay
    // inside the record's arrays.
    const int count = std::clamp(curve.Count, 0, CurveRecord::Capacity);
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Sorting indexes keeps each X with its Y, and points of equal X stay in stored order: X = 3,
    // 1, 3 gives 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return curve.X[a] < curve.X[b]; });
    PointsX.clear();
    PointsY.clear();
    for (int i : order) {
        PointsX.push_back(curve.X[i]);
        PointsY.push_back(curve.Y[i]);
    }
    Calls().push_back("LoadCurve " + IntToStr(count));
}

TModalResult TGview::ShowModal()
{
    Calls().push_back("ShowModal");
    return mrOk;
}
