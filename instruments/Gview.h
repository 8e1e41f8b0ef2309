#pragma once
// The curve viewer as the THD list opens it: ranges, captions, titles, the
// curve's name and colour, the curve itself and the modal show. This is the
// viewer's shell until the viewer itself lands; it records every call in
// order (Calls), so that the callers can be checked against it, and its
// modal show returns at once.
#include <vector>

#include "viewers/CurveRecord.h"
#include "vcl/Color.h"
#include "vcl/Forms.h"
#include "vcl/SysTypes.h"

class TGview : public TForm {
public:
    explicit TGview(TComponent* owner);

    void SetBottomAxisRange(double minimum, double maximum);
    void SetReadoutCaptions(const String& group, const String& xLabel, const String& yLabel);
    void SetChartTitles(const String& leftAxis, const String& title, const String& foot, const String& bottomAxis);
    void SetCurveNameAndColor(TColor colour, const String& name);
    // Takes the first Count points (at most 1000), sorted by X.
    void LoadCurve(CurveRecord curve);
    TModalResult ShowModal();

    std::vector<double> PointsX, PointsY;

    // Every call of every viewer since the last clear, as text.
    static std::vector<String>& Calls();
};
