#pragma once
// The point editor of the curve viewer: what is known about a clicked chart
// point, and "Apply" (a new Y value) or "Delete". One dialog serves every
// viewer; it is made on the first click and reached through EditPoint.
#include "forms/EditPointLayout.h"

class TChartSeries;
class TGview;

class TEditPoint : public TEditPointLayout {
public:
    TEditPoint(TGview* owner, TChartSeries* series, int pointIndex);
    ~TEditPoint() override;

    void SetPoint(TGview* viewer, TChartSeries* series, int pointIndex);
    void AddInfoLine(const String& text);

    TChartSeries* PointSeries = nullptr;
    int PointIndex = 0;
    TGview* Viewer = nullptr;

    void Edit1Change(TObject* Sender) override;
    void Edit1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit1KeyPress(TObject* Sender, char& Key) override;
    void Button1Click(TObject* Sender) override;
    void Button2Click(TObject* Sender) override;
    void Button3Click(TObject* Sender) override;
};

extern TEditPoint* EditPoint;

// The name of a colour as the class library writes it ("clRed", or
// "$00BBGGRR" for a colour without a name).
String ColorName(TColor color);

// The viewer's series click: fills the shared dialog for the point (made on
// the first call) and returns it; ShowPointEditor also shows it modally.
TEditPoint* FillPointEditor(TGview* viewer, TChartSeries* series, int pointIndex);
void ShowPointEditor(TGview* viewer, TChartSeries* series, int pointIndex);
