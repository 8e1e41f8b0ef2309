#include "generator/TaskGF.h"

#include "engine/Truncation.h"
#include "generator/DeviceStall.h"
#include "generator/GenData.h"
#include "generator/HarmonicBlock.h"
#include "generator/SampleWriters.h"
#include "generator/Wavesynthesis.h"
#include "vcl/Math.h"
#include "win/Dialogs.h"
#include "win/Events.h"
#include "win/MemoryBudget.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr extended Pi = 3.141592653589793238462643383279502884L;
constexpr extended TwoPi = 2 * Pi;
constexpr unsigned PinkNoiseRate = 44100;
constexpr int FailuresBeforeGivingUp = 4;
// Samples of a sine between two exact positions.
constexpr std::int64_t SineRun = 256;
// Room for two of the largest capture blocks in the pass-through ring.
constexpr int PassThroughCaptureRoom = 2 * 65536;

const char* const UnexpectedEnd = "Unexpected end of generation";
const char* const MemoryMessage =
    "Problems allocating memory. Try to close other programs (close and start KL again).";

std::int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The synthesis object of the generator window, or one of the thread's own
// when no window built it (tests, benchmarks).
WaveSynth& SharedSynthesis()
{
    if (Synthesis == nullptr) {
        static WaveSynth own;
        return own;
    }
    return *Synthesis;
}

}  // namespace

void ShowGeneratorError(const std::string& text)
{
    MessageBoxW(nullptr, text, "Korvelle", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
}

// What one buffer reads of the shared settings: taken once, so that the GUI
// thread's changes land between buffers.
struct FuncGen::Snapshot {
    extended freq[2];
    extended oldFreq[2];
    bool changed[2];
    std::int32_t amplitude[2];
    extended phaseRadians;  // right channel only
    extended phasePeriods;
    extended breakPoint[2];
    bool direction;
};

FuncGen::FuncGen(bool createSuspended, std::int32_t levelL, std::int32_t levelR, std::int32_t outputDevice,
                 CustomScaling scaling)
    : TThread(createSuspended)
{
    SetCustomScaling(scaling);
    // Built on the GUI thread: the table as it stands is what plays.
    PublishCustomFunction();
    SetReturnValue(1);
    SetPriority(tpNormal);
    const TGENDATA& d = DatiGeneratore;
    BufferSamples = std::max(0, d.BuffSamples);
    // Allocated here, not on the streaming thread.
    noise_.resize(static_cast<std::size_t>(BufferSamples));
    NumBuffers = BufferCountForIndex(d.NumOfBuff);
    Slots = NumBuffers + 1;
    SampleRate = d.FreqCampGen > 0 ? static_cast<std::uint32_t>(d.FreqCampGen) : 0;
    BitsPerSample = static_cast<std::uint16_t>(d.BitPerS);
    if (BitsPerSample != 8 && BitsPerSample != 16 && BitsPerSample != 24 && BitsPerSample != 32)
        BitsPerSample = 16;
    SetLevels(levelL, levelR);
    WaveSynth& synth = SharedSynthesis();
    synth.UpdatePulseTiming();
    // Pink noise runs the device at 44100 Hz; every other shape then takes
    // the same sample period, so pitches and sweeps stay right.
    if (d.WaveFunctL == WavePinkNoise || d.WaveFunctR == WavePinkNoise)
        SampleRate = PinkNoiseRate;
    SamplePeriod = SampleRate > 0 ? 1.0L / SampleRate : 1.0L;

    const WORD containerBits = BitsPerSample == 24 ? 32 : BitsPerSample;
    Format.wFormatTag = WAVE_FORMAT_PCM;
    Format.nChannels = Channels;
    Format.nSamplesPerSec = SampleRate;
    Format.wBitsPerSample = containerBits;
    Format.nBlockAlign = static_cast<WORD>(Channels * containerBits / 8);
    Format.nAvgBytesPerSec = SampleRate * Format.nBlockAlign;
    Format.cbSize = 0;

    const UINT device = outputDevice <= 0 ? WAVE_MAPPER : static_cast<UINT>(outputDevice - 1);
    MMRESULT r = waveOutOpen(nullptr, device, &Format, 0, 0, WAVE_FORMAT_QUERY);
    if (r == MMSYSERR_NOERROR) {
        DoneEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        r = waveOutOpen(&WaveOut, device, &Format, reinterpret_cast<DWORD_PTR>(DoneEvent), 0, CALLBACK_EVENT);
    }
    if (r != MMSYSERR_NOERROR) {
        std::string text;
        ErrorText(r, text);
        WAVEOUTCAPSW caps{};
        if (r == WAVERR_NOTANSWERING && waveOutGetDevCapsW(device, &caps, sizeof caps) == MMSYSERR_NOERROR)
            text = "\"" + std::string(caps.szPname) + "\": " + text;
        ShowGeneratorError(text);
        WaveOut = nullptr;
        OpenFailed = true;
        return;
    }

    BufferBytes = BitsPerSample > 16 ? BufferSamples * 2 * 4 : BufferSamples * 2 * BitsPerSample / 8;
    if (BufferBytes == 0)
        BufferBytes = 10;
    const double bufferMs = SampleRate > 0 ? 1000.0 * BufferSamples / SampleRate : 1.0;
    BufferMilliseconds = static_cast<std::int64_t>(std::ceil(bufferMs));
    WaitMilliseconds = static_cast<DWORD>(std::clamp(bufferMs / 4, 1.0, 50.0));
    synth.UpdateRateConstants();

    try {
        SampleData.reset(memory_budget::NewArray<BYTE>(static_cast<std::size_t>(Slots) * BufferBytes));
        WaveHeaders.assign(static_cast<std::size_t>(Slots), WAVEHDR{});
        // A few buffers and a few capture blocks of room: the capture never
        // waits, and a lagging generator loses the oldest frames.
        passThrough_ = std::make_shared<PassThroughRing>(4 * BufferSamples + PassThroughCaptureRoom);
        capturedL_.assign(static_cast<std::size_t>(BufferSamples), 0);
        capturedR_.assign(static_cast<std::size_t>(BufferSamples), 0);
    } catch (const std::bad_alloc&) {
        ShowGeneratorError(MemoryMessage);
        OpenFailed = true;
        ReleaseDevice();
        return;
    }
    std::memset(SampleData.get(), 0, static_cast<std::size_t>(Slots) * BufferBytes);

    SamplePosition = 0;
    SweepPosition = 0;
    SetupSweep(true);
    ReseedRandomFromClock();
    // The pink sources warm their filters up when built: only when a channel
    // plays pink noise.
    if (d.WaveFunctL == WavePinkNoise || d.WaveFunctR == WavePinkNoise) {
        PinkL = std::make_unique<PinkNumber>(AmplitudeL.load());
        PinkR = std::make_unique<PinkNumber>(AmplitudeR.load());
    }

    FirstBufferL = FirstBufferR = true;
    DatiGeneratore.FreqChangedA.store(true, std::memory_order_release);
    DatiGeneratore.FreqChangedB.store(true, std::memory_order_release);
    for (int i = 0; i < Slots; ++i) {
        CurrentBuffer = i;
        const std::int32_t codeL = PlayedCode(0), codeR = PlayedCode(1);
        FillBuffer(codeL == WavePassThrough ? WaveDisabled : codeL, codeR == WavePassThrough ? WaveDisabled : codeR);
        if (!QueueHeader(i, false)) {
            OpenFailed = true;
            break;
        }
        if (trainEnded_)
            break;  // the rest of the ring would only be silence after the train
    }
    CurrentBuffer = 0;
    FirstBufferL = FirstBufferR = false;
    if (OpenFailed)
        ReleaseDevice();
}

FuncGen::~FuncGen()
{
    RequestStop();
    TerminateAndWait();
    ReleaseDevice();
    if (DoneEvent != nullptr)
        CloseHandle(DoneEvent);
}

std::int32_t FuncGen::PlayedCode(int channel)
{
    const TGENDATA& d = DatiGeneratore;
    if (channel == 0)
        return d.Left ? d.WaveFunctL : WaveDisabled;
    return d.Right ? d.WaveFunctR : WaveDisabled;
}

void FuncGen::RequestStop()
{
    Terminate();
    if (passThrough_)
        passThrough_->Stop();
    if (DoneEvent != nullptr)
        SetEvent(DoneEvent);
}

void FuncGen::SetLevels(std::int32_t levelL, std::int32_t levelR)
{
    AmplitudeL.store(levelL, std::memory_order_relaxed);
    AmplitudeR.store(levelR, std::memory_order_relaxed);
}

void FuncGen::SetCustomScaling(const CustomScaling& scaling)
{
    levelFraction_[0].store(scaling.FractionL, std::memory_order_relaxed);
    levelFraction_[1].store(scaling.FractionR, std::memory_order_relaxed);
    customOffset_[0].store(scaling.OffsetL, std::memory_order_relaxed);
    customOffset_[1].store(scaling.OffsetR, std::memory_order_relaxed);
}

void FuncGen::ErrorText(MMRESULT code, std::string& text)
{
    switch (code) {
    case MMSYSERR_BADDEVICEID:
        text = "Specified device identifier is out of range.";
        break;
    case MMSYSERR_ALLOCATED:
        text = "Specified resource is already allocated.";
        break;
    case MMSYSERR_NODRIVER:
        text = "No device driver is present.";
        break;
    case MMSYSERR_NOMEM:
        text = "Unable to allocate or lock memory.";
        break;
    case WAVERR_BADFORMAT:
        text = "Attempted to open with an unsupported waveform-audio format.";
        break;
    case WAVERR_SYNC:
        text = " The device is synchronous but waveOutOpen was called without using the WAVE_ALLOWSYNC flag.";
        break;
    case WAVERR_NOTANSWERING:
        text = "The sound server of the device is not answering or has gone.";
        break;
    default:
        break;
    }
}

void StepTimes::Add(std::int64_t us)
{
    us = std::max<std::int64_t>(0, us);
    TotalUs.fetch_add(us, std::memory_order_relaxed);
    Count.fetch_add(1, std::memory_order_relaxed);
    std::int64_t worst = WorstUs.load(std::memory_order_relaxed);
    while (us > worst && !WorstUs.compare_exchange_weak(worst, us, std::memory_order_relaxed)) {
    }
}

double StepTimes::MeanUs() const
{
    const std::int64_t n = Count.load(std::memory_order_relaxed);
    return n > 0 ? static_cast<double>(TotalUs.load(std::memory_order_relaxed)) / static_cast<double>(n) : 0.0;
}

bool FuncGen::IsCurrentBufferDone() const
{
    return !WaveHeaders.empty() && WaveHeaderIsDone(WaveHeaders[static_cast<std::size_t>(CurrentBuffer)]);
}

MMRESULT FuncGen::DevicePrepare(WAVEHDR* header)
{
    return waveOutPrepareHeader(WaveOut, header, sizeof(WAVEHDR));
}

MMRESULT FuncGen::DeviceWrite(WAVEHDR* header)
{
    return waveOutWrite(WaveOut, header, sizeof(WAVEHDR));
}

bool FuncGen::QueueHeader(int index, bool streaming)
{
    WAVEHDR& h = WaveHeaders[static_cast<std::size_t>(index)];
    h = WAVEHDR{};
    h.lpData = reinterpret_cast<LPSTR>(BufferData(index));
    h.dwBufferLength = static_cast<DWORD>(BufferBytes);
    // A buffer that could not be queued is handed back as played, so the
    // ring comes round to it again: it is refilled and queued once more
    // instead of being lost from the ring.
    auto giveBack = [&] {
        if (h.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(WaveOut, &h, sizeof(WAVEHDR));
        h.dwFlags = WHDR_DONE;
    };
    const MMRESULT prepared = streaming ? DevicePrepare(&h) : waveOutPrepareHeader(WaveOut, &h, sizeof(WAVEHDR));
    if (prepared != MMSYSERR_NOERROR) {
        ShowGeneratorError(streaming ? "Error prepare" : "Error preparing output device");
        giveBack();
        return false;
    }
    const MMRESULT written = streaming ? DeviceWrite(&h) : waveOutWrite(WaveOut, &h, sizeof(WAVEHDR));
    if (written != MMSYSERR_NOERROR) {
        ShowGeneratorError(streaming ? "Error write" : "Error preparing write in output device");
        giveBack();
        return false;
    }
    BuffersQueued.fetch_add(1, std::memory_order_release);
    return true;
}

bool FuncGen::QueueFilledBuffer()
{
    const bool ok = QueueHeader(CurrentBuffer, true);
    CurrentBuffer = CurrentBuffer + 1 >= Slots ? 0 : CurrentBuffer + 1;
    return ok;
}

void FuncGen::Execute()
{
    ResetLoopCounter();
    ExecuteDone.store(false);
    if (OpenFailed) {
        ExecuteDone.store(true);
        return;
    }
    int failures = 0;
    bool gaveUp = false;
    while (!Terminated() && !trainEnded_) {
        if (IsCurrentBufferDone()) {
            CountLoop();
            WAVEHDR& played = WaveHeaders[static_cast<std::size_t>(CurrentBuffer)];
            const std::int64_t taken = SteadyNanoseconds();
            if (played.reserved != 0)
                WakeLate.Add((taken - static_cast<std::int64_t>(played.reserved)) / 1000);
            waveOutUnprepareHeader(WaveOut, &played, sizeof(WAVEHDR));
            if (Terminated())
                break;
            // A stop seen from here on still queues this buffer: the fade
            // that ends the tone goes on from it.
            FillBuffer(PlayedCode(0), PlayedCode(1));
            BuffersRefilled.fetch_add(1, std::memory_order_release);
            // Straight back to the device: the other slots, the whole ring,
            // stay queued ahead of the one being refilled, so a wake-up late
            // by less than the ring, at any point of the cycle, leaves no
            // gap.
            const bool queued = QueueFilledBuffer();
            Refill.Add((SteadyNanoseconds() - taken) / 1000);
            if (queued) {
                failures = 0;
            } else if (++failures >= FailuresBeforeGivingUp) {
                ShowGeneratorError(UnexpectedEnd);
                gaveUp = true;
                break;
            }
            ReadLoss();
            continue;  // the next buffer may be done already
        }
        CountLoop();
        WaitForSingleObject(DoneEvent, WaitMilliseconds);
    }
    if (!gaveUp) {
        // Whatever ends the stream, what is queued plays to its end and the
        // tone fades to zero after it, before the device is reset: a reset
        // with full-level buffers queued cuts the tone at full level. A
        // limited train ends in silence already.
        if (!trainEnded_)
            QueueFadeOut();
        DrainQueuedBuffers();
        // A gap while the device plays its last frames (a loaded machine)
        // is counted once they are heard.
        if (WaveOut != nullptr)
            waveOutWaitPlayed(WaveOut);
    }
    ReadLoss();
    ReleaseDevice();
    ExecuteDone.store(true);
}

bool FuncGen::AllBuffersDone() const
{
    for (const WAVEHDR& h : WaveHeaders)
        if ((h.dwFlags & WHDR_PREPARED) && !WaveHeaderIsDone(h))
            return false;
    return true;
}

int FuncGen::BuffersBack() const
{
    int n = 0;
    for (const WAVEHDR& h : WaveHeaders)
        n += WaveHeaderIsDone(h) ? 1 : 0;
    return n;
}

bool FuncGen::WaitWhileDevicePlays(const std::function<bool()>& done)
{
    // A device that hands no buffer back for a buffer's time and a margin
    // has stopped playing (a stalled device or sound server): the stream is
    // then reset without waiting longer, so the wait is bounded by what is
    // queued.
    const auto quiet = std::chrono::milliseconds(BufferMilliseconds) + generator::StalledDeviceMargin();
    int back = BuffersBack();
    auto lastProgress = std::chrono::steady_clock::now();
    while (!done()) {
        CountLoop();
        WaitForSingleObject(DoneEvent, WaitMilliseconds);
        const int nowBack = BuffersBack();
        const auto now = std::chrono::steady_clock::now();
        if (nowBack != back) {
            back = nowBack;
            lastProgress = now;
        } else if (now - lastProgress > quiet) {
            return done();
        }
    }
    return true;
}

void FuncGen::QueueFadeOut()
{
    if (WaveOut == nullptr || WaveHeaders.empty() || !WaitWhileDevicePlays([this] { return IsCurrentBufferDone(); }))
        return;
    waveOutUnprepareHeader(WaveOut, &WaveHeaders[static_cast<std::size_t>(CurrentBuffer)], sizeof(WAVEHDR));
    FillBuffer(PlayedCode(0), PlayedCode(1));
    FadeOutBuffer(CurrentBuffer);
    if (!QueueFilledBuffer())
        ShowGeneratorError(UnexpectedEnd);
}

void FuncGen::FadeOutBuffer(int index)
{
    // Frame k keeps (B - 1 - k) / B of its value: the fade falls by a
    // B-th of the level per frame and its last frame is 0.
    const std::int64_t B = BufferSamples;
    BYTE* data = BufferData(index);
    for (std::int64_t k = 0; k < B; ++k)
        for (int channel = 0; channel < Channels; ++channel) {
            const std::int64_t v = generator_samples::Read(data, BitsPerSample, k, channel);
            generator_samples::Write(data, BitsPerSample, k, channel, static_cast<std::int32_t>(v * (B - 1 - k) / B));
        }
}

void FuncGen::DrainQueuedBuffers()
{
    WaitWhileDevicePlays([this] { return AllBuffersDone(); });
}

void FuncGen::ReadLoss()
{
    WAVELOSS loss{};
    if (WaveOut != nullptr && waveOutGetLoss(WaveOut, &loss) == MMSYSERR_NOERROR) {
        LostFrames.store(loss.lostFrames, std::memory_order_relaxed);
        DeviceUnderflows.store(loss.deviceReports, std::memory_order_relaxed);
    }
}

void FuncGen::ReleaseDevice()
{
    if (WaveOut != nullptr) {
        waveOutReset(WaveOut);
        for (WAVEHDR& h : WaveHeaders)
            if (h.dwFlags & WHDR_PREPARED)
                waveOutUnprepareHeader(WaveOut, &h, sizeof(WAVEHDR));
        waveOutClose(WaveOut);
        WaveOut = nullptr;
    }
    WaveHeaders.clear();
    SampleData.reset();
}

// -------------------------------------------------------------- synthesis

std::int32_t FuncGen::RampDown(std::int64_t k, std::int32_t amplitude, double step)
{
    return TruncSat<std::int32_t>(amplitude - static_cast<extended>(k) * step);
}

std::int32_t FuncGen::RampUp(std::int64_t k, double step)
{
    return TruncSat<std::int32_t>(static_cast<extended>(k) * step);
}

bool FuncGen::SetupSweep(bool up)
{
    const TGENDATA& d = DatiGeneratore;
    SweepStart = TwoPi * (up ? d.FromFreq : d.ToFreq);
    SweepEnd = TwoPi * (up ? d.ToFreq : d.FromFreq);
    SweepSamplePeriod = SampleRate > 0 ? 1.0L / SampleRate : 1.0L;
    const extended seconds = d.TimeToSweep >= 1 ? d.TimeToSweep : 1;
    SweepRate = static_cast<double>((SweepEnd - SweepStart) / (2 * seconds));
    SweepLength = TruncSat<std::int64_t>(static_cast<extended>(SampleRate) * seconds);
    return !up;
}

void FuncGen::WriteSample(int channel, std::int64_t frame, std::int32_t value)
{
    generator_samples::Write(BufferData(CurrentBuffer), BitsPerSample, frame, channel, value);
}

void FuncGen::FillBuffer(std::int32_t codeL, std::int32_t codeR)
{
    if (BufferSamples <= 0 || SampleData == nullptr)
        return;
    const TGENDATA& d = DatiGeneratore;
    Snapshot s{};
    // The flag first (acquire), then the frequencies it publishes.
    s.changed[0] = FrequencyChangePending(d, GeneratorChannel::A);
    s.changed[1] = FrequencyChangePending(d, GeneratorChannel::B);
    s.freq[0] = d.FreqA;
    s.freq[1] = d.FreqB;
    s.oldFreq[0] = d.OldFreqA;
    s.oldFreq[1] = d.OldFreqB;
    s.amplitude[0] = AmplitudeL.load(std::memory_order_relaxed);
    s.amplitude[1] = AmplitudeR.load(std::memory_order_relaxed);
    s.phaseRadians = static_cast<extended>(d.Phase) * TwoPi / 360;
    s.phasePeriods = static_cast<extended>(d.Phase) / 360;
    s.breakPoint[0] = d.BreakPointTriangleL;
    s.breakPoint[1] = d.BreakPointTriangleR;
    s.direction = d.Direction;

    if (sweepRestart_.exchange(false, std::memory_order_acq_rel)) {
        SweepPosition = 0;
        NextSweepUp.store(false);
        SetupSweep(true);
    }
    if (codeL == WavePassThrough || codeR == WavePassThrough) {
        // Stopped while waiting: the buffer is silence on that channel.
        if (!passThrough_ || !passThrough_->Take(capturedL_.data(), capturedR_.data(), BufferSamples)) {
            std::fill(capturedL_.begin(), capturedL_.end(), 0);
            std::fill(capturedR_.begin(), capturedR_.end(), 0);
        }
    }
    SavedSamplePosition = SamplePosition;
    const std::int64_t sweepPosition = SweepPosition;
    BothChannelsSweep = codeL == WaveSweep && codeR == WaveSweep;
    FillChannel(0, codeL, s);
    SamplePosition = SavedSamplePosition;
    BothChannelsSweep = false;
    if (codeR == WaveSweep)
        SweepPosition = sweepPosition;
    FillChannel(1, codeR, s);
}

void FuncGen::FillChannel(int channel, std::int32_t code, const Snapshot& s)
{
    switch (code) {
    case WaveSine:
    case WaveSquare:
    case WaveTriangle:
        FillPeriodic(channel, code, s);
        break;
    case WaveSweep:
        FillSweep(channel, s);
        break;
    case WaveSquareAliased:
        FillSquareAliased(channel, s);
        break;
    case WaveWhiteNoise:
        FillWhiteNoise(channel);
        break;
    case WavePinkNoise:
        FillPinkNoise(channel);
        break;
    case WaveCustom:
        FillCustom(channel, s);
        break;
    case WavePulse:
        FillPulse(channel, s);
        break;
    case WavePassThrough:
        FillCaptured(channel);
        break;
    case WaveDcPositive:
        FillConstant(channel, s.amplitude[channel]);
        break;
    case WaveDcNegative:
        FillConstant(channel, -s.amplitude[channel]);
        break;
    default:
        // Silence: disabled channels and unknown codes.
        FillConstant(channel, 0);
        break;
    }
}

void FuncGen::FillConstant(int channel, std::int32_t value)
{
    for (std::int64_t i = 0; i < BufferSamples; ++i)
        WriteSample(channel, i, value);
    SamplePosition += BufferSamples;
}

void FuncGen::FillPeriodic(int channel, std::int32_t code, const Snapshot& s)
{
    WaveSynth& synth = SharedSynthesis();
    const extended phase = channel == 0 ? 0 : s.phaseRadians;
    const extended phasePeriods = channel == 0 ? 0 : s.phasePeriods;
    const extended newFreq = s.freq[channel];
    const std::int32_t A = s.amplitude[channel];
    const int harmonics = WaveSynth::SquareHarmonicCount(static_cast<int>(SampleRate), newFreq);
    // The duty-wave tables count time in periods of FreqCampGen; this scale
    // maps the device's sample index onto them.
    const extended dutyScale =
        DatiGeneratore.FreqCampGen > 0 ? static_cast<extended>(DatiGeneratore.FreqCampGen) * SamplePeriod : 1;
    DutyCoefficientTable& table = channel == 0 ? synth.LeftCoefficients : synth.RightCoefficients;

    // value = trunc(multiplier x shape(f, n)).
    auto sample = [&](extended f, std::int64_t n, extended multiplier) -> std::int32_t {
        // The position in periods, reduced to one period before it becomes
        // an angle: the shapes stay as exact and as fast at any sample index.
        extended periods = SamplePeriod * f * static_cast<extended>(n);
        periods -= std::floor(periods);
        const extended angle = TwoPi * periods + phase;
        switch (code) {
        case WaveSine:
            return TruncSat<std::int32_t>(multiplier * WaveSynth::SinePeriods(periods + phasePeriods));
        case WaveSquare:
            return synth.TruncatedOddHarmonic(harmonics, angle, multiplier);
        default:
            return synth.TruncatedDutyWave(table, static_cast<extended>(n) * dutyScale, f, s.breakPoint[channel],
                                           phasePeriods, multiplier);
        }
    };

    // Square and triangle from the channel's run of the chirp transform; a
    // sample whose integer the run's estimate leaves open is summed on its
    // own, so the samples are those of sample() above.
    const bool runs = (code == WaveSquare || code == WaveTriangle) && SamplePosition >= 0;
    PeriodicShapeRun& run = shapeRun_[channel];
    auto prepareRun = [&](extended f) {
        if (code == WaveSquare) {
            const extended dp = SamplePeriod * f;
            const int terms = std::min(harmonics, synth.HarmonicLimit);  // as the per-sample sum stops
            if (!run.IsSquare(terms, dp, phasePeriods))
                run.SetSquare(terms, dp, phasePeriods);
            return;
        }
        const extended a = s.breakPoint[channel];
        const extended dp = f * synth.SamplePeriod * dutyScale;
        if (!run.IsDutyWave(f, a, dp, phasePeriods)) {
            DutyCoefficientTable& t = dutyTable_[channel];
            if (!t.Entries)
                t.Entries = std::make_unique<extended[]>(static_cast<std::size_t>(synth.CoefficientLimit) + 1);
            synth.DutyWaveCoefficients(t, f, a);
            run.SetDutyWave(t, dp, phasePeriods);
            run.SetDutyKey(f, a);
        }
    };
    auto runSample = [&](extended f, std::int64_t n, extended multiplier) -> std::int32_t {
        bool decided = false;
        const std::int32_t v = run.Truncated(n, multiplier, &decided);
        return decided ? v : sample(f, n, multiplier);
    };

    const std::int64_t p = SamplePosition;
    const std::int64_t B = BufferSamples;
    if (!s.changed[channel] && code == WaveSine && p >= 0) {
        // A phasor turned by one sample's angle, from its exact position
        // every SineRun samples; where its estimate leaves the integer
        // open, the sample's own sine decides.
        const extended dp = SamplePeriod * newFreq;
        const std::complex<extended> turnL = UnitPhasor(dp);
        const double tc = static_cast<double>(turnL.real()), ts = static_cast<double>(turnL.imag());
        const auto amplitude = static_cast<double>(A);
        for (std::int64_t run = p; run < p + B; run += SineRun) {
            extended start = dp * static_cast<extended>(run);
            start -= std::floor(start);
            const std::complex<extended> z0 = UnitPhasor(start + phasePeriods);
            double zc = static_cast<double>(z0.real()), zs = static_cast<double>(z0.imag());
            // The turning's rounding over a run, and the per-sample path's
            // rounding of a position that grows with the sample index.
            const double bound =
                1e-12 + static_cast<double>(64 * TwoPi * std::numeric_limits<extended>::epsilon() *
                                             (dp * static_cast<extended>(run + SineRun) + 2));
            const std::int64_t end = std::min(p + B, run + SineRun);
            for (std::int64_t n = run; n < end; ++n) {
                const std::int32_t low = TruncSat<std::int32_t>(amplitude * (zs - bound));
                const std::int32_t high = TruncSat<std::int32_t>(amplitude * (zs + bound));
                WriteSample(channel, n - p, low == high ? low : sample(newFreq, n, A));
                const double nc = zc * tc - zs * ts;
                zs = zs * tc + zc * ts;
                zc = nc;
            }
        }
    } else if (!s.changed[channel] && runs) {
        prepareRun(newFreq);
        for (std::int64_t n = p; n < p + B; ++n)
            WriteSample(channel, n - p, runSample(newFreq, n, A));
    } else if (!s.changed[channel]) {
        for (std::int64_t n = p; n < p + B; ++n)
            WriteSample(channel, n - p, sample(newFreq, n, A));
    } else {
        std::int64_t half = B / 2;
        double step = half > 0 ? static_cast<double>(A) / static_cast<double>(half) : A;
        bool& first = channel == 0 ? FirstBufferL : FirstBufferR;
        if (first) {
            half = 0;
            step = static_cast<double>(A) / static_cast<double>(B);
            first = false;
        }
        // The old frequency fades out, the new one fades in.
        const extended oldFreq = s.oldFreq[channel];
        if (runs && half > 0)
            prepareRun(oldFreq);
        for (std::int64_t n = p; n < p + half; ++n) {
            const extended m = RampDown(n - p + 1, A, step);
            WriteSample(channel, n - p, runs ? runSample(oldFreq, n, m) : sample(oldFreq, n, m));
        }
        if (runs && half < B)
            prepareRun(newFreq);
        for (std::int64_t n = p + half; n < p + B; ++n) {
            const extended m = RampUp(n - p - half + 1, step);
            WriteSample(channel, n - p, runs ? runSample(newFreq, n, m) : sample(newFreq, n, m));
        }
        EndFrequencyChange(DatiGeneratore, channel == 0 ? GeneratorChannel::A : GeneratorChannel::B);
    }
    SamplePosition = p + B;
}

void FuncGen::FillSweep(int channel, const Snapshot& s)
{
    const extended phase = channel == 0 ? 0 : s.phaseRadians;
    const extended A = s.amplitude[channel];
    for (std::int64_t c = SweepPosition; c < SweepPosition + BufferSamples; ++c) {
        const extended t = static_cast<extended>(c) * SweepSamplePeriod;
        const extended theta = SweepRate * t * t + SweepStart * t + phase;
        WriteSample(channel, c - SweepPosition, TruncSat<std::int32_t>(WaveSynth::SinePeriods(theta / TwoPi) * A));
    }
    if (SweepPosition + BufferSamples >= SweepLength && !BothChannelsSweep) {
        SweepPosition = 0;
        if (s.direction)
            NextSweepUp.store(SetupSweep(NextSweepUp.load()));
        else
            SetupSweep(true);
    } else {
        SweepPosition += BufferSamples;
    }
}

void FuncGen::FillSquareAliased(int channel, const Snapshot& s)
{
    // The square restarts at phase 0 whenever its frequency changes; the
    // restart point is kept per channel, so the other channel's shape stays
    // continuous.
    extended& remembered = channel == 0 ? aliasedFreqL_ : aliasedFreqR_;
    std::int64_t& start = channel == 0 ? aliasedStartL_ : aliasedStartR_;
    const extended f = s.freq[channel];
    if (!aliasedKnown_[channel] || f != remembered) {
        remembered = f;
        start = SamplePosition;
        aliasedKnown_[channel] = true;
    }
    const extended phase = channel == 0 ? 0 : s.phaseRadians;
    const extended w = TwoPi * SamplePeriod * f;
    const extended A = s.amplitude[channel];
    const std::int64_t p = SamplePosition;
    for (std::int64_t n = p; n < p + BufferSamples; ++n) {
        const extended periods = (w * static_cast<extended>(n - start) + phase) / TwoPi;
        WriteSample(channel, n - p, TruncSat<std::int32_t>(WaveSynth::AliasedSquare(periods) * A));
    }
    SamplePosition = p + BufferSamples;
}

void FuncGen::FillCaptured(int channel)
{
    const std::vector<std::int32_t>& from = channel == 0 ? capturedL_ : capturedR_;
    for (std::int64_t i = 0; i < BufferSamples && i < static_cast<std::int64_t>(from.size()); ++i)
        WriteSample(channel, i, from[static_cast<std::size_t>(i)]);
    SamplePosition += BufferSamples;
}

void FuncGen::FillWhiteNoise(int channel)
{
    // Already in sample steps: no channel amplitude applies.
    NoiseSamples(noise_.data(), BufferSamples);
    for (std::int64_t i = 0; i < BufferSamples; ++i)
        WriteSample(channel, i, noise_[static_cast<std::size_t>(i)]);
    SamplePosition += BufferSamples;
}

void FuncGen::FillPinkNoise(int channel)
{
    PinkNumber* pink = channel == 0 ? PinkL.get() : PinkR.get();
    if (pink == nullptr) {
        // Built only when the thread started on pink noise; a channel
        // switched to it later gets its source now.
        auto& slot = channel == 0 ? PinkL : PinkR;
        slot = std::make_unique<PinkNumber>(channel == 0 ? AmplitudeL.load() : AmplitudeR.load());
        pink = slot.get();
    }
    pink->PeakAmplitude.store(channel == 0 ? AmplitudeL.load() : AmplitudeR.load(), std::memory_order_relaxed);
    for (std::int64_t i = 0; i < BufferSamples; ++i)
        WriteSample(channel, i, pink->Next());
    SamplePosition += BufferSamples;
}

void FuncGen::FillCustom(int channel, const Snapshot& s)
{
    WaveSynth& synth = SharedSynthesis();
    const extended phi = channel == 0 ? 0 : s.phaseRadians;
    const extended offset = customOffset_[channel].load(std::memory_order_relaxed);
    const extended fraction = levelFraction_[channel].load(std::memory_order_relaxed);
    const std::shared_ptr<const PlayingFunction> rows = PlayingCustomFunction();
    const std::int64_t p = SamplePosition;
    if (rows == nullptr) {
        FillConstant(channel, 0);
        return;
    }
    for (std::int64_t n = p; n < p + BufferSamples;) {
        // The harmonic sum counts samples in 32 bits: it wraps after about
        // half a day at 48000 Hz, as the shapes' phases do.
        const auto index = static_cast<std::int32_t>(n & 0x7FFFFFFF);
        const auto wanted = static_cast<int>(std::min<std::int64_t>(p + BufferSamples - n, std::int64_t{0x80000000} - index));
        const extended* values = nullptr;
        const int got = synth.CustomRunOf(rows->data(), index, wanted, phi, offset, &values);
        for (int k = 0; k < got; ++k)
            WriteSample(channel, n - p + k, TruncSatInt32(values[k] * fraction));
        n += got;
    }
    SamplePosition = p + BufferSamples;
}

std::int64_t FuncGen::PulseTrainEnd()
{
    const WaveSynth& synth = SharedSynthesis();
    switch (DatiGeneratore.TypeOfRepetition) {
    case 0:
        return std::max<std::int64_t>(0, TruncSat<std::int64_t>(synth.PulsePeriodSamples));
    case 2:
        return std::max<std::int64_t>(0, TruncSat<std::int64_t>(synth.PulseTrainSamples));
    default:
        return -1;
    }
}

void FuncGen::FillPulse(int channel, const Snapshot& s)
{
    const WaveSynth& synth = SharedSynthesis();
    const extended W = synth.PulseWidthSamples;
    const extended P = synth.PulsePeriodSamples;
    const std::int64_t p = SamplePosition;
    const std::int64_t end = PulseTrainEnd();
    if (end >= 0 && end <= p) {
        // Nothing of the train is left (its timing was shortened while it
        // played): this buffer is silence and the last one.
        trainEnded_ = true;
        FillConstant(channel, 0);
        SamplePosition = p;
        return;
    }
    // A limited train stops at its whole-sample end; the buffer that holds
    // the end is the last one filled.
    std::int64_t m = BufferSamples;
    if (end >= 0 && p + m >= end) {
        m = end - p;
        trainEnded_ = true;
    }
    const std::int32_t A = s.amplitude[channel];
    for (std::int64_t i = p; i < p + m; ++i) {
        extended h = static_cast<extended>(i);
        if (P > 0 && h > P)
            h -= std::trunc(h / P) * P;
        WriteSample(channel, i - p, h >= 0 && h <= W ? A : 0);
    }
    // Frames after the train's end are silence, not an old buffer's content.
    for (std::int64_t i = m; i < BufferSamples; ++i)
        WriteSample(channel, i, 0);
    SamplePosition = p + m;
}
