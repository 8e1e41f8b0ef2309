/*
 * Shows the facts about one clicked chart point and lets the user replace its Y value or delete
 * it. FillPointEditor creates or retargets the dialog held in EditPoint and fills its memo, and
 * ShowPointEditor runs it modally. Apply and Delete change the chart series directly, then call
 * the viewer's ReloadPointsAndRefit, which copies the series back into the viewer's records and
 * refits. The dialog keeps plain pointers to the viewer and the series, so both must outlive its
 * use.
 */
#include "viewers/EditChart.h"

#include <cstdio>

#include "engine/Editcheck.h"
#include "viewers/Gshow.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

TEditPoint* EditPoint = nullptr;

String ColorName(TColor color)
{
    static const struct {
        TColor color;
        const char* name;
    } names[] = {{clBlack, "clBlack"}, {0x000080, "clMaroon"}, {0x008000, "clGreen"}, {0x008080, "clOlive"},
                 {0x800000, "clNavy"}, {0x800080, "clPurple"}, {clTeal, "clTeal"}, {0x808080, "clGray"},
                 {clSilver, "clSilver"}, {0x0000FF, "clRed"}, {clLime, "clLime"}, {0x00FFFF, "clYellow"},
                 {0xFF0000, "clBlue"}, {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"}, {clWhite, "clWhite"}};
    for (const auto& n : names)
        if (n.color == color)
            return n.name;
    char buf[16];
    // The value is printed as unsigned, zero-padded to eight hex digits, so 0x123456 gives
    // "$00123456". That is nine characters and the terminator, which fit the buffer.
    std::snprintf(buf, sizeof buf, "$%08X", unsigned(color));
    return buf;
}

TEditPoint::TEditPoint(TGview* owner, TChartSeries* series, int pointIndex)
    : TEditPointLayout(owner), PointSeries(series), PointIndex(pointIndex), Viewer(owner)
{
}

TEditPoint::~TEditPoint()
{
    // Only the registered dialog clears the pointer, so FillPointEditor makes a new one after this
    // one is gone.
    if (EditPoint == this)
        EditPoint = nullptr;
}

void TEditPoint::SetPoint(TGview* viewer, TChartSeries* series, int pointIndex)
{
    Viewer = viewer;
    PointSeries = series;
    PointIndex = pointIndex;
    Edit1->SetText("");
    // AddInfoLine appends, so without this the facts of the previous point would stay above the
    // new ones.
    Memo1->Lines()->Clear();
}

void TEditPoint::AddInfoLine(const String& text)
{
    Memo1->Lines()->Add(text);
}

void TEditPoint::Edit1Change(TObject* /*Sender*/)
{
    Button2->SetEnabled(true);
}

void TEditPoint::Edit1KeyDown(TObject* Sender, WORD& Key, TShiftState /*Shift*/)
{
    if (Key == 13)
        Button2Click(Sender);
}

void TEditPoint::Edit1KeyPress(TObject* /*Sender*/, char& Key)
{
    KeyFilterFloat(Key);
}

void TEditPoint::Button1Click(TObject* /*Sender*/)
{
    Close();
}

void TEditPoint::Button2Click(TObject* /*Sender*/)
{
    // Disabled until Edit1Change sees another edit.
    Button2->SetEnabled(false);
    // Converted before the point is touched: a bad text leaves it as it was.
    const double y = double(StrToFloat(Edit1->Text()));
    // X is read before the deletion, because afterwards the index no longer denotes this point.
    const double x = PointSeries->XValue(PointIndex);
    PointSeries->Delete(PointIndex);
    PointSeries->AddXY(x, y, String(), clTeeColor);
    Viewer->ReloadPointsAndRefit();
}

void TEditPoint::Button3Click(TObject* /*Sender*/)
{
    if (MessageBoxW(Handle(), "You are going to delete this point; Are you sure?", "Warning!",
                    MB_ICONWARNING | MB_YESNO | MB_SYSTEMMODAL) != IDYES)
        return;
    // The viewer refits from the series, so the point has to be gone before the reload. The dialog
    // then closes, since its index no longer belongs to the deleted point.
    PointSeries->Delete(PointIndex);
    Viewer->ReloadPointsAndRefit();
    Close();
}

TEditPoint* FillPointEditor(TGview* viewer, TChartSeries* series, int pointIndex)
{
    if (!EditPoint)
        EditPoint = new TEditPoint(viewer, series, pointIndex);
    else
        EditPoint->SetPoint(viewer, series, pointIndex);
    TEditPoint* e = EditPoint;
    e->AddInfoLine("Point Info: ");
    e->AddInfoLine("Point Index: " + IntToStr(pointIndex));
    // The viewer's own readout captions, Label9 for Y and Label2 for X, follow the values as their
    // units.
    e->AddInfoLine("Point Y-Value: " +
                   FloatToStrF(series->YValue(pointIndex), ffFixed, 18, viewer->Decimals) + " " +
                   viewer->Label9->Caption());
    e->AddInfoLine("Point X-Value: " + FloatToStr(series->XValue(pointIndex)) + " " + viewer->Label2->Caption());
    e->AddInfoLine("Point Color: " + ColorName(series->ValueColor(pointIndex)));
    e->AddInfoLine("");
    e->AddInfoLine("");
    e->AddInfoLine("");
    e->AddInfoLine("Extra info: ");
    e->AddInfoLine("Point X pixel coordinate: " + IntToStr(series->CalcXPos(pointIndex)));
    e->AddInfoLine("Point Y pixel coordinate: " + IntToStr(series->CalcYPos(pointIndex)));
    return e;
}

void ShowPointEditor(TGview* viewer, TChartSeries* series, int pointIndex)
{
    FillPointEditor(viewer, series, pointIndex)->ShowModal();
}
