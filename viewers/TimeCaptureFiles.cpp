// Chart files, text exports, clipboard and printing of the time-series
// viewer.
#include <algorithm>

#include "viewers/ChartNavigation.h"
#include "viewers/TimeCapture.h"
#include "viewers/TimeCaptureText.h"
#include "viewers/ViewerFiles.h"
#include "win/Dialogs.h"

using namespace TimeViewerText;

// Saving and loading work on the whole time chart, while the text exports take only series A and
// B, with spaces for a file and tabs for the clipboard. Loading is the delicate path: the file is
// tried in a separate chart, running conversions are abandoned, the real chart is replaced, and
// the series pointers are rebound before anything uses them. The view, labels and colours are then
// set from what was loaded. Dialogs that are cancelled leave files and charts as they were.
void TCaptureTime::Save1Click(TObject*)
{
    String name;
    if (!AskChartFileToSave(SaveDialog1, Handle(), name))
        return;
    if (FileExists(name) &&
        MessageBoxW(nullptr, Overwrite, BoxCaption, MB_OKCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL) != IDOK)
        return;
    Chart1->RightAxis()->Title()->SetCaption(Marker);
    try {
        SaveChartToFile(Chart1, name, true);
    } catch (const std::exception& e) {
        MessageBoxW(Handle(), e.what(), BoxCaption, MB_ICONERROR);
    }
}

void TCaptureTime::Open2Click(TObject*)
{
    // An empty name makes LoadTeeFile ask for the file.
    LoadTeeFile(String());
}

bool TCaptureTime::LoadTeeFile(const String& fileName)
{
    String name = fileName;
    if (name.empty() && !AskChartFileToOpen(OpenDialog1, Handle(), name))
        return false;
    // Read aside first: a file this window cannot use leaves it as it was.
    try {
        TChart probe(nullptr);
        LoadChartFromFile(&probe, name);
        // Five fast-line series are required, with B, A and the sum in places 0, 1 and 2. The
        // count is tested first, so Series(i) is not asked for an index that does not exist.
        bool usable = probe.SeriesCount() >= 5;
        for (int i = 0; usable && i < 5; ++i)
            usable = probe.Series(i)->KindName() == "TFastLineSeries";
        const bool b = usable && probe.Series(0)->Active();
        const bool a = usable && probe.Series(1)->Active();
        const bool sum = usable && probe.Series(2)->Active();
        // Accepted are A, B or both without the sum, or the sum alone. A chart with none of the
        // three active is refused, as is one mixing the sum with a channel.
        if (!usable || !((a && !sum) || (b && !sum) || (sum && !a && !b))) {
            MessageBoxW(nullptr, NotScopeFile, BoxCaption, MB_ICONWARNING | MB_SYSTEMMODAL);
            return false;
        }
        // A running reconstruction would plot into the replaced chart.
        AbandonConversions();
        LoadChartFromFile(Chart1, name);
    } catch (const std::exception& e) {
        MessageBoxW(nullptr, e.what(), BoxCaption, MB_ICONWARNING | MB_SYSTEMMODAL);
        return false;
    }
    NoData = false;
    // Loading replaces the chart's series, so the FSeries pointers must be rebound before the
    // Active calls below.
    BindSeries();
    Label1->SetCaption(Chart1->BottomAxis()->Title()->Caption());
    Label7->SetCaption(Chart1->LeftAxis()->Title()->Caption());
    // Read before a view is chosen, because the View methods may change which series are active;
    // the colour steps below need the state as loaded.
    const bool b = FSeriesB->Active(), a = FSeriesA->Active(), sum = FSeriesSum->Active();
    if (a && !b) {
        ViewA();
    } else if (b && !a && !sum) {
        ViewB();
    } else if (a && b) {
        // The check on the probe leaves only the sum for the last branch.
        ViewAB();
    } else {
        ViewSum();
    }
    if (a) {
        FastLineSeries2->SetSeriesColor(FSeriesA->SeriesColor());
        FastLineSeries3->SetSeriesColor(FSeriesDaA->SeriesColor());
    }
    if (b) {
        FastLineSeries1->SetSeriesColor(FSeriesB->SeriesColor());
        FastLineSeries4->SetSeriesColor(FSeriesDaB->SeriesColor());
    }
    if (sum)
        FastLineSeries5->SetSeriesColor(FSeriesSum->SeriesColor());
    return true;
}

std::string TCaptureTime::ExportText(bool tabs) const
{
    return SeriesPairText(FSeriesA, FSeriesB, tabs ? '\t' : ' ');
}

void TCaptureTime::Open1Click(TObject*)
{
    // This command writes text, although it shares SaveDialog1 with Save1Click, so the filter,
    // extension and name are set each time.
    SaveDialog1->SetFilter(TextFilter);
    SaveDialog1->SetDefaultExt("txt");
    SaveDialog1->SetFileName("*.txt");
    if (!SaveDialog1->Execute(Handle())) {
        Chart1->SetFocus();
        return;
    }
    const String name = SaveDialog1->FileName();
    if (FileExists(name) &&
        MessageBoxW(Handle(), Overwrite, BoxCaption, MB_OKCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL) != IDOK)
        return;
    SaveText(name);
    Chart1->SetFocus();
}

void TCaptureTime::SaveText(const String& name)
{
    ProgressBar1->SetMin(0);
    // The range follows A, or B when A is empty, and is at least 1 so that it never collapses to
    // zero with no data.
    ProgressBar1->SetMax(std::max(FSeriesA->Count() > 0 ? FSeriesA->Count() : FSeriesB->Count(), 1));
    ProgressBar1->SetPosition(0);
    ProgressBar1->SetVisible(true);
    WriteTextWithPicture(ExportText(false), name, Chart1, Handle(), BoxCaption);
    ProgressBar1->SetVisible(false);
}

void TCaptureTime::SavedataasTextinclipboard1Click(TObject*)
{
    CopyTextToClipboard(ExportText(true));
}

void TCaptureTime::CopyTextToClipboard(const std::string& text)
{
    PutTextOnClipboard(text, nullptr, BoxCaption);
}

void TCaptureTime::Savetoclip1Click(TObject*)
{
    Chart1->CopyToClipboardMetafile(true);
    ShowMessage(PictureInClipboard);
}

void TCaptureTime::Print1Click(TObject*) { chart_nav::PrintCopies(PrintDialog1, Handle(), Chart1); }
void TCaptureTime::Printspectrum1Click(TObject*) { chart_nav::PrintCopies(PrintDialog1, Handle(), Chart2); }

void TCaptureTime::Printwithwhitebackcolor1Click(TObject*)
{
    // Nothing is printed here: the mark switches the background of both charts, on screen as well.
    // Cross-hair colours are derived from the chart colour at each drawing, so they follow.
    Printwithwhitebackcolor1->SetChecked(!Printwithwhitebackcolor1->Checked());
    const TColor back = Printwithwhitebackcolor1->Checked() ? clWhite : clBlack;
    Chart1->SetColor(back);
    Chart2->SetColor(back);
}
