/*
 * Runs a capture window with a time chart and a spectrum chart, each holding series for channel A,
 * channel B and a sum. The View methods go through SetView, which picks the active series, the
 * mode and the current time and spectrum pair that the spectrum computation starts from.
 * ArrangePanels derives sizes, menu items and buttons from the panels' visibility and the check
 * marks, so it has to run after those change. Conversions are served from a timer, and the window
 * refuses to close until both channels report idle.
 */
#include "viewers/TimeCapture.h"

#include "vcl/ExtCtrls.h"
#include "vcl/SysUtils.h"
#include "viewers/TimeCaptureText.h"
#include "win/Dialogs.h"

TCaptureTime* BodeD1 = nullptr;
// Stays null until a handler is installed; the help command then does nothing.
void (*ShowTimeViewerHelp)(TForm* owner, const String& topic) = nullptr;

TCaptureTime::TCaptureTime(TComponent* owner) : TCaptureTimeLayout(owner)
{
    SetName("BodeD1");
    RegisterStandardSeries();
    SetKeyPreview(true);
    // Has to come before the current series are chosen, since FSeriesA is null or stale until it
    // is bound.
    BindSeries();
    CurrentTimeSeries = FSeriesA;
    CurrentSpectrumSeries = FastLineSeries2;
    PanelTime->SetVisible(true);
    Time->SetChecked(true);
    // Owned by the form, so the captured pointer does not outlive it. It starts disabled; once
    // enabled it fires about every 40 ms.
    FConversionPoll = new TTimer(this);
    FConversionPoll->SetInterval(40);
    FConversionPoll->SetEnabled(false);
    FConversionPoll->OnTimer = [this](TObject*) { ServeConversions(); };
    ArrangePanels();
}

// A chart-file load frees the chart's series: the window's references and
// the layout's names follow the loaded ones (null for another kind).
void TCaptureTime::BindSeries()
{
    // The chart keeps channel B at index 0 and channel A at index 1, followed by the sum and the
    // two D/A series. CurrentTimeSeries is not updated here, so it must be chosen again after the
    // chart's series have been replaced.
    FSeriesB = Chart1->Series(0);
    FSeriesA = Chart1->Series(1);
    FSeriesSum = Chart1->Series(2);
    FSeriesDaA = Chart1->Series(3);
    FSeriesDaB = Chart1->Series(4);
    Series1 = dynamic_cast<TFastLineSeries*>(FSeriesB);
    Series2 = dynamic_cast<TFastLineSeries*>(FSeriesA);
    Series5 = dynamic_cast<TFastLineSeries*>(FSeriesSum);
    Series3 = dynamic_cast<TFastLineSeries*>(FSeriesDaA);
    Series4 = dynamic_cast<TFastLineSeries*>(FSeriesDaB);
}

void TCaptureTime::LoadSamplingRates(TStrings* rates, const String& text)
{
    FreqSamp->Items()->Clear();
    if (rates)
        for (int i = 0; i < rates->Count(); ++i)
            FreqSamp->Items()->Add(rates->Strings(i));
    // The text is shown whatever it holds, but the rate changes only for a positive whole number:
    // "48000" is taken, while "abc" or "0" leaves the previous rate.
    FreqSamp->SetText(text);
    std::int32_t rate = 0;
    if (TryStrToInt(text, rate) && rate > 0)
        SamplingRate = rate;
}

void TCaptureTime::LoadWindowNames(TStrings* names, int index)
{
    Smooth->Items()->Clear();
    Smooth->SetText("");
    if (names)
        for (int i = 0; i < names->Count(); ++i)
            Smooth->Items()->Add(names->Strings(i));
    // Selected last, because the index refers to the list just filled; a null list leaves it
    // empty.
    Smooth->SetItemIndex(index);
}

bool TCaptureTime::SetCaptureParams(std::int32_t length, std::int32_t samplingRate)
{
    // A zero or negative length falls back to 10, while the rate is stored as given.
    CaptureLength = length > 0 ? length : 10;
    SamplingRate = samplingRate;
    // "Sampling" shows the rate the window works with; a later edit of the
    // box changes it (FreqSampChange).
    if (samplingRate > 0)
        FreqSamp->SetText(IntToStr(samplingRate));
    return false;
}

void TCaptureTime::ClearSeries()
{
    // Walks both charts by index, so series without a bound name are emptied too.
    for (int i = 0; i < Chart1->SeriesCount(); ++i)
        Chart1->Series(i)->Clear();
    for (int i = 0; i < Chart2->SeriesCount(); ++i)
        Chart2->Series(i)->Clear();
    // The D/A series are hidden until something activates them again; the visibility of A, B and
    // the sum, and the view mode, stay as they were.
    FSeriesDaA->SetActive(false);
    FSeriesDaB->SetActive(false);
    FastLineSeries3->SetActive(false);
    FastLineSeries4->SetActive(false);
    CGauge1->SetPosition(0);
    CGauge2->SetPosition(0);
    Chart1->UndoZoom();
    // A new capture is shown whole.
    Chart1->BottomAxis()->SetAutomatic(true);
    FULLDAChA1->SetEnabled(false);
    FULLDAChB1->SetEnabled(false);
    CaptureMarkTime = 0;
    XYView = false;
}

void TCaptureTime::SetChannelAColor(TColor colour)
{
    // One colour for all four series keeps the channel recognisable in both charts. The casts give
    // the braced list a single element type, without which the loop would not compile.
    for (TChartSeries* s : {FSeriesA, FSeriesDaA, static_cast<TChartSeries*>(FastLineSeries2),
                            static_cast<TChartSeries*>(FastLineSeries3)})
        s->SetSeriesColor(colour);
}

void TCaptureTime::SetChannelBColor(TColor colour)
{
    for (TChartSeries* s : {FSeriesB, FSeriesDaB, static_cast<TChartSeries*>(FastLineSeries1),
                            static_cast<TChartSeries*>(FastLineSeries4)})
        s->SetSeriesColor(colour);
}

void TCaptureTime::SetSumColor(TColor colour)
{
    FSeriesSum->SetSeriesColor(colour);
    FastLineSeries5->SetSeriesColor(colour);
}

void TCaptureTime::SetChannelATitle(const String& title)
{
    // A title "Left" names the time and spectrum series "Left" and the D/A series "Left D/A".
    FSeriesA->SetTitle(title);
    FastLineSeries2->SetTitle(title);
    FSeriesDaA->SetTitle(title + " D/A");
}

void TCaptureTime::SetChannelBTitle(const String& title)
{
    FSeriesB->SetTitle(title);
    FastLineSeries1->SetTitle(title);
    FSeriesDaB->SetTitle(title + " D/A");
}

void TCaptureTime::SetSumTitle(const String& title)
{
    FSeriesSum->SetTitle(title);
    FastLineSeries5->SetTitle(title);
    FSeriesDaA->SetTitle(title + " D/A");
}

// enableB: 1 enable, 0 disable, -1 unchanged.
void TCaptureTime::SetView(bool b, bool a, bool sum, int mode, bool enableA, int enableB)
{
    FSeriesB->SetActive(b);
    FastLineSeries1->SetActive(b);
    FSeriesA->SetActive(a);
    FastLineSeries2->SetActive(a);
    FSeriesSum->SetActive(sum);
    FastLineSeries5->SetActive(sum);
    // Mode 0 is A, 1 is B, 2 is A with B and 3 is the sum. Only 1 and 3 change the current pair;
    // mode 2 falls through to A, and Spectrumenable1Click adds B's spectrum itself.
    ViewMode = mode;
    CurrentTimeSeries = mode == 1 ? FSeriesB : mode == 3 ? FSeriesSum : FSeriesA;
    CurrentSpectrumSeries = mode == 1   ? static_cast<TChartSeries*>(FastLineSeries1)
                            : mode == 3 ? static_cast<TChartSeries*>(FastLineSeries5)
                                        : static_cast<TChartSeries*>(FastLineSeries2);
    // False leaves the item as it was rather than disabling it, unlike 0 for enableB.
    if (enableA)
        FULLDAChA1->SetEnabled(true);
    if (enableB >= 0)
        FULLDAChB1->SetEnabled(enableB == 1);
    // Both flags are reset on every view change, so a caller that wants one set must do so after
    // this call.
    XYView = false;
    NoData = false;
}

void TCaptureTime::ShowAllSeries()
{
    SetView(true, true, true, 0, true, -1);
    NoData = true;
}

void TCaptureTime::ViewA()
{
    SetView(false, true, false, 0, true, -1);
    A1->SetChecked(true);
}

void TCaptureTime::ViewB()
{
    SetView(true, false, false, 1, false, 1);
    B1->SetChecked(true);
}

void TCaptureTime::ViewAB()
{
    SetView(true, true, false, 2, true, 1);
    A1->SetChecked(true);
    B1->SetChecked(true);
}

void TCaptureTime::ViewSum()
{
    SetView(false, false, true, 3, true, 0);
}

void TCaptureTime::ViewXY()
{
    // Must come first: it clears XYView and enables both D/A items, which the lines below then
    // reverse.
    ViewAB();
    XYView = true;
    FULLDAChA1->SetEnabled(false);
    FULLDAChB1->SetEnabled(false);
}

void TCaptureTime::AddPointXY(double x, double y)
{
    // The sign of y picks the channel, with zero going to A, and the coordinates are passed
    // swapped: (3, -2) becomes AddPointB(-2, 3).
    if (y >= 0)
        AddPointA(y, x);
    else
        AddPointB(y, x);
}

void TCaptureTime::StopConversions()
{
    // Only raises the request flags and returns at once, without waiting for IdleA and IdleB.
    StopA = true;
    StopB = true;
}

void TCaptureTime::ArrangePanels()
{
    const bool time = PanelTime->Visible();
    const bool spectrum = PanelSpectrum->Visible();
    const int width = PanelCharts->ClientWidth();
    const int height = PanelCharts->ClientHeight();
    if (time && spectrum) {
        // The spectrum gets what remains below a gap of 2 pixels: a height of 401 gives 200 for
        // the time panel and 199 for the spectrum, starting at 202. The max keeps a very small
        // window from producing a negative height.
        const int half = height / 2;
        PanelTime->SetBounds(0, 0, width, half);
        PanelSpectrum->SetBounds(0, half + 2, width, std::max(0, height - half - 2));
        for (TMenuItem* item : {Print1, Printspectrum1, Marks1, Logarithmic1, Marksspectrum1, Logaritmicspectrum1})
            item->SetEnabled(true);
    } else if (spectrum) {
        PanelSpectrum->SetBounds(0, 0, width, height);
        for (TMenuItem* item : {Printspectrum1, Marksspectrum1, Logaritmicspectrum1})
            item->SetEnabled(true);
        for (TMenuItem* item : {Print1, Marks1, Logarithmic1})
            item->SetEnabled(false);
    } else if (time) {
        PanelTime->SetBounds(0, 0, width, height);
        for (TMenuItem* item : {Printspectrum1, Marksspectrum1, Logaritmicspectrum1})
            item->SetEnabled(false);
        for (TMenuItem* item : {Print1, Marks1, Logarithmic1})
            item->SetEnabled(true);
    }
    // The buttons follow the check marks, not the panels, so callers update the marks before
    // calling. This part also runs when both panels are hidden, a case in which the bounds and
    // menu items above stay unchanged.
    for (TButton* b : {Button1, Button4, Button5, Button8, Button9})
        b->SetEnabled(Spectrumenable1->Checked());
    for (TButton* b : {Button3, Button11, Button12, Button6, Button7})
        b->SetEnabled(Time->Checked());
}

void TCaptureTime::TimeClick(TObject*)
{
    PanelTime->SetVisible(!PanelTime->Visible());
    Time->SetChecked(PanelTime->Visible());
    ArrangePanels();
}

void TCaptureTime::Spectrumenable1Click(TObject*)
{
    if (!PanelSpectrum->Visible()) {
        // Asked before anything changes, so a refusal leaves the panel hidden and the mark clear.
        if (!SpectrumChecks())
            return;
        PanelSpectrum->SetVisible(true);
        Spectrumenable1->SetChecked(true);
        ArrangePanels();
        ComputeSpectrum(CurrentTimeSeries, CurrentSpectrumSeries, SpectrumCompensationA());
        // In mode 2 the current pair is channel A, so B needs a second computation with its own
        // compensation.
        if (ViewMode == 2)
            ComputeSpectrum(FSeriesB, FastLineSeries1, SpectrumCompensationB());
        return;
    }
    PanelSpectrum->SetVisible(false);
    Spectrumenable1->SetChecked(false);
    ArrangePanels();
}

void TCaptureTime::FreqSampChange(TObject*)
{
    std::int32_t rate = 0;
    // A valid rate is stored before Button2Click runs, so the handler sees the new value. Any
    // other entry empties the box and keeps the old rate.
    if (TryStrToInt(FreqSamp->Text(), rate) && rate > 0) {
        SamplingRate = rate;
        Button2Click(Button2);
    } else {
        FreqSamp->SetText("");
    }
}

void TCaptureTime::SmoothChange(TObject*)
{
    Button2Click(Button2);
}

void TCaptureTime::Help1Click(TObject*)
{
    if (ShowTimeViewerHelp)
        ShowTimeViewerHelp(this, "Help\\CaptureScope.rtf");
}

void TCaptureTime::Close1Click(TObject*)
{
    Close();
}

void TCaptureTime::Panel1Click(TObject*)
{
    Chart1->SetFocus();
}

void TCaptureTime::FormClose(TObject*, TCloseAction& action)
{
    // Served once more here, outside the timer's rhythm, before the idle flags are tested. If both
    // channels are busy, only the message for A appears.
    ServeConversions();
    if (!IdleA) {
        MessageBoxW(Handle(), TimeViewerText::ClosingWhileA, TimeViewerText::BoxCaption,
                    MB_ICONERROR | MB_SYSTEMMODAL);
        action = caNone;
    } else if (!IdleB) {
        MessageBoxW(Handle(), TimeViewerText::ClosingWhileB, TimeViewerText::BoxCaption,
                    MB_ICONERROR | MB_SYSTEMMODAL);
        action = caNone;
    } else {
        // Hiding instead of freeing keeps the window and its curves for the next time it is shown.
        action = caHide;
    }
}

void TCaptureTime::FormDestroy(TObject*)
{
    StopConversions();
}

void TCaptureTime::FormShow(TObject*)
{
    // Done on each showing, so the track bars match the charts even if those changed while the
    // window was hidden.
    SyncTimeTrackBars();
    SyncSpectrumTrackBars();
}
