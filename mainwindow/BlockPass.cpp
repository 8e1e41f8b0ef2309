// The main window's work for one captured block: transforms, drawings,
// statistics, instrument feeds and the scope capture's start rules, in a
// fixed order per channel mode. Runs on the GUI thread while the capture
// thread waits for it; in the two-channel modes the two forward transforms
// run side by side (engine/WorkPair.h).
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Fft.h"
#include "engine/WorkPair.h"
#include "impedance/RLCmeter1.h"
#include "instruments/AUC.h"
#include "instruments/Freq.h"
#include "instruments/TaskAUC.h"
#include "instruments/Volt.h"
#include "mainwindow/BlockPassProbe.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "vcl/SysUtils.h"

namespace {

BlockPassProbe& Probe()
{
    static BlockPassProbe probe;
    return probe;
}

void Note(const char* step)
{
    if (Probe())
        Probe()(step);
}

void NoteCaptureStep(std::int32_t first, std::int32_t levelA, std::int32_t levelB)
{
    if (Probe())
        Probe()("CaptureScopeStep(" + std::to_string(first) + ", " + std::to_string(levelA) + ", " +
                std::to_string(levelB) + ")");
}

}  // namespace

void SetBlockPassProbe(BlockPassProbe probe)
{
    Probe() = std::move(probe);
}

void TForm1::ResetScopeCapture()
{
    PreTriggerRecording = !(Setting->Capture->ItemIndex() == 2 || Setting->UpDown5->Position() == 0);
    CaptureRingPosition = -1;
}

void TForm1::ProcessBlock()
{
    // --- prologue
    SetDecimalSeparator('.');
    SetThousandSeparator(',');
    if (!InfiniteL->Checked())
        StatisticsSumA = StatisticsSquaresA = StatisticsCountA = 0;
    if (!InfiniteR->Checked())
        StatisticsSumB = StatisticsSquaresB = StatisticsCountB = 0;
    // The views follow the layout at every block, so a switch of window
    // mode takes effect at the next one.
    SelectViewsByLayout();
    SpectrumDC = SpectrumBox ? SpectrumBox->Canvas()->Handle() : nullptr;
    ScopeDC = ScopeBox ? ScopeBox->Canvas()->Handle() : nullptr;

    ViewWave* view = Renderer;
    // The trigger levels of the previous scope picture.
    const std::int32_t levelA = view ? view->TriggerLevelA() : 0;
    const std::int32_t levelB = view ? view->TriggerLevelB() : 0;
    std::int32_t iA = -1, iB = -1;
    // A block runs the sequence of the mode it was loaded in.
    const std::int32_t blockMode = LoadedChannelMode >= 0 ? LoadedChannelMode : ChannelMode;
    if (view)
        view->SelectTraceColours(blockMode);

    Fft* a = EngineA;
    Fft* b = EngineB;
    const std::int32_t mode = (a && b) ? blockMode : -1;

    auto transform = [&](Fft* e, bool inverse) {
        Note(e == a ? (inverse ? "Transform A inverse" : "Transform A") : (inverse ? "Transform B inverse" : "Transform B"));
        e->Transform(e == a ? CepstrumA : CepstrumB, inverse);
    };
    // Both channels' forward transforms, the second beside the first on the
    // side thread: an engine's transform touches only its own state unless
    // it reads its partner (a cross mode the window switched to after the
    // load), so the results are those of one after the other. Both steps
    // are announced before either runs, and nothing else runs meanwhile.
    auto transformPair = [&](Fft* first, Fft* second) {
        Note(first == a ? "Transform A" : "Transform B");
        Note(second == a ? "Transform A" : "Transform B");
        const bool cepstrumFirst = first == a ? CepstrumA : CepstrumB;
        const bool cepstrumSecond = second == a ? CepstrumA : CepstrumB;
        auto runFirst = [first, cepstrumFirst] { first->Transform(cepstrumFirst, false); };
        auto runSecond = [second, cepstrumSecond] { second->Transform(cepstrumSecond, false); };
        if (first->ReadsPartner() || second->ReadsPartner()) {
            runFirst();
            runSecond();
        } else {
            work_pair::Run(runFirst, runSecond);
        }
    };
    auto spectrumFeed = [&](Fft* e) {
        if (SpectrumUncertaintyTask)
            FeedSpectrumUncertainty(e);
    };
    auto resume = [&] {
        if (ScopeUncertaintyTask && ScopeUncertaintyTask->Suspended())
            ScopeUncertaintyTask->Resume();
    };
    auto samplePass = [&](Fft* slotA, Fft* slotB) {
        Note(slotA && slotB ? "SamplePass both" : slotA ? "SamplePass A" : "SamplePass B");
        SamplePass(slotA, slotB, levelA, levelB, iA, iB);
        resume();
    };
    // The value panels show the statistics at the readouts' pace.
    auto statistics = [&](int slot) {
        if (!ReadoutsDue)
            return;
        if (slot == 0 && ValuesShownA) {
            Note("ShowStatsA");
            ShowStatsA(LowestA, HighestA, view ? view->scopeFrequencyA : 0, StatisticsSquaresA, StatisticsSumA);
        } else if (slot == 1 && ValuesShownB) {
            Note("ShowStatsB");
            ShowStatsB(LowestB, HighestB, view ? view->scopeFrequencyB : 0, StatisticsSquaresB, StatisticsSumB);
        }
    };
    // The voltmeter reads the slots' statistics of this block.
    auto trms = [](extended squares, extended count) { return count != 0 ? std::sqrt(squares / count) : 0.0L; };
    auto mean = [](extended sum, extended count) { return count != 0 ? sum / count : 0.0L; };
    auto voltLeft = [&] {
        if (VoltMeter)
            VoltMeter->ShowLeft(trms(StatisticsSquaresA, StatisticsCountA), mean(StatisticsSumA, StatisticsCountA));
    };
    auto voltRight = [&] {
        if (VoltMeter)
            VoltMeter->ShowRight(trms(StatisticsSquaresB, StatisticsCountB), mean(StatisticsSumB, StatisticsCountB));
    };
    auto voltBoth = [&] {
        if (VoltMeter)
            VoltMeter->ShowBoth(trms(StatisticsSquaresB, StatisticsCountB), trms(StatisticsSquaresA, StatisticsCountA),
                                mean(StatisticsSumB, StatisticsCountB), mean(StatisticsSumA, StatisticsCountA));
    };
    auto drawSpectrum = [&](const char* name, auto&& draw) {
        Note(name);
        draw();
    };
    auto scopeA = [&](Fft* e) {
        Note("DrawScopeA");
        if (view)
            view->DrawScopeA(e, ScopeOffset, TimeDivisionA);
    };
    auto scopeB = [&](Fft* e) {
        Note("PrepareScopeB");
        if (view)
            view->PrepareScopeB(e, ScopeOffset, TimeDivisionB);
    };
    // The counter runs on the level the bars showed after the previous block.
    const std::int32_t barA = SlotLevelBar(0)->Position();
    const std::int32_t barB = SlotLevelBar(1)->Position();
    // The counter exists once the configuration has been applied; before
    // that there is nothing to feed.
    auto counter = [&](Fft* e, std::int32_t level, bool enabled) {
        if (enabled && PeakFreq)
            PeakFreq->ProcessBlock(e, level);
    };
    const bool counterFlag = FreqMeterShown;
    const bool counterBox = CheckBox4->Checked();
    // Idle, the THD readout only clears the texts the mode names.
    auto thd = [&](bool clearA, bool clearB, Fft* engineA, Fft* engineB) {
        if (!ThdReadoutActive()) {
            if (clearA)
                ThdTextA = "";
            if (clearB)
                ThdTextB = "";
            return;
        }
        for (int slot = 0; slot < 2; ++slot) {
            Fft* e = slot == 0 ? engineA : engineB;
            if (!e)
                continue;
            Note(slot == 0 ? "THD A" : "THD B");
            ThdReadout(slot, e);
        }
    };
    auto meterMeasuring = [] { return Impedance1 && Impedance1->Running; };
    auto meterReady = [&] { return meterMeasuring() && ZrlcData.SettleCount == 0; };

    // One channel's spectrum: transformed, drawn, kept for the captured
    // spectra and handed on.
    auto singleSpectrum = [&](Fft* e, const char* drawName, auto&& draw) {
        transform(e, false);
        drawSpectrum(drawName, draw);
        AccumulateCapturedSpectrum(e);
        spectrumFeed(e);
    };

    // The engine shown takes the inverse transform of the pair and stands in
    // channel A's displays and slot.
    auto crossCorrelation = [&](Fft* shown, Fft* other, const char* drawName, auto&& draw, std::int32_t level) {
        transform(other, false);
        transform(shown, true);
        drawSpectrum(drawName, draw);
        AccumulateCapturedSpectrum(shown);
        spectrumFeed(shown);
        scopeA(shown);
        samplePass(shown, nullptr);
        voltLeft();
        statistics(0);
        counter(shown, level, counterBox);
        thd(true, true, shown, nullptr);
    };

    switch (mode) {
    case 0:
    case 6:
    case 7:
    case 8:
        if (FftEnabled)
            singleSpectrum(a, "DrawSpectrumA", [&] { DrawSpectrumA(); });
        samplePass(a, nullptr);
        voltLeft();
        statistics(0);
        scopeA(a);
        counter(a, barA, counterFlag);
        thd(true, false, a, nullptr);
        break;
    case 1:
        if (FftEnabled)
            singleSpectrum(b, "DrawSpectrumB", [&] { DrawSpectrumB(); });
        samplePass(nullptr, b);
        voltRight();
        statistics(1);
        scopeB(b);
        Note("DrawScopeBOnly");
        if (view)
            view->DrawScopeBOnly();
        counter(b, barB, counterFlag);
        thd(false, true, nullptr, b);
        break;
    case 2:
        if (meterMeasuring()) {
            if (ZrlcData.SettleCount > 0)
                --ZrlcData.SettleCount;
            if (ZrlcData.SettleCount == 0)
                Impedance1->PrepareBlock(a, b);
        }
        if (FftEnabled) {
            transformPair(a, b);
            drawSpectrum("DrawSpectrumAB", [&] { DrawSpectrumAB(); });
            AccumulateCapturedSpectra(a, b);
            spectrumFeed(a);
        }
        // The preparation may have ended the measurement.
        if (meterReady())
            Impedance1->ProcessBlock();
        samplePass(a, b);
        voltBoth();
        statistics(1);
        statistics(0);
        scopeB(b);
        scopeA(a);
        counter(a, barA, counterFlag);
        thd(true, true, a, b);
        break;
    case 3:
    case 4:
        samplePass(a, b);
        voltBoth();
        statistics(0);
        statistics(1);
        if (FftEnabled) {
            if (mode == 3)
                transformPair(b, a);
            else
                transformPair(a, b);
            drawSpectrum("DrawSpectrumPair", [&] { DrawSpectrumPair(mode == 3 ? 1 : -1); });
            AccumulateCapturedSpectra(a, b);
            if (SpectrumUncertaintyTask) {
                if (mode == 3)
                    FeedTransferUncertainty(a, b);
                else
                    FeedTransferUncertainty(b, a);
            }
        }
        scopeB(b);
        scopeA(a);
        counter(a, mode == 3 ? HighestIntA : barA, counterBox);
        thd(true, true, a, b);
        break;
    case 5:
        samplePass(a, b);
        voltBoth();
        statistics(0);
        statistics(1);
        Note("DrawScopeXY");
        if (view)
            view->DrawScopeXY(a, b);
        if (FftEnabled) {
            transformPair(a, b);
            drawSpectrum("DrawSpectrumAB", [&] { DrawSpectrumAB(); });
            AccumulateCapturedSpectra(a, b);
            spectrumFeed(a);
        }
        counter(a, barA, counterFlag);
        thd(true, true, a, b);
        break;
    case 9:
        // The inverse writes the cross-correlation into A's block, which the
        // scope and the statistics then show.
        crossCorrelation(a, b, "DrawSpectrumA", [&] { DrawSpectrumA(); }, barA);
        break;
    case 10:
        // As "A cross B" with the engines exchanged; B is shown and measured
        // through channel A's displays and slot.
        crossCorrelation(b, a, "DrawSpectrumB", [&] { DrawSpectrumB(); }, HighestIntA);
        break;
    default:
        break;
    }
    if (mode >= 0 && mode <= 10) {
        Note("ShowRealTimeValues");
        ShowRealTimeValues(SpectrumCursorBin);
    }

    // --- epilogue
    Note("LevelStep");
    LevelStep();
    BlockMissed();

    if (ScopeCaptureRunning)
        ScopeCaptureStartRules(mode, levelA, levelB, iA, iB);
}

void TForm1::ScopeCaptureStartRules(std::int32_t mode, std::int32_t levelA, std::int32_t levelB, std::int32_t iA,
                                    std::int32_t iB)
{
    ScopeCaptureBlocks += 1;
    const int group = (mode == 0 || mode == 6 || mode == 7 || mode == 8 || mode == 9) ? 0
                      : (mode == 1 || mode == 10)                                      ? 1
                                                                                       : 2;
    // "B cross A" measures engine B through slot A: its crossing is the
    // slot-A index, slot B's stays unset.
    if (mode == 10)
        iB = iA;
    auto step = [&](std::int32_t first, std::int32_t la, std::int32_t lb) {
        NoteCaptureStep(first, la, lb);
        CaptureScopeStep(first, la, lb);
        ScopeCaptureTriggered = true;
    };
    const int rule = Setting->Capture->ItemIndex();
    if (rule == 0) {
        NoteCaptureStep(0, 0, 0);
        CaptureScopeStep(0, 0, 0);
    } else if (rule == 1 || rule == 2) {
        if (rule == 1 && ScopeCaptureTriggered) {
            iA = 0;
            iB = 0;
        }
        // A stop asked for while the rule still waits ends the capture here.
        if (ScopeCaptureProgress > ScopeCaptureSamples && !ScopeCaptureTriggered) {
            EndScopeCaptureFromPass();
            return;
        }
        const bool always = rule == 1 && ScopeCaptureTriggered;
        // Rule 1 appends from the crossing at the levels of a whole block;
        // rule 2 passes the levels on, since it keeps only samples above them.
        const std::int32_t la = rule == 2 ? levelA : 0;
        const std::int32_t lb = rule == 2 ? levelB : 0;
        if (group == 0 && (iA >= 0 || always))
            step(iA, levelA, levelB);
        else if (group == 1 && (iB >= 0 || always))
            step(iB, la, lb);
        else if (group == 2 && ((iA >= 0 && iB >= 0) || always))
            step(std::min(iA, iB), la, lb);
    }
    if (ScopeCaptureBlocks - ScopeCaptureLastBlock > 3) {
        ScopeCaptureText = "Waiting for samples...";
        if (WScope)
            WScope->SetCaption("Waiting for samples...");
    }
}

void TForm1::EndScopeCaptureFromPass()
{
    ScopeCaptureControlsIdle();
    ResetScopeCapture();
}

void TForm1::SelectViewsByLayout()
{
    if (!Floating) {
        SpectrumBox = Panel3;
        ScopeBox = Panel1;
        SpectrumCursorLabel = Label54;
    } else if (WSpectrum && WScope) {
        SpectrumBox = WSpectrum->Panel2;
        ScopeBox = WScope->Panel1;
        SpectrumCursorLabel = WSpectrum->Label54;
    }
}

TProgressBar* TForm1::SlotLevelBar(int slot) const
{
    if (slot == 0)
        return LevelBarA ? LevelBarA : ProgressBar1;
    return LevelBarB ? LevelBarB : ProgressBar2;
}

// --- THD readout -------------------------------------------------------------

bool TForm1::ThdReadoutActive() const
{
    return THD->Checked() || THDn->Checked() || MeasureS->Down() || ThdCalibrating;
}

void TForm1::ThdReadout(int slot, Fft* engine)
{
    if (!engine)
        return;
    String& text = slot == 0 ? ThdTextA : ThdTextB;
    extended* residuals = ThdCalibration.CurrentRow(slot);
    const std::int32_t bin = ThdCalibration.CurrentBin;
    const bool measuring = MeasureS->Down();
    const bool given = measuring && Source->ItemIndex() == 0;
    TProgressBar* bar = SlotLevelBar(slot);
    const bool binInTable = ThdCalibration.BinFlags && bin >= 0 && bin <= ThdCalibration.BinCount;

    if (ThdCalibrating) {
        if (residuals)
            engine->StoreThdResiduals(bin, given, residuals);
        if (binInTable)
            ThdCalibration.BinFlags[bin] = 1;
        THDLevelSignal->SetPosition(bar->Position());
        ThdReferenceLevel = THDLevelSignal->Position();
        return;
    }

    String t, n;
    text = "";
    if (measuring || THD->Checked()) {
        t = engine->ComputeThd(bin, given, residuals, Setting->THDtype->ItemIndex(), THDmean->Checked());
        if (THD->Checked())
            text = t;
    }
    if ((THDnoise->Checked() && measuring) || THDn->Checked()) {
        n = engine->ComputeThdN(bin, given);
        if (THDn->Checked())
            text = text + " " + n;
    }
    if (!measuring)
        return;
    Labthd->SetCaption(THDnoise->Checked() ? n : t);
    const std::int32_t p = bar->Position();
    const std::int32_t w = bar->Max() / 1000;
    THDLevelSignal->SetPosition(p);
    TakePendingThdAdd(engine, THDnoise->Checked() ? n : t);
    if (binInTable && ThdCalibration.BinFlags[bin]) {
        const std::int32_t r = ThdReferenceLevel;
        if (p >= r - w && p <= r + w) {
            Indicator->SetCaption("Ok");
            Labthd->SetFontColor(clGreen);
        } else if (p < r - w) {
            Indicator->SetCaption("Lo");
            Labthd->SetFontColor(clRed);
        } else {
            Indicator->SetCaption("Hi");
            Labthd->SetFontColor(clRed);
        }
    } else {
        Indicator->SetCaption("--");
        Labthd->SetFontColor(clBlack);
    }
}

// --- uncertainty feeds and capture viewers -------------------------------------

namespace {

extended AveragedValue(const Fft* e, std::int32_t k)
{
    if (!e || k < 0 || k > e->HalfSize)
        return 0;
    return e->AveragedMagnitude(k) * e->WindowGain;
}

}  // namespace

void TForm1::FeedSpectrumUncertainty(Fft* engine)
{
    if (!SpectrumUncertaintyTask || !engine)
        return;
    const std::int32_t k = FreqUC->ItemIndex();
    extended v = 9999;
    if (SpectrumUnitText == "dBr")
        v = engine->LevelDb(k);
    else if (SpectrumUnitText == "Vpp")
        v = AveragedValue(engine, k) * VoltsPerUnit;
    else if (SpectrumUnitText == "%fs")
        v = AveragedValue(engine, k) * InvZeroDbReference * 100;
    else
        SpectrumUncertaintyTask->Window->SetDigitsAndUnit(2, "unknw");
    Note("FeedSpectrumUncertainty");
    SpectrumUncertaintyTask->AddValue(v);
    if (SpectrumUncertaintyTask->Suspended())
        SpectrumUncertaintyTask->Resume();
}

void TForm1::FeedTransferUncertainty(Fft* numerator, Fft* denominator)
{
    if (!SpectrumUncertaintyTask || !numerator || !denominator || !ShowA->Checked())
        return;
    const std::int32_t k = FreqUC->ItemIndex();
    extended d = AveragedValue(denominator, k);
    if (d == 0)
        d = 1.0E-5L;
    extended v = 9999;
    if (SpectrumUnitText == "dBr")
        v = numerator->LevelDb(k) - denominator->LevelDb(k);
    else if (SpectrumUnitText == "Vpp")
        v = AveragedValue(numerator, k) / d * VoltsPerUnit;
    else if (SpectrumUnitText == "%fs")
        v = AveragedValue(numerator, k) / d * InvZeroDbReference * 100;
    else
        SpectrumUncertaintyTask->Window->SetDigitsAndUnit(2, "unknw");
    Note("FeedTransferUncertainty");
    SpectrumUncertaintyTask->AddValue(v);
    if (SpectrumUncertaintyTask->Suspended())
        SpectrumUncertaintyTask->Resume();
}

// The spectrum capture's accumulation (SpectrumCapture.cpp).
void TForm1::AccumulateCapturedSpectrum(Fft* engine)
{
    Note("AccumulateCapturedSpectrum");
    AddCapturedBlock(engine, nullptr);
}

void TForm1::AccumulateCapturedSpectra(Fft* a, Fft* b)
{
    Note("AccumulateCapturedSpectra");
    AddCapturedBlock(a, b);
}

