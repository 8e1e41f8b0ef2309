// "Capture scope": the live scope samples recorded block by block into the
// time-series viewer, with the start rules' step, the pre-trigger history
// replay and the capture's start, end and second press.
#include <algorithm>
#include <cmath>

#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "mainwindow/HelpViewer.h"
#include "mainwindow/Scope.h"
#include "mainwindow/WinScope.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "viewers/TimeCapture.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

namespace {

// The viewer reaches the help window and the compensation records through
// these hooks, so that it links without the main window.
void ShowHelpForViewer(TForm* owner, const String& topic)
{
    ShowHelpTopic(owner, topic);
}

// Channel 0 gives the A record and any other number the B record. The result is null while there
// is no main form, so a caller must be ready for that.
const TCompensation* CompensationOf(int channel)
{
    if (!Form1)
        return nullptr;
    return channel == 0 ? &Form1->CompensationA : &Form1->CompensationB;
}

// Mirrors the viewer's question state into a flag of the main form. Without a main form the news
// is dropped.
void QuestionShown(bool shown)
{
    if (Form1)
        Form1->TimeSeriesQuestionOpen = shown;
}

// The lambda is called on the spot, so the hooks are filled during static initialization and no
// start-up code has to call anything. The constant exists only to give that call a place to run.
[[maybe_unused]] const bool HooksSet = [] {
    ShowTimeViewerHelp = ShowHelpForViewer;
    TimeViewerCompensation = CompensationOf;
    TimeViewerQuestionShown = QuestionShown;
    return true;
}();

enum ModeGroup { GroupA, GroupB, GroupAB };

}  // namespace

// Copies the window names and sampling rates of the settings window, with their current choice,
// into the viewer. It runs for a new viewer and again when a second press ends the capture, so
// changes made in between are picked up.
void TForm1::ReloadCaptureViewerLists()
{
    if (!BodeD1)
        return;
    BodeD1->LoadWindowNames(Setting->ComboBox5->Items(), Setting->ComboBox5->ItemIndex());
    BodeD1->LoadSamplingRates(Setting->ComboBox1->Items(), Setting->ComboBox1->Text());
}

// Works as a toggle on ScopeCaptureRunning: a press during a capture ends it, any other press
// prepares a new viewer and resets the counters. No samples are copied here; CaptureScopeStep adds
// them block by block.
void TForm1::Button12Click(TObject* /*Sender*/)
{
    ++ScopeCaptureRequests;
    if (ScopeCaptureRunning) {
        // Second press: the capture ends here and shows what it has.
        ScopeCaptureRunning = false;
        // The viewer is kept after this branch and is deleted only when the next capture starts.
        ReloadCaptureViewerLists();
        if (BodeD1)
            BodeD1->Show();
        ScopeCaptureTriggered = false;
        ScopeCaptureControlsIdle();
        ResetScopeCapture();
        return;
    }

    if (!Capturing)
        StartCapture(false);
    // Text that is not a number counts as 1 second. For example 2 seconds at 48000 samples per
    // second ask for 96000 samples, while 0 seconds fall back to the length of one block.
    const std::int32_t seconds = StrToIntDef(Setting->ComboBox7->Text(), 1);
    ScopeCaptureSamples = seconds * SamplingRate;
    if (ScopeCaptureSamples == 0)
        ScopeCaptureSamples = BufferPoints;

    // A new viewer for every capture; a running reconstruction of the old
    // one is stopped and waited for before it goes.
    if (BodeD1) {
        BodeD1->AbandonConversions();
        delete BodeD1;
    }
    try {
        BodeD1 = NewForm<TCaptureTime>(this);
        BodeD1->BindPointer(&BodeD1);
        BodeD1->SetVisible(false);
    } catch (const std::bad_alloc&) {
        MessageBoxW(Handle(), "Problems allocating memory. Try close one or more scope capture windows.", "Korvelle",
                    MB_OK);
        // ScopeCaptureRunning is still false here, so the next press tries a new start instead of
        // being taken as a stop.
        return;
    }
    ScopeCaptureRunning = true;
    TCaptureTime* viewer = BodeD1;
    viewer->SetChannelAColor(DisplayColors[dcLeft]);
    viewer->SetChannelBColor(DisplayColors[dcRight]);
    viewer->SetSumColor(DisplayColors[dcSum]);
    ReloadCaptureViewerLists();
    viewer->ClearSeries();
    viewer->SetCaptureParams(ScopeCaptureSamples, SamplingRate);
    ScopeCaptureTriggered = false;
    ScopeCaptureBlocks = 0;
    ScopeCaptureLastBlock = 0;
    ConsecutiveCount = 0;

    // Modes with a single computed curve borrow the series of channel A or B, so they replace its
    // colour and title. The series chosen here must match the one CaptureScopeStep and
    // CopyBlockToCaptureWindow fill for the same mode.
    switch (ChannelMode) {
    case 0:
        viewer->ViewA();
        viewer->SetChannelATitle("A");
        break;
    case 1:
        viewer->ViewB();
        viewer->SetChannelBTitle("B");
        break;
    case 2:
        viewer->ViewAB();
        break;
    case 3:
    case 4:
        viewer->SetChannelAColor(DisplayColors[dcTransfer]);
        viewer->ViewA();
        viewer->SetChannelATitle(ChannelMode == 3 ? "A/B" : "B/A");
        break;
    case 5:
        viewer->ViewXY();
        viewer->SetXYTitle("XY");
        break;
    case 6:
        viewer->ViewSum();
        viewer->SetSumTitle("A+B");
        break;
    case 7:
    case 8:
        viewer->SetChannelAColor(DisplayColors[dcDifference]);
        viewer->ViewA();
        viewer->SetChannelATitle(ChannelMode == 7 ? "A-B" : "B-A");
        break;
    case 9:
        viewer->SetChannelAColor(DisplayColors[dcCross]);
        viewer->ViewA();
        viewer->SetChannelATitle("A cross B");
        break;
    case 10:
        // Channel B is what this mode measures: it is captured, stored and
        // shown as B.
        viewer->SetChannelBColor(DisplayColors[dcCross]);
        viewer->ViewB();
        viewer->SetChannelBTitle("B cross A");
        break;
    default:
        break;
    }
    const bool volts = Setting->YaxisScope->ItemIndex() == 0;
    viewer->Chart1->LeftAxis()->Title()->SetCaption(volts ? "Volt" : "%FS");
    // In XY mode the horizontal axis carries sample values instead of time, so it takes the same
    // unit as the vertical one.
    if (ChannelMode == 5)
        viewer->Chart1->BottomAxis()->Title()->SetCaption(volts ? "Volt" : "%FS");
    // The spectrum works in sample units.
    viewer->SetSampleUnitsPerValue(volts && VoltsPerUnit != 0 ? double(1.0L / VoltsPerUnit) : 0.0);

    // One bar step stands for one block: 96000 samples in blocks of 4096 give 23 steps. The lower
    // limit of 1 covers captures shorter than a block and an empty block size.
    const std::int32_t maximum = std::max<std::int32_t>(BufferPoints > 0 ? seconds * SamplingRate / BufferPoints : 1, 1);
    for (TProgressBar* bar : {ProgressBar4, Setting->ProgressBar4}) {
        bar->SetMax(maximum);
        bar->SetPosition(0);
        bar->SetVisible(true);
    }
    ScopeCaptureProgress = 0;
    Button12->SetEnabled(false);
    Setting->Button14->SetCaption("Stop capture scope");
    ScopeCaptureDrawing = true;
}

// Handles one block: first the run-length start rule, then either the history replay or the live
// samples, then the progress display. The levels are compared with the raw integer samples, before
// any conversion to volts or percent.
void TForm1::CaptureScopeStep(std::int32_t firstSample, std::int32_t levelA, std::int32_t levelB)
{
    TCaptureTime* viewer = BodeD1;
    if (!viewer || !EngineA || !EngineB)
        return;
    if (ScopeCaptureSamples == 0)
        ScopeCaptureSamples = BufferPoints;
    const int mode = ChannelMode;
    // "B cross A" holds channel B's samples in engine B.
    const std::int32_t* a = EngineA->IntBlock;
    const std::int32_t* b = EngineB->IntBlock;
    const std::int32_t* tested = mode == 10 ? b : a;
    const std::int32_t n = BufferPoints;
    // A start index outside the block is pulled into 0 to n. At n the sample loops have nothing to
    // do.
    const std::int32_t first = std::clamp<std::int32_t>(firstSample, 0, n);

    const std::int32_t needed = Setting->NumSamples;
    // The count survives from block to block. With 5 needed, a block ending in 3 good samples
    // returns with a count of 3, and 2 good ones at the start of the next block complete the run.
    // That block is then recorded from its first sample, and later blocks skip the test because
    // the count stays at 5.
    if (needed > 1 && ConsecutiveCount < needed) {
        for (std::int32_t i = first; i < n && ConsecutiveCount < needed; ++i) {
            // One sample below the level breaks the run and drops the rest of this block.
            if (tested[i] < levelA) {
                ConsecutiveCount = 0;
                return;
            }
            ++ConsecutiveCount;
        }
        if (ConsecutiveCount < needed)
            return;
    }

    ScopeCaptureLastBlock = ScopeCaptureBlocks;
    ScopeCaptureText = "Capturing...";
    if (WScope)
        WScope->SetCaption("Capturing...");

    // The flag is cleared at once, so the history is replayed a single time. The block that
    // triggers the replay is not appended from the engines; the live branch takes over with the
    // next one.
    if (PreTriggerRecording) {
        PreTriggerRecording = false;
        CopyBlockToCaptureWindow(firstSample, levelA, levelB);
    } else {
        const bool volts = Setting->YaxisScope->ItemIndex() == 0;
        const extended percent = 100.0L / MaxSampleValue;
        auto unit = [&](extended x) { return double(volts ? ToVolts(x) : x * percent); };
        const bool rule2 = Setting->Capture->ItemIndex() == 2;
        // Milliseconds per sample, so 48000 samples per second give about 0.0208.
        const double period = 1000.0 / SamplingRate;
        for (std::int32_t i = first; i < n; ++i) {
            // Checked per sample, so a capture can end in the middle of a block. The return also
            // skips the progress code below, which would overwrite the button caption that
            // FinishScopeCapture has just restored.
            if (ScopeCaptureProgress > ScopeCaptureSamples) {
                FinishScopeCapture();
                return;
            }
            const double t = ScopeCaptureProgress * period;
            // With item 2 selected, samples below their level are left out one by one; otherwise
            // both tests pass.
            const bool okA = !rule2 || a[i] >= levelA;
            const bool okB = !rule2 || b[i] >= levelB;
            switch (mode) {
            case 0:
            case 7:
            case 8:
            case 9:
                if (okA)
                    viewer->AddPointA(unit(a[i]), t);
                break;
            case 1:
                if (okB)
                    viewer->AddPointB(unit(b[i]), t);
                break;
            case 10:
                if (!rule2 || b[i] >= levelA)
                    viewer->AddPointB(unit(b[i]), t);
                break;
            case 2:
                if (okA)
                    viewer->AddPointA(unit(a[i]), t);
                if (okB)
                    viewer->AddPointB(unit(b[i]), t);
                break;
            // The first operand is widened before the subtraction, so the difference of two large
            // samples cannot overflow 32 bits.
            case 3:
                if (okA && okB)
                    viewer->AddPointA(unit(extended(a[i]) - b[i]), t);
                break;
            case 4:
                if (okA && okB)
                    viewer->AddPointA(unit(extended(b[i]) - a[i]), t);
                break;
            case 5:
                if (okA)
                    viewer->AddPointXY(unit(a[i]), unit(b[i]));
                break;
            case 6:
                if (okA)
                    viewer->AddPointSum(unit(a[i]), t);
                break;
            default:
                break;
            }
            // Skipped samples count too, so they leave gaps on the time axis and the capture still
            // reaches its length.
            ++ScopeCaptureProgress;
        }
    }

    for (TProgressBar* bar : {ProgressBar4, Setting->ProgressBar4})
        bar->SetPosition(bar->Position() + 1);
    // The fraction is cut off, not rounded: 7 of 23 steps show 30%. The test of the maximum guards
    // the division.
    if (WScope && ProgressBar4->Max() > 0)
        WScope->Button2->SetCaption(
            IntToStr(std::int32_t(double(ProgressBar4->Position()) / ProgressBar4->Max() * 100)) + "%");
}

// Replays the pre-trigger ring into the viewer, advancing ScopeCaptureProgress so that later live
// samples continue on the same time axis. The levels are ignored, so the history is not filtered.
void TForm1::CopyBlockToCaptureWindow(std::int32_t firstSample, std::int32_t /*levelA*/, std::int32_t /*levelB*/)
{
    TCaptureTime* viewer = BodeD1;
    if (!viewer || !CaptureRingA || !CaptureRingB)
        return;
    // The rows in use are kept between 1 and the number allocated, so the slots computed below
    // stay inside the ring.
    const std::int32_t ringRows = std::min<std::int32_t>(std::max<std::int32_t>(PreTriggerBuffers, 1), CaptureRingRows);
    if (CaptureRingPosition < 0 || CaptureRingPosition >= ringRows)
        return;
    const bool volts = Setting->YaxisScope->ItemIndex() == 0;
    const extended percent = 100.0L / MaxSampleValue;
    auto unit = [&](extended x) { return double(volts ? ToVolts(x) : x * percent); };
    const double period = 1000.0 / SamplingRate;
    const int mode = ChannelMode;
    const std::int32_t n = std::min(BufferPoints, CaptureRingPoints);
    // Starts one slot after the current position and ends on it. With 4 rows and position 1 the
    // order is 2, 3, 0, 1.
    for (std::int32_t k = 1; k <= ringRows; ++k) {
        const std::int32_t slot = (CaptureRingPosition + k) % ringRows;
        const std::int32_t* ha = CaptureRingA[slot];
        const std::int32_t* hb = CaptureRingB[slot];
        for (std::int32_t j = 0; j < n; ++j) {
            const double t = ScopeCaptureProgress * period;
            switch (mode) {
            case 0:
            case 7:
            case 8:
            case 9:
                // "A cross B" stores only channel A's result.
                viewer->AddPointA(unit(ha[j]), t);
                break;
            case 1:
                viewer->AddPointB(unit(hb[j]), t);
                break;
            case 10:
                // Channel B's result went through slot A's ring.
                viewer->AddPointB(unit(ha[j]), t);
                break;
            case 2:
                viewer->AddPointA(unit(ha[j]), t);
                viewer->AddPointB(unit(hb[j]), t);
                break;
            case 5:
                viewer->AddPointXY(unit(ha[j]), unit(hb[j]));
                break;
            case 3:
                viewer->AddPointA(unit(extended(ha[j]) - hb[j]), t);
                break;
            case 4:
                viewer->AddPointA(unit(extended(hb[j]) - ha[j]), t);
                break;
            case 6:
                viewer->AddPointSum(unit(ha[j]), t);
                break;
            default:
                break;
            }
            ++ScopeCaptureProgress;
        }
        viewer->SetCaptureMark((ScopeCaptureProgress - firstSample) * period);
    }
}

// Shared by both ways a capture ends. It restores buttons and bars and clears the running flags,
// but leaves the viewer and its data alone.
void TForm1::ScopeCaptureControlsIdle()
{
    Button12->SetEnabled(true);
    Button12->SetCaption("Capture Scope");
    ScopeCaptureRunning = false;
    ScopeCaptureDrawing = false;
    if (WScope)
        WScope->Button2->SetCaption("Capture Scope");
    // The settings window's progress bar is its "capture runs" mark.
    Setting->Button14->SetCaption("Start capture scope");
    Setting->Button14->SetEnabled(true);
    ProgressBar4->SetVisible(false);
    Setting->ProgressBar4->SetVisible(false);
}

// The end by length, reached from CaptureScopeStep. Unlike the second press it does not show the
// viewer itself but starts TimerMemoTime with an interval of 300 ms.
void TForm1::FinishScopeCapture()
{
    ScopeCaptureControlsIdle();
    if (WScope)
        WScope->SetCaption("Scope");
    TimerMemoTime->SetInterval(300);
    TimerMemoTime->SetEnabled(true);
    ResetScopeCapture();
}
