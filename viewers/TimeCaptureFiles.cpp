// Chart files, text exports, clipboard and printing of the time-series
// viewer.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "viewers/TimeCapture.h"
#include "viewers/TimeCaptureText.h"
#include "viewers/ViewerFiles.h"
#include "win/Dialogs.h"

using namespace TimeViewerText;

namespace {

bool Exists(const String& name)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(name), ec);
}

// "%f" (six decimals, correctly rounded) whatever the process locale says.
void AppendFixed(std::string& text, double v)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    if (result.ec == std::errc())
        text.append(buffer, result.ptr);
}

}  // namespace

void TCaptureTime::Save1Click(TObject*)
{
    String name;
    if (!AskChartFileToSave(SaveDialog1, Handle(), name))
        return;
    if (Exists(name) && MessageBoxW(nullptr, Overwrite, BoxCaption, MB_OKCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL) != IDOK)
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
        bool usable = probe.SeriesCount() >= 5;
        for (int i = 0; usable && i < 5; ++i)
            usable = probe.Series(i)->KindName() == "TFastLineSeries";
        const bool b = usable && probe.Series(0)->Active();
        const bool a = usable && probe.Series(1)->Active();
        const bool sum = usable && probe.Series(2)->Active();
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
    BindSeries();
    Label1->SetCaption(Chart1->BottomAxis()->Title()->Caption());
    Label7->SetCaption(Chart1->LeftAxis()->Title()->Caption());
    const bool b = FSeriesB->Active(), a = FSeriesA->Active(), sum = FSeriesSum->Active();
    if (a && !b) {
        ViewA();
    } else if (b && !a && !sum) {
        ViewB();
    } else if (a && b) {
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
    const int countA = FSeriesA->Count();
    const int countB = FSeriesB->Count();
    std::string text;
    const char gap = tabs ? '\t' : ' ';
    if (countA > 0 && countB > 0) {
        // Both channels: the rows stop at the shorter one.
        const int lines = std::min(countA, countB);
        text.reserve(std::size_t(lines) * 48);
        for (int i = 0; i < lines; ++i) {
            AppendFixed(text, FSeriesA->XValue(i));
            text += gap;
            AppendFixed(text, FSeriesA->YValue(i));
            text += gap;
            AppendFixed(text, FSeriesB->XValue(i));
            text += gap;
            AppendFixed(text, FSeriesB->YValue(i));
            text += '\n';
        }
        return text;
    }
    TChartSeries* s = countA > 0 ? FSeriesA : FSeriesB;
    text.reserve(std::size_t(s->Count()) * 24);
    for (int i = 0; i < s->Count(); ++i) {
        AppendFixed(text, s->XValue(i));
        text += gap;
        AppendFixed(text, s->YValue(i));
        text += '\n';
    }
    return text;
}

void TCaptureTime::Open1Click(TObject*)
{
    SaveDialog1->SetFilter(TextFilter);
    SaveDialog1->SetDefaultExt("txt");
    SaveDialog1->SetFileName("*.txt");
    if (!SaveDialog1->Execute(Handle())) {
        Chart1->SetFocus();
        return;
    }
    const String name = SaveDialog1->FileName();
    if (Exists(name) &&
        MessageBoxW(Handle(), Overwrite, BoxCaption, MB_OKCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL) != IDOK)
        return;
    SaveText(name);
    Chart1->SetFocus();
}

void TCaptureTime::SaveText(const String& name)
{
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(std::max(FSeriesA->Count() > 0 ? FSeriesA->Count() : FSeriesB->Count(), 1));
    ProgressBar1->SetPosition(0);
    ProgressBar1->SetVisible(true);
    const std::string text = ExportText(false);
    std::ofstream out(std::filesystem::path(name), std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    ProgressBar1->SetVisible(false);
    if (!out) {
        MessageBoxW(Handle(), "Could not write file " + name + ".", BoxCaption, MB_ICONERROR);
        return;
    }
    try {
        Chart1->SaveToMetafile(name + ".wmf");
    } catch (const std::exception& e) {
        MessageBoxW(Handle(), e.what(), BoxCaption, MB_ICONERROR);
    }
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

void TCaptureTime::PrintChart(TChart* chart)
{
    if (!PrintDialog1->Execute(Handle()))
        return;
    chart->SetPrintMargins(TRect{0, 0, 0, 0});
    for (int i = 0; i < PrintDialog1->Copies(); ++i)
        chart->PrintLandscape();
}

void TCaptureTime::Print1Click(TObject*) { PrintChart(Chart1); }
void TCaptureTime::Printspectrum1Click(TObject*) { PrintChart(Chart2); }

void TCaptureTime::Printwithwhitebackcolor1Click(TObject*)
{
    Printwithwhitebackcolor1->SetChecked(!Printwithwhitebackcolor1->Checked());
    const TColor back = Printwithwhitebackcolor1->Checked() ? clWhite : clBlack;
    Chart1->SetColor(back);
    Chart2->SetColor(back);
}
