/*
 * Drives the captured-spectrum window: one chart for level and one for phase over frequency, each
 * with three series for channel B, channel A and the sum. Points, colours, titles and views go
 * through two parallel arrays of series pointers, which have to be bound again after a chart file
 * is loaded. The current series picked by the view feeds the zoom buttons and the mouse readout.
 * Bars and axes are kept in step by the sync methods, whose guard flags stop the bars' handlers
 * from moving the axes back, and an optional interlock copies the frequency window from one chart
 * to the other.
 */
#include "viewers/DataShow.h"

#include "vcl/SysUtils.h"
#include "viewers/ChartNavigation.h"
#include "viewers/ViewerFiles.h"
#include "win/Dialogs.h"

TBodeD* BodeD = nullptr;
// While this is null the help menu item does nothing.
void (*ShowSpectrumViewerHelp)(TForm* owner, const String& topic) = nullptr;

namespace {

constexpr const char* BoxCaption = "Korvelle";
constexpr const char* NotSpectrumFile =
    "The .TEE file you are going to read seems not created with spectrum capture. Try another viewer windows.";
constexpr const char* Overwrite = "File already exist. Overwrite?";

// Positions of the series inside both charts, B before A. Binding after a file load relies on the
// same order, so changing it would swap the channels of files saved before.
enum { B = 0, A = 1, Sum = 2 };

}  // namespace

// Types 0 to 7 index the table, so 1 gives "Smooth = Hanning"; a value outside it, such as 8 or
// -1, gives "Smooth = Error".
String SmoothCaption(std::int32_t windowType)
{
    static const char* const names[] = {"None",    "Hanning", "Blackman", "Blackman Opt.",
                                        "Bartlett", "Hamming", "FlatTop",  "Blackman Exact"};
    return String("Smooth = ") + (windowType >= 0 && windowType <= 7 ? names[windowType] : "Error");
}

TBodeD::TBodeD(TComponent* owner, const SpectrumViewerSetup& setup) : TBodeDLayout(owner)
{
    // Counts up for each viewer constructed and never goes back, so the first viewer gets 1 and a
    // number is not reused after a viewer is destroyed.
    static std::uint64_t viewers = 0;
    FSerial = ++viewers;
    RegisterStandardSeries();
    SetKeyPreview(true);
    // The pointer arrays must be filled before anything indexes them, such as SetView, the colour
    // setters or the AddPoint methods.
    BindSpectrumSeries();
    BindPhaseSeries();
    // Marks both charts as having no cross-hair yet, so the first mouse move has nothing to erase.
    SpectrumCursor = {-1, -1};
    PhaseCursor = {-1, -1};
    Label1->SetCaption(SmoothCaption(setup.windowType));
    Label10->SetCaption("Threshold = " + IntToStr(setup.thresholdDb) + " dB");
    // Menu check and panel visibility are set as pairs because ArrangePanels reads both: the
    // panels for the layout, the checks for the buttons.
    Spectrumenable1->SetChecked(true);
    PanelSpectrum->SetVisible(true);
    Phase1->SetChecked(true);
    PanelPhase->SetVisible(true);
    CursorXorMask = 0xFFFF;
    CursorPenStyle = psSolid;
    // A sampled signal holds frequencies up to half its sampling rate: at 48000 the axes run from
    // 0 to 24000.
    SetFrequencyRange(0, setup.samplingRate / 2);
    ArrangePanels();
}

TBodeD::~TBodeD() = default;

// A chart-file load frees the chart's series: the window reaches the loaded
// ones by index, and the layout's names follow them (null for a series of
// another kind).
void TBodeD::BindSpectrumSeries()
{
    // The chart must hold at least three series; ReadChartFile checks this before a file replaces
    // them.
    for (int i = 0; i < 3; ++i)
        FSpectrum[i] = Chart1->Series(i);
    Series1 = dynamic_cast<TFastLineSeries*>(FSpectrum[B]);
    Series2 = dynamic_cast<TFastLineSeries*>(FSpectrum[A]);
    Series5 = dynamic_cast<TFastLineSeries*>(FSpectrum[Sum]);
}

void TBodeD::BindPhaseSeries()
{
    for (int i = 0; i < 3; ++i)
        FPhase[i] = Chart2->Series(i);
    FastLineSeries1 = dynamic_cast<TFastLineSeries*>(FPhase[B]);
    FastLineSeries2 = dynamic_cast<TFastLineSeries*>(FPhase[A]);
    FastLineSeries5 = dynamic_cast<TFastLineSeries*>(FPhase[Sum]);
}

void TBodeD::ClearSeries()
{
    // Removes the points only; the series objects stay, so the bound pointers remain valid.
    for (int i = 0; i < 3; ++i) {
        FSpectrum[i]->Clear();
        FPhase[i]->Clear();
    }
}

// Applies one view to both charts, so level and phase show the same channels. The index in current
// selects the series that the zoom buttons and the readout work on.
void TBodeD::SetView(bool b, bool a, bool sum, int current)
{
    const bool active[3] = {b, a, sum};
    for (int i = 0; i < 3; ++i) {
        FSpectrum[i]->SetActive(active[i]);
        FPhase[i]->SetActive(active[i]);
    }
    CurrentSpectrumSeries = FSpectrum[current];
    CurrentPhaseSeries = FPhase[current];
}

void TBodeD::ViewA() { SetView(false, true, false, A); }
void TBodeD::ViewB() { SetView(true, false, false, B); }
// With both channels shown, zoom and readout follow channel A.
void TBodeD::ViewAB() { SetView(true, true, false, A); }
void TBodeD::ViewSum() { SetView(false, false, true, Sum); }

void TBodeD::SetChannelAColor(TColor colour)
{
    FSpectrum[A]->SetSeriesColor(colour);
    FPhase[A]->SetSeriesColor(colour);
}

// Recolours the phase trace alone, leaving the spectrum trace of channel A as it is.
void TBodeD::SetPhaseChannelAColor(TColor colour) { FPhase[A]->SetSeriesColor(colour); }

void TBodeD::SetChannelBColor(TColor colour)
{
    FSpectrum[B]->SetSeriesColor(colour);
    FPhase[B]->SetSeriesColor(colour);
}

void TBodeD::SetSumColor(TColor colour)
{
    FSpectrum[Sum]->SetSeriesColor(colour);
    FPhase[Sum]->SetSeriesColor(colour);
}

void TBodeD::SetChannelATitle(const String& title)
{
    FSpectrum[A]->SetTitle(title);
    FPhase[A]->SetTitle(title);
}

void TBodeD::SetPhaseChannelATitle(const String& title) { FPhase[A]->SetTitle(title); }

void TBodeD::SetSumTitle(const String& title)
{
    FSpectrum[Sum]->SetTitle(title);
    FPhase[Sum]->SetTitle(title);
}

// The point colour is black and unused: fast lines take the series' colour.
void TBodeD::AddPointA(double level, double frequency, double phase)
{
    // The level comes first in the parameters but is the Y value here: level -20, frequency 1000
    // and phase 45 add (1000, -20) to the spectrum and (1000, 45) to the phase.
    FSpectrum[A]->AddXY(frequency, level, String(), clBlack);
    FPhase[A]->AddXY(frequency, phase, String(), clBlack);
}

void TBodeD::AddPointB(double level, double frequency, double phase)
{
    FSpectrum[B]->AddXY(frequency, level, String(), clBlack);
    FPhase[B]->AddXY(frequency, phase, String(), clBlack);
}

void TBodeD::AddPointSum(double level, double frequency, double phase)
{
    FSpectrum[Sum]->AddXY(frequency, level, String(), clBlack);
    FPhase[Sum]->AddXY(frequency, phase, String(), clBlack);
}

void TBodeD::ShowAllSeries()
{
    Spectrumenable1->SetChecked(false);
    Phase1->SetChecked(false);
    Spectrumenable1Click(Spectrumenable1);
    Phase1Click(Phase1);
    for (int i = 0; i < 3; ++i) {
        FSpectrum[i]->SetActive(true);
        FPhase[i]->SetActive(true);
    }
    CurrentSpectrumSeries = FSpectrum[A];
    CurrentPhaseSeries = FPhase[A];
}

// Both charts get the same range, so a frequency sits at the same share of either axis.
void TBodeD::SetFrequencyRange(double minimum, double maximum)
{
    Chart1->BottomAxis()->SetMinMax(minimum, maximum);
    Chart2->BottomAxis()->SetMinMax(minimum, maximum);
}

void TBodeD::ArrangePanels()
{
    const bool spectrum = PanelSpectrum->Visible();
    const bool phase = PanelPhase->Visible();
    const int width = PanelCharts->ClientWidth();
    const int height = PanelCharts->ClientHeight();
    TMenuItem* const spectrumItems[] = {Print1, Mark1, Logarithmic1};
    TMenuItem* const phaseItems[] = {PrintPhase1, MarkPhase1, LogarithmicPhase1};
    if (spectrum || phase) {
        // With both panels shown the phase panel takes the remainder: a height of 401 gives 200 to
        // the spectrum and 201 to the phase. A single panel gets the full height. With neither
        // shown this block is skipped, and bounds and menu items stay as last set.
        const int top = spectrum && phase ? height / 2 : height;
        if (spectrum)
            PanelSpectrum->SetBounds(0, 0, width, top);
        if (phase)
            PanelPhase->SetBounds(0, spectrum ? top : 0, width, spectrum ? height - top : height);
        for (TMenuItem* item : spectrumItems)
            item->SetEnabled(spectrum);
        for (TMenuItem* item : phaseItems)
            item->SetEnabled(phase);
    }
    // The buttons follow the menu checks, not the panels, so callers must update the check before
    // calling ArrangePanels.
    for (TButton* b : {Button1, Button4, Button5, Button8, Button9})
        b->SetEnabled(Spectrumenable1->Checked());
    for (TButton* b : {Button2, Button3, Button6, Button7, Button10})
        b->SetEnabled(Phase1->Checked());
}

void TBodeD::TogglePanel(TPanel* panel, TMenuItem* item)
{
    // The panel's own visibility decides; the menu check is copied from it afterwards, whatever it
    // held before.
    panel->SetVisible(!panel->Visible());
    item->SetChecked(panel->Visible());
    ArrangePanels();
}

// Unlike TogglePanel this can be repeated without hiding the panel, which is what a file load
// needs.
void TBodeD::ShowPanel(TPanel* panel, TMenuItem* item)
{
    panel->SetVisible(true);
    item->SetChecked(true);
    ArrangePanels();
}

void TBodeD::Spectrumenable1Click(TObject*) { TogglePanel(PanelSpectrum, Spectrumenable1); }
void TBodeD::Phase1Click(TObject*) { TogglePanel(PanelPhase, Phase1); }

void TBodeD::Panel1Click(TObject*) { Chart1->SetFocus(); }

void TBodeD::Mark1Click(TObject*) { chart_nav::ToggleMarks(Mark1, Chart1); }
void TBodeD::MarkPhase1Click(TObject*) { chart_nav::ToggleMarks(MarkPhase1, Chart2); }
void TBodeD::Logarithmic1Click(TObject*) { chart_nav::ToggleLogarithmic(Logarithmic1, Chart1); }
void TBodeD::LogarithmicPhase1Click(TObject*) { chart_nav::ToggleLogarithmic(LogarithmicPhase1, Chart2); }

void TBodeD::Help1Click(TObject*)
{
    if (ShowSpectrumViewerHelp)
        ShowSpectrumViewerHelp(this, "Help\\CaptureSpectrum.rtf");
}

// --- chart files ---------------------------------------------------------------------------

void TBodeD::SaveChart(TChart* chart, const char* marker)
{
    String name;
    if (!AskChartFileToSave(SaveDialog1, Handle(), name))
        return;
    if (FileExists(name) && MessageBoxW(nullptr, Overwrite, BoxCaption, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    // The marker goes into the right axis title before the save, so the chart being written
    // already carries it. It comes after both prompts, so a cancelled save leaves the title alone,
    // and it is not taken back afterwards.
    chart->RightAxis()->Title()->SetCaption(marker);
    try {
        SaveChartToFile(chart, name, true);
    } catch (const std::exception& e) {
        MessageBoxW(Handle(), e.what(), BoxCaption, MB_ICONERROR);
    }
}

void TBodeD::Save1Click(TObject*) { SaveChart(Chart1, "FreqViewer1.$1964"); }
void TBodeD::SavePhase1Click(TObject*) { SaveChart(Chart2, "FreqViewer2.$1964"); }

// Reads the file aside first: one that cannot be read, or that holds fewer
// than the three series the window binds, leaves the chart as it was.
bool TBodeD::ReadChartFile(TChart* chart, const String& fileName)
{
    String name = fileName;
    // An empty name asks the user, and a cancelled dialog ends the load with false. A given name
    // is put into the dialog instead.
    if (name.empty()) {
        if (!AskChartFileToOpen(OpenDialog1, Handle(), name))
            return false;
    } else {
        OpenDialog1->SetFileName(name);
    }
    try {
        // The file is loaded twice: into a throwaway chart to check it, then into the real one.
        // Three series are required because the binding reads indexes 0 to 2.
        TChart probe(nullptr);
        LoadChartFromFile(&probe, name);
        if (probe.SeriesCount() < 3) {
            MessageBoxW(nullptr, NotSpectrumFile, BoxCaption, MB_ICONWARNING | MB_SYSTEMMODAL);
            return false;
        }
        LoadChartFromFile(chart, name);
    } catch (const std::exception& e) {
        MessageBoxW(nullptr, e.what(), BoxCaption, MB_ICONWARNING | MB_SYSTEMMODAL);
        return false;
    }
    return true;
}

bool TBodeD::LoadSpectrumTeeFile(const String& fileName)
{
    if (!ReadChartFile(Chart1, fileName))
        return false;
    // The load freed the old series, so the pointers are renewed before anything else touches
    // them.
    BindSpectrumSeries();
    Label2->SetCaption(Chart1->BottomAxis()->Title()->Caption());
    Label9->SetCaption(Chart1->LeftAxis()->Title()->Caption());
    // The active flags in the file choose the view. Four combinations are accepted: A alone, B
    // alone, A with B, and the sum alone. The View methods also switch the phase chart's series to
    // match.
    const bool b = FSpectrum[B]->Active(), a = FSpectrum[A]->Active(), sum = FSpectrum[Sum]->Active();
    if (!b && a && !sum) {
        ViewA();
    } else if (b && !a && !sum) {
        ViewB();
    } else if (b && a && !sum) {
        ViewAB();
    } else if (!b && !a && sum) {
        ViewSum();
    } else {
        // Other combinations, such as A with the sum, are reported and return false, though the
        // loaded chart stays in place. The current series is still set, since the old pointer
        // refers to a freed series.
        CurrentSpectrumSeries = FSpectrum[A];
        MessageBoxW(nullptr, NotSpectrumFile, BoxCaption, MB_ICONWARNING | MB_SYSTEMMODAL);
        return false;
    }
    ShowPanel(PanelSpectrum, Spectrumenable1);
    return true;
}

bool TBodeD::LoadPhaseTeeFile(const String& fileName)
{
    if (!ReadChartFile(Chart2, fileName))
        return false;
    BindPhaseSeries();
    // The active flags stay as the file has them; just the current series must be replaced,
    // because the one it pointed to was freed by the load.
    CurrentPhaseSeries = FPhase[A];
    ShowPanel(PanelPhase, Phase1);
    return true;
}

// The empty name makes ReadChartFile open the file dialog.
void TBodeD::Open1Click(TObject*) { LoadSpectrumTeeFile(String()); }
void TBodeD::OpenPhase1Click(TObject*) { LoadPhaseTeeFile(String()); }

// --- text exports, clipboard and printing -------------------------------------------------

std::string TBodeD::SpectrumText() const { return SeriesPairText(FSpectrum[A], FSpectrum[B], ' '); }
// Channel A is passed first and B second; the sum series is not part of either text.
std::string TBodeD::PhaseText() const { return SeriesPairText(FPhase[A], FPhase[B], ' '); }

bool TBodeD::SaveTextFile(const String& name, bool phase)
{
    TChartSeries* const* series = phase ? FPhase : FSpectrum;
    // The count comes from channel A, or from B when A is empty: no points in A and 512 in B gives
    // 512.
    const int lines = series[A]->Count() > 0 ? series[A]->Count() : series[B]->Count();
    ProgressBar1->SetMax(lines);
    ProgressBar1->SetPosition(0);
    const bool written = WriteTextWithPicture(phase ? PhaseText() : SpectrumText(), name, phase ? Chart2 : Chart1,
                                              Handle(), BoxCaption);
    ProgressBar1->SetPosition(0);
    return written;
}

void TBodeD::ExportText(bool phase)
{
    TChart* chart = phase ? Chart2 : Chart1;
    // The dialog is shared with SaveChart, so filter, extension and name are set anew for each
    // export.
    SaveDialog1->SetFilter("Text files (*.txt)|*.TXT");
    SaveDialog1->SetDefaultExt("txt");
    SaveDialog1->SetFileName("*.txt");
    if (phase)
        SaveDialog1->SetInitialDir(GetCurrentDir());
    if (SaveDialog1->Execute(Handle())) {
        const String name = SaveDialog1->FileName();
        // The overwrite question comes up only for an existing file; a refusal skips the write,
        // and the chart gets the focus in either case.
        if (!FileExists(name) || MessageBoxW(nullptr, Overwrite, BoxCaption, MB_OKCANCEL | MB_ICONWARNING) == IDOK)
            SaveTextFile(name, phase);
    }
    chart->SetFocus();
}

void TBodeD::Saveastext1Click(TObject*) { ExportText(false); }
void TBodeD::SavePhaseastext1Click(TObject*) { ExportText(true); }

void TBodeD::Saveclipboard1Click(TObject*)
{
    // Each copy replaces the clipboard: with both shown the phase chart stays.
    if (PanelSpectrum->Visible())
        Chart1->CopyToClipboardMetafile(true);
    if (PanelPhase->Visible())
        Chart2->CopyToClipboardMetafile(true);
    ShowMessage("Visible graphics saved in Windows Clipboard.");
}

void TBodeD::Print1Click(TObject*) { chart_nav::PrintCopies(PrintDialog1, Handle(), Chart1); }
void TBodeD::PrintPhase1Click(TObject*) { chart_nav::PrintCopies(PrintDialog1, Handle(), Chart2); }

void TBodeD::Printwhitebackcolor1Click(TObject*)
{
    Printwhitebackcolor1->SetChecked(!Printwhitebackcolor1->Checked());
    // This sets the back wall of the charts themselves, so the display changes along with the
    // printout.
    const TColor back = Printwhitebackcolor1->Checked() ? clWhite : clBlack;
    Chart1->SetBackWallColor(back);
    Chart2->SetBackWallColor(back);
}

// --- navigation ----------------------------------------------------------------------------

void TBodeD::Button1Click(TObject*) { chart_nav::ZoomToData(Chart1); }
void TBodeD::Button2Click(TObject*) { chart_nav::ZoomToData(Chart2); }
// The factors apply to the edges, not to the width: a visible stretch of 200..1000 becomes
// 170..1150 with 0.85 and 1.15, and 230..850 with them swapped. The current series supplies the
// edges, so the result depends on the view.
void TBodeD::Button4Click(TObject*) { chart_nav::ZoomEdges(Chart1, true, CurrentSpectrumSeries, 0.85, 1.15); }
void TBodeD::Button5Click(TObject*) { chart_nav::ZoomEdges(Chart1, true, CurrentSpectrumSeries, 1.15, 0.85); }
void TBodeD::Button8Click(TObject*) { chart_nav::ZoomEdges(Chart1, false, CurrentSpectrumSeries, 0.85, 1.15); }
void TBodeD::Button9Click(TObject*) { chart_nav::ZoomEdges(Chart1, false, CurrentSpectrumSeries, 1.15, 0.85); }
void TBodeD::Button3Click(TObject*) { chart_nav::ZoomEdges(Chart2, true, CurrentPhaseSeries, 0.85, 1.15); }
void TBodeD::Button6Click(TObject*) { chart_nav::ZoomEdges(Chart2, true, CurrentPhaseSeries, 1.15, 0.85); }
void TBodeD::Button7Click(TObject*) { chart_nav::ZoomEdges(Chart2, false, CurrentPhaseSeries, 0.85, 1.15); }
void TBodeD::Button10Click(TObject*) { chart_nav::ZoomEdges(Chart2, false, CurrentPhaseSeries, 1.15, 0.85); }

void TBodeD::TrackBar3Change(TObject*)
{
    // SyncBars moves this bar itself while the flag is set; reacting then would shift the axis the
    // bar is being fitted to.
    if (SyncingSpectrum)
        return;
    chart_nav::MoveByBar(Chart1, true, SpectrumSpanX, TrackBar3->Position());
    InterlockFromSpectrum();
}

void TBodeD::TrackBar4Change(TObject*)
{
    // No interlock here: the charts share their frequency axis, while level and phase have
    // separate vertical scales.
    if (!SyncingSpectrum)
        chart_nav::MoveByBar(Chart1, false, SpectrumSpanY, TrackBar4->Position());
}

void TBodeD::TrackBar1Change(TObject*)
{
    if (SyncingPhase)
        return;
    chart_nav::MoveByBar(Chart2, true, PhaseSpanX, TrackBar1->Position());
    InterlockFromPhase();
}

void TBodeD::TrackBar2Change(TObject*)
{
    if (!SyncingPhase)
        chart_nav::MoveByBar(Chart2, false, PhaseSpanY, TrackBar2->Position());
}

void TBodeD::SyncSpectrumScrollBars()
{
    // Refreshes the spans that the bar handlers use, so it belongs after a change of the axes. The
    // interlock follows once the guard is released.
    chart_nav::SyncBars(Chart1, TrackBar3, TrackBar4, SyncingSpectrum, SpectrumSpanX, SpectrumSpanY);
    InterlockFromSpectrum();
}

void TBodeD::SyncPhaseScrollBars()
{
    chart_nav::SyncBars(Chart2, TrackBar1, TrackBar2, SyncingPhase, PhaseSpanX, PhaseSpanY);
    InterlockFromPhase();
}

// Setting the other axis raises none of its chart's events, so its bars
// stay where they were.
void TBodeD::InterlockFromSpectrum()
{
    // Only the axis limits are copied; PhaseSpanX keeps its value until SyncPhaseScrollBars
    // measures it again.
    if (Inter->Checked())
        Chart2->BottomAxis()->SetMinMax(Chart1->BottomAxis()->Minimum(), Chart1->BottomAxis()->Maximum());
}

void TBodeD::InterlockFromPhase()
{
    if (Inter->Checked())
        Chart1->BottomAxis()->SetMinMax(Chart2->BottomAxis()->Minimum(), Chart2->BottomAxis()->Maximum());
}

void TBodeD::FormShow(TObject*)
{
    // The spans must be measured before a bar is first moved. With the interlock on, the order
    // matters: the spectrum's frequency window is copied to the phase chart first, and the phase
    // bars are then fitted to it.
    SyncSpectrumScrollBars();
    SyncPhaseScrollBars();
}

// A true result means a zoom with Shift, after which the bars are fitted to the new window.
// Channel A serves as the reference for the scroll steps even when another series is current.
void TBodeD::FormKeyDown(TObject*, WORD& key, TShiftState shift)
{
    // Keys always move the spectrum chart.
    if (chart_nav::KeyDown(Chart1, FSpectrum[A], key, shift))
        SyncSpectrumScrollBars();
}

// Both cross-hairs take the spectrum chart's colour: yellow on black.
void TBodeD::DrawCrossCursor(TChart* chart, int x, int y)
{
    // Leaves the remembered cursor positions alone, so the caller has to draw a second time at the
    // same point to remove the lines.
    chart_nav::DrawCrosshair(chart, Chart1->Color(), CursorXorMask, {x, y});
}

void TBodeD::Chart1MouseMove(TObject*, TShiftState, int x, int y)
{
    // Each chart remembers its own cross-hair position, so moving over one does not erase the
    // other's. The readout takes its values from the current series of the view.
    chart_nav::FollowMouse(Chart1, Chart1->Color(), CursorXorMask, SpectrumCursor, CurrentSpectrumSeries, Label3,
                           Label8, x, y);
}

void TBodeD::Chart2MouseMove(TObject*, TShiftState, int x, int y)
{
    chart_nav::FollowMouse(Chart2, Chart1->Color(), CursorXorMask, PhaseCursor, CurrentPhaseSeries, Label5, Label7, x,
                           y);
}

void TBodeD::MouseMove(TChart* chart, int x, int y)
{
    // A chart other than Chart1 is handled as the phase chart.
    if (chart == Chart1)
        Chart1MouseMove(chart, TShiftState(), x, y);
    else
        Chart2MouseMove(chart, TShiftState(), x, y);
}
