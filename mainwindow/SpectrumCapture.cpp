// "Capture spectrum": the magnitude spectra of a chosen number of blocks
// averaged inside the two analysers, then handed with their frequencies and
// phases to a new spectrum and phase viewer.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Fft.h"
#include "mainwindow/HelpViewer.h"
#include "mainwindow/Scope.h"
#include "mainwindow/SpectrumViewers.h"
#include "mainwindow/ViewWave.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "vcl/SysUtils.h"
#include "viewers/DataShow.h"
#include "win/Dialogs.h"

namespace {

[[maybe_unused]] const bool HooksSet = [] {
    ShowSpectrumViewerHelp = [](TForm* owner, const String& topic) { ShowHelpTopic(owner, topic); };
    return true;
}();

constexpr extended NoLevel = -999;

// The bin's level in the live moving average, as the phase test reads it.
bool AboveThreshold(const Fft* e, std::int32_t k)
{
    const extended avg = e->AveragedMagnitude(k);
    if (!(avg > 0))
        return false;
    return 20.0L * std::log10(avg) - e->ReferenceDb + e->WindowCorrectionDb > e->ThresholdDb;
}

// Phase of bin k of the last transform (bins) in degrees (-180 .. 180), 0
// for a bin at or below the threshold and outside the averaged half.
extended PhaseOf(const Fft* e, const ComplexBin* bins, std::int32_t k)
{
    if (k <= 0 || k > e->HalfSize || !AboveThreshold(e, k))
        return 0;
    const ComplexBin& x = bins[k];
    if (x.re == 0 && x.im == 0)
        return 0;
    return std::atan2(x.im, x.re) * 360.0L / (2 * std::numbers::pi_v<extended>);
}

// The phase difference first - second of the transfer modes, wrapped into
// -180 .. 180; 0 unless both bins are above the threshold.
extended PhaseDifference(const Fft* first, const ComplexBin* firstBins, const Fft* second,
                         const ComplexBin* secondBins, std::int32_t k)
{
    if (k <= 0 || k > first->HalfSize || k > second->HalfSize || !AboveThreshold(first, k) ||
        !AboveThreshold(second, k))
        return 0;
    extended d = PhaseOf(first, firstBins, k) - PhaseOf(second, secondBins, k);
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    return d;
}

extended Frequency(const Fft* e, std::int32_t k)
{
    return e->SampleRate * extended(k) * e->InverseFftSize;
}

extended Linear(const Fft* e, std::int32_t k)
{
    return e->AveragedMagnitude(k) * e->WindowGain;
}

enum class LevelSource { Held, Decibel, Volts, Percent };

}  // namespace

TBodeD* NewSpectrumViewer(TForm1* main)
{
    delete BodeD;
    SpectrumViewerSetup setup;
    setup.windowType = main->EngineA ? main->EngineA->WindowType : 0;
    setup.thresholdDb = Setting->TrackBar15->Position();
    setup.samplingRate = main->SamplingRate;
    BodeD = NewForm<TBodeD>(main, setup);
    BodeD->BindPointer(&BodeD);
    BodeD->SetVisible(false);
    return BodeD;
}

extended TForm1::CapturedLevelDb(const Fft* engine, std::int32_t k) const
{
    const extended acc = engine->Accumulator[k];
    if (!(acc > 0))
        return NoLevel;
    const extended db = 20.0L * std::log10(acc) - engine->ReferenceDb + engine->WindowCorrectionDb;
    return std::isfinite(db) ? db : NoLevel;
}

void TForm1::Button9Click(TObject* /*Sender*/)
{
    if (SpectrumCaptureRunning) {
        // The second click (through the settings window's button): the end
        // step runs at the next tick.
        Setting->Button17->SetCaption("Start capture spectrum");
        SpectrumCaptureRunning = false;
        return;
    }
    if (!FftEnabled || !Capturing) {
        ShowMessage("KL must be ON and with FFT enabled to capture Spectrum.");
        return;
    }
    try {
        NewSpectrumViewer(this);
    } catch (const std::bad_alloc&) {
        MessageBoxW(Handle(), "Problems allocating memory. Try close one or more capture spectrum windows.", "Korvelle",
                    MB_OK);
        return;
    }
    SpectrumCaptureViewer = BodeD->Serial();
    SpectrumCaptureCount = std::max(1, StrToIntDef(Setting->ComboBox6->Text(), 10));
    Setting->Button17->SetCaption("Stop capture spectrum");
    SpectrumCaptureRunning = true;
    for (TProgressBar* bar : {ProgressBar3, Setting->ProgressBar3}) {
        bar->SetPosition(0);
        bar->SetMax(SpectrumCaptureCount - 1);
        bar->SetVisible(true);
    }
    // The progress bar lies over the button and stands in for it.
    Button9->SetEnabled(false);
    Channels->SetEnabled(false);
    Peak->SetEnabled(false);
    Setting->CheckBox2->SetEnabled(false);
    // A buffer shorter than a millisecond still gets a timer that fires.
    Timer2->SetInterval(unsigned(std::max<std::int64_t>(BufferTimeMs, 1)));
    Timer2->SetEnabled(true);
    for (Fft* e : {EngineA, EngineB})
        if (e)
            e->ClearAccumulator();
    for (auto& bins : CapturedBins)
        bins.clear();
}

void TForm1::AddCapturedBlock(Fft* first, Fft* second)
{
    if (!SpectrumCaptureRunning || !first)
        return;
    // The same size every block: no allocation after the first.
    for (Fft* e : {first, second})
        if (e)
            CapturedBins[e == EngineB ? 1 : 0].assign(e->Spectrum, e->Spectrum + e->HalfSize + 1);
    if (Peak->Checked()) {
        // A capture of the held traces takes them as they stand.
        SpectrumCaptureRunning = false;
        return;
    }
    ProgressBar3->SetPosition(first->AccumulatedCount());
    Setting->ProgressBar3->SetPosition(ProgressBar3->Position());
    if (second)
        second->AccumulateMagnitude(SpectrumCaptureCount);
    if (first->AccumulateMagnitude(SpectrumCaptureCount))
        SpectrumCaptureRunning = false;
}

void TForm1::Timer2Timer(TObject* /*Sender*/)
{
    if (SpectrumCaptureRunning)
        return;
    Timer2->SetEnabled(false);
    Setting->Button17->SetCaption("Start capture spectrum");
    Button9->SetEnabled(true);
    ProgressBar3->SetVisible(false);
    Setting->ProgressBar3->SetVisible(false);
    Channels->SetEnabled(true);
    Setting->CheckBox4->SetEnabled(true);
    Peak->SetEnabled(true);
    Setting->CheckBox2->SetEnabled(true);
    // An early end still holds a sum of the blocks so far.
    for (Fft* e : {EngineA, EngineB})
        if (e && e->AccumulatedCount() != 0)
            e->DivideAccumulator(e->AccumulatedCount());
    // A file command may have replaced the capture's viewer meanwhile: that
    // one shows its file and is not overwritten.
    const bool ownViewer = BodeD && BodeD->Serial() == SpectrumCaptureViewer;
    SpectrumCaptureViewer = 0;
    if (ownViewer)
        FillCapturedSpectrum();
}

void TForm1::FillCapturedSpectrum()
{
    TBodeD* v = BodeD;
    if (!v || !EngineA || !EngineB)
        return;
    v->ClearSeries();
    const int mode = ChannelMode;
    switch (mode) {
    case 0: v->ViewA(); break;
    case 1: v->ViewB(); break;
    case 2:
    case 5: v->ViewAB(); break;
    case 3:
    case 4:
        v->SetChannelAColor(DisplayColors[dcTransfer]);
        v->SetPhaseChannelAColor(DisplayColors[dcDifference]);
        v->ViewA();
        v->SetChannelATitle(mode == 3 ? "A/B" : "B/A");
        v->SetPhaseChannelATitle(mode == 3 ? "A-B" : "B-A");
        break;
    case 6:
        v->SetSumColor(DisplayColors[dcSum]);
        v->ViewSum();
        v->SetSumTitle("A+B");
        break;
    case 7:
    case 8:
        v->SetChannelAColor(DisplayColors[dcDifference]);
        v->ViewA();
        v->SetChannelATitle(mode == 7 ? "A-B" : "B-A");
        break;
    case 9:
    case 10:
        v->SetChannelAColor(DisplayColors[dcCross]);
        v->ViewA();
        v->SetChannelATitle(mode == 9 ? "A cross B" : "B cross A");
        break;
    default: break;
    }

    const bool inVolts = Setting->Cal->Checked() && !Setting->UnitsAreDecibel();
    v->Chart1->LeftAxis()->Title()->SetCaption(CheckBox7->Checked() ? "dB" : inVolts ? "Volt" : "%FS");
    LevelSource source = LevelSource::Percent;
    if (Peak->Checked())
        source = LevelSource::Held;
    else if (CheckBox7->Checked())
        source = LevelSource::Decibel;
    else if (inVolts)
        source = LevelSource::Volts;

    Fft* a = EngineA;
    Fft* b = EngineB;
    // A capture ended before its first block has no bins of its own: the
    // phases follow the engines.
    auto binsOf = [this](const Fft* e, int channel) {
        const std::vector<ComplexBin>& kept = CapturedBins[channel];
        return kept.size() > std::size_t(e->HalfSize) ? kept.data() : e->Spectrum;
    };
    const ComplexBin* binsA = binsOf(a, 0);
    const ComplexBin* binsB = binsOf(b, 1);
    const double transferOffset = Renderer ? Renderer->transferOffset : 0.0;
    auto unit = [&](extended x) { return source == LevelSource::Volts ? ToVolts(x) : ToPercentFullScale(x); };
    auto held = [&](int channel, std::int32_t p) -> extended {
        if (!Renderer)
            return NoLevel;
        return (channel == 0 ? Renderer->spectrumTraceA : Renderer->spectrumTraceB).Value(p);
    };
    // The level of one channel's bin k (drawn point p) from the chosen source.
    auto level = [&](const Fft* e, int channel, std::int32_t k, std::int32_t p) -> extended {
        switch (source) {
        case LevelSource::Held: return held(channel, p);
        case LevelSource::Decibel: return CapturedLevelDb(e, k);
        default: return unit(Linear(e, k));
        }
    };
    auto transfer = [&](const Fft* num, int numChannel, const Fft* den, int denChannel, std::int32_t k,
                        std::int32_t p) -> extended {
        switch (source) {
        case LevelSource::Held: return held(numChannel, p) - held(denChannel, p);
        case LevelSource::Decibel: return CapturedLevelDb(num, k) - CapturedLevelDb(den, k) + transferOffset;
        default: return unit(Linear(num, k) - Linear(den, k));
        }
    };

    auto addPoint = [&](std::int32_t k, std::int32_t p) {
        switch (mode) {
        case 1:
            v->AddPointB(double(level(b, 1, k, p)), double(Frequency(b, k)), double(PhaseOf(b, binsB, k)));
            break;
        case 10:
            v->AddPointA(double(level(b, 1, k, p)), double(Frequency(b, k)), double(PhaseOf(b, binsB, k)));
            break;
        case 2:
        case 5:
            v->AddPointA(double(level(a, 0, k, p)), double(Frequency(a, k)), double(PhaseOf(a, binsA, k)));
            v->AddPointB(double(level(b, 1, k, p)), double(Frequency(b, k)), double(PhaseOf(b, binsB, k)));
            break;
        case 3:
            v->AddPointA(double(transfer(a, 0, b, 1, k, p)), double(Frequency(a, k)),
                         double(PhaseDifference(a, binsA, b, binsB, k)));
            break;
        case 4:
            v->AddPointA(double(transfer(b, 1, a, 0, k, p)), double(Frequency(a, k)),
                         double(PhaseDifference(b, binsB, a, binsA, k)));
            break;
        case 6:
            v->AddPointSum(double(level(a, 0, k, p)), double(Frequency(a, k)), double(PhaseOf(a, binsA, k)));
            break;
        default:
            v->AddPointA(double(level(a, 0, k, p)), double(Frequency(a, k)), double(PhaseOf(a, binsA, k)));
            break;
        }
    };

    const std::int32_t half = BufferPoints / 2;
    if (source == LevelSource::Held) {
        // The held traces have one value per drawn point, each covering
        // SpectrumPointStep bins.
        const std::int32_t step = std::max(BinsPerColumn, 1);
        for (std::int32_t p = 1; p < half / step; ++p)
            addPoint(step * p, p);
    } else {
        for (std::int32_t k = 1; k < half; ++k)
            addPoint(k, k);
    }
    v->Show();
}
