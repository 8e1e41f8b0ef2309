#include "generator/LoopPlayback.h"

#include "generator/DeviceStall.h"
#include "generator/GenData.h"
#include "generator/HarmonicBlock.h"
#include "generator/Noise.h"
#include "generator/SampleWriters.h"
#include "generator/Wavesynthesis.h"
#include "vcl/Math.h"
#include "win/Dialogs.h"
#include "win/MemoryBudget.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <new>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr extended Pi = 3.141592653589793238462643383279502884L;
constexpr extended TwoPi = 2 * Pi;
constexpr int PinkNoiseFrames = 44100;
// Code 8 and unknown codes: a few frames of the depth's silence.
constexpr int SilentFrames = 5;
// Frames of a sweep between two exact positions.
constexpr std::int64_t SweepRun = 256;

// A loop buffer of a long sweep is tens of megabytes written once: touching
// it page by page costs more than computing it. Large pages cut the faults
// by a factor of 512 where the system offers them; elsewhere nothing
// changes.
void AdviseLargePages(BYTE* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t LargePage = std::size_t{2} << 20;
    if (bytes < 2 * LargePage)
        return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

WaveSynth& LoopSynthesis()
{
    if (Synthesis == nullptr) {
        static WaveSynth own;
        return own;
    }
    return *Synthesis;
}

// The frames a request writes.
std::int64_t FrameCount(const LoopRequest& r, const WaveSynth& synth)
{
    const TGENDATA& d = DatiGeneratore;
    switch (r.Code) {
    case WaveSine: case WaveSquare: case WaveWhiteNoise: case WaveCustom: case WaveTriangle:
    case WaveSquareAliased: case WaveDcPositive: case WaveDcNegative: case LoopTwoSines: case LoopDcAndSine:
        return r.N;
    case LoopTextWave:
        return r.TextLeft != nullptr && r.TextRight != nullptr ? r.N : 0;
    case WaveSweep: {
        const std::int64_t m = TruncSat<std::int64_t>(static_cast<extended>(d.FreqCampGen) * d.TimeToSweep);
        return d.Direction ? 2 * m : m;
    }
    case WavePinkNoise:
        return PinkNoiseFrames;
    case WavePulse:
        if (d.TypeOfRepetition == 0 || d.TypeOfRepetition == 1)
            return TruncSat<std::int64_t>(synth.PulsePeriodSamples);
        if (d.TypeOfRepetition == 2)
            return TruncSat<std::int64_t>(synth.PulseTrainSamples);
        return r.N;
    default:
        return SilentFrames;
    }
}

}  // namespace

WAVEFORMATEX LoopFormatFor(unsigned rate, int bitDepth)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 2;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = static_cast<WORD>(bitDepth == 24 ? 32 : bitDepth);
    f.nBlockAlign = static_cast<WORD>(2 * f.wBitsPerSample / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    f.cbSize = 0;
    return f;
}

std::unique_ptr<LoopBuffer> SynthesiseLoopBuffer(const LoopRequest& r, std::string* error)
{
    const TGENDATA& d = DatiGeneratore;
    WaveSynth& synth = LoopSynthesis();
    synth.UpdateRateConstants();
    if (r.Code == WavePulse)
        synth.UpdatePulseTiming();
    const std::int64_t frames = FrameCount(r, synth);
    if (frames <= 0) {
        *error = "Nothing to play with these settings.";
        return nullptr;
    }
    const int bits = r.BitDepth == 8 || r.BitDepth == 16 || r.BitDepth == 24 || r.BitDepth == 32 ? r.BitDepth : 16;
    const int frameBytes = generator_samples::FrameBytes(bits);
    auto buffer = std::make_unique<LoopBuffer>();
    try {
        if (frames > std::int64_t{0x7FFFFFFF} / frameBytes)
            throw std::bad_alloc();
        buffer->Data.reset(memory_budget::NewArray<BYTE>(static_cast<std::size_t>(frames * frameBytes)));
        AdviseLargePages(buffer->Data.get(), static_cast<std::size_t>(frames * frameBytes));
    } catch (const std::bad_alloc&) {
        *error = "Problems allocating memory. Try to close other programs (close and start KL again).";
        return nullptr;
    }
    buffer->Frames = frames;
    buffer->Bytes = static_cast<DWORD>(frames * frameBytes);
    buffer->BitDepth = bits;
    BYTE* out = buffer->Data.get();
    auto put = [&](std::int64_t i, extended left, extended right) {
        generator_samples::Write(out, bits, i, 0, TruncSat<std::int32_t>(left));
        generator_samples::Write(out, bits, i, 1, TruncSat<std::int32_t>(right));
    };

    const extended T = synth.SamplePeriod;
    const extended w = TwoPi * T * r.F;
    const extended phi = static_cast<extended>(d.Phase) * TwoPi / 360;
    // Sines are taken from their position in periods (T x F per frame).
    const extended cycles = T * r.F;
    const extended phiPeriods = static_cast<extended>(d.Phase) / 360;
    switch (r.Code) {
    case WaveSine:
        for (std::int64_t i = 0; i < frames; ++i)
            put(i, r.AL * WaveSynth::SinePeriods(cycles * i), r.AR * WaveSynth::SinePeriods(cycles * i + phiPeriods));
        break;
    case WaveSquare: {
        const int n = WaveSynth::SquareHarmonicCount(d.FreqCampGen, r.F);
        // Runs of the square from the chirp transform; a frame whose integer
        // the estimate leaves open is summed on its own.
        PeriodicShapeRun left, right;
        const int terms = std::min(n, synth.HarmonicLimit);
        left.SetSquare(terms, cycles, 0);
        right.SetSquare(terms, cycles, phi / TwoPi);
        for (std::int64_t i = 0; i < frames; ++i) {
            bool decided = false;
            std::int32_t v = left.Truncated(i, r.AL, &decided);
            generator_samples::Write(out, bits, i, 0, decided ? v : synth.TruncatedOddHarmonic(n, w * i, r.AL));
            v = right.Truncated(i, r.AR, &decided);
            generator_samples::Write(out, bits, i, 1, decided ? v : synth.TruncatedOddHarmonic(n, w * i + phi, r.AR));
        }
        break;
    }
    case WaveSweep: {
        const std::int64_t m = d.Direction ? frames / 2 : frames;
        for (int pass = 0; pass < (d.Direction ? 2 : 1); ++pass) {
            const bool up = pass == 0;
            const extended start = TwoPi * (up ? d.FromFreq : d.ToFreq);
            const extended end = TwoPi * (up ? d.ToFreq : d.FromFreq);
            const extended seconds = d.TimeToSweep >= 1 ? d.TimeToSweep : 1;
            const extended rate = (end - start) / (seconds * 2);
            // theta(i) = (rate (iT)^2 + start iT) / 2 pi periods. Within a
            // run of frames the phasor turns by a step that itself turns by
            // a constant; each run starts again from the exact position, so
            // rounding never piles up over a long sweep.
            auto theta = [&](extended i) {
                const extended t = i * T;
                return (rate * t * t + start * t) / TwoPi;
            };
            const extended curve = rate * T * T / Pi;  // second difference of theta, periods
            // Within a run the turning is done in double precision: a few
            // units of its last place after a run, far below one step of the
            // deepest sample.
            const std::complex<extended> rightTurn = UnitPhasor(phiPeriods);
            const double pc = static_cast<double>(rightTurn.real()), ps = static_cast<double>(rightTurn.imag());
            const std::complex<extended> bendTurn = UnitPhasor(curve);
            const double bc = static_cast<double>(bendTurn.real()), bs = static_cast<double>(bendTurn.imag());
            const auto al = static_cast<double>(r.AL), ar = static_cast<double>(r.AR);
            for (std::int64_t run = 0; run < m; run += SweepRun) {
                const std::complex<extended> z0 = UnitPhasor(theta(static_cast<extended>(run)));
                const std::complex<extended> s0 =
                    UnitPhasor(theta(static_cast<extended>(run + 1)) - theta(static_cast<extended>(run)));
                double zr = static_cast<double>(z0.real()), zi = static_cast<double>(z0.imag());
                double sr = static_cast<double>(s0.real()), si = static_cast<double>(s0.imag());
                const std::int64_t end = std::min<std::int64_t>(m, run + SweepRun);
                for (std::int64_t i = run; i < end; ++i) {
                    using generator_samples::TruncateDouble;
                    generator_samples::Write(out, bits, pass * m + i, 0, TruncateDouble(al * zi));
                    generator_samples::Write(out, bits, pass * m + i, 1, TruncateDouble(ar * (zi * pc + zr * ps)));
                    const double nr = zr * sr - zi * si;
                    zi = zi * sr + zr * si;
                    zr = nr;
                    const double nsr = sr * bc - si * bs;
                    si = si * bc + sr * bs;
                    sr = nsr;
                }
            }
        }
        break;
    }
    case WaveWhiteNoise: {
        // Drawn a run at a time, as the streaming thread draws a buffer.
        std::int32_t run[1024];
        for (std::int64_t i = 0; i < frames; i += 1024) {
            const std::int64_t count = std::min<std::int64_t>(1024, frames - i);
            NoiseSamples(run, count);
            for (std::int64_t k = 0; k < count; ++k)
                put(i + k, run[k], run[k]);
        }
        break;
    }
    case WavePinkNoise: {
        ReseedRandomFromClock();
        PinkNumber pink(TruncSat<std::int32_t>(r.AL));
        for (std::int64_t i = 0; i < frames; ++i) {
            const extended p = pink.Next();
            put(i, p, p);
        }
        break;
    }
    case WaveCustom:
        for (std::int64_t i = 0; i < frames; ++i) {
            const auto n = static_cast<std::int32_t>(i);
            put(i, r.AL / r.LevelMaximumL * synth.CustomSample(n, 0, r.CustomOffset),
                r.AR / r.LevelMaximumR * synth.CustomSample(n, phi, r.CustomOffset));
        }
        break;
    case WavePulse: {
        const extended W = synth.PulseWidthSamples;
        const extended P = synth.PulsePeriodSamples;
        for (std::int64_t i = 0; i < frames; ++i) {
            extended t = i;
            if (P > 0 && t > P)
                t -= std::trunc(i / P) * P;
            const extended q = t >= 0 && t <= W ? r.AL : 0;
            put(i, q, q);
        }
        break;
    }
    case WaveTriangle:
        for (std::int64_t i = 0; i < frames; ++i) {
            generator_samples::Write(out, bits, i, 0,
                                     synth.TruncatedDutyWave(synth.LeftCoefficients, i, r.F, d.BreakPointTriangleL, 0, r.AL));
            generator_samples::Write(out, bits, i, 1,
                                     synth.TruncatedDutyWave(synth.LeftCoefficients, i, r.F, d.BreakPointTriangleL,
                                                             phiPeriods, r.AR));
        }
        break;
    case WaveSquareAliased:
        for (std::int64_t i = 0; i < frames; ++i) {
            const extended s = r.AL * WaveSynth::AliasedSquare(w * i / TwoPi);
            put(i, s, s);
        }
        break;
    case WaveDcPositive:
        for (std::int64_t i = 0; i < frames; ++i)
            put(i, r.AL, r.AL);
        break;
    case WaveDcNegative:
        for (std::int64_t i = 0; i < frames; ++i)
            put(i, -r.AL, -r.AL);
        break;
    case LoopTwoSines: {
        const extended cycles2 = T * r.F2;
        for (std::int64_t i = 0; i < frames; ++i)
            put(i, r.AL * WaveSynth::SinePeriods(cycles2 * i), r.AR * WaveSynth::SinePeriods(cycles * i));
        break;
    }
    case LoopDcAndSine:
        for (std::int64_t i = 0; i < frames; ++i)
            put(i, r.AL, r.AR * WaveSynth::SinePeriods(cycles * i));
        break;
    case LoopTextWave:
        for (std::int64_t i = 0; i < frames; ++i)
            put(i, r.AL * r.TextLeft[i], r.AR * r.TextRight[i]);
        break;
    default:
        for (std::int64_t i = 0; i < frames; ++i)
            put(i, 0, 0);
        break;
    }
    return buffer;
}

MMRESULT ShowWaveOutError(HWND owner, MMRESULT code)
{
    if (code == MMSYSERR_NOERROR)
        return code;
    char text[256] = {};
    waveOutGetErrorTextW(code, text, sizeof text);
    MessageBoxW(owner, text, "Wave Error", MB_OK);
    return code;
}

LoopBuffer* OpenLoop(HWND owner, std::int32_t outputDevice, const WAVEFORMATEX& format, const LoopRequest& request,
                     HWAVEOUT* handle)
{
    const UINT device = outputDevice <= 0 ? WAVE_MAPPER : static_cast<UINT>(outputDevice - 1);
    if (ShowWaveOutError(owner, waveOutOpen(nullptr, device, &format, 0, 0, WAVE_FORMAT_QUERY)))
        return nullptr;
    // The owner window hears the device's notices (its open notice).
    const DWORD callback = owner != nullptr ? CALLBACK_WINDOW : CALLBACK_NULL;
    HWAVEOUT opened = nullptr;
    if (ShowWaveOutError(owner, waveOutOpen(&opened, device, &format, reinterpret_cast<DWORD_PTR>(owner), 0,
                                            callback | WAVE_ALLOWSYNC)))
        return nullptr;
    // Every refusal from here on gives the device back: a refused request
    // leaves nothing open.
    std::string error;
    std::unique_ptr<LoopBuffer> buffer = SynthesiseLoopBuffer(request, &error);
    if (buffer == nullptr) {
        waveOutClose(opened);
        MessageBoxW(owner, error, "Wave Error", MB_OK);
        return nullptr;
    }
    WAVEHDR& h = buffer->Header;
    h.lpData = reinterpret_cast<LPSTR>(buffer->Data.get());
    h.dwBufferLength = buffer->Bytes;
    h.dwLoops = 0xFFFFFFFFu;
    h.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    MMRESULT r = waveOutPrepareHeader(opened, &h, sizeof(WAVEHDR));
    if (r == MMSYSERR_NOERROR) {
        r = waveOutWrite(opened, &h, sizeof(WAVEHDR));
        if (r != MMSYSERR_NOERROR)
            waveOutUnprepareHeader(opened, &h, sizeof(WAVEHDR));
    }
    if (r != MMSYSERR_NOERROR) {
        waveOutReset(opened);
        waveOutClose(opened);
        ShowWaveOutError(owner, r);
        return nullptr;
    }
    buffer->Rate = format.nSamplesPerSec;
    *handle = opened;
    return buffer.release();
}

std::int64_t LoopStopLeadFrames(unsigned rate) { return std::max<std::int64_t>(1, rate / 20); }

std::int64_t LoopFadeFrames(unsigned rate) { return std::max<std::int64_t>(1, rate / 50); }

namespace {

// The header that ends a loop: the loop's waveform from the frame where the
// loop ends, fading to 0.
struct LoopTail {
    WAVEHDR Header{};
    std::unique_ptr<BYTE[]> Data;
};

// Queues the tail behind the loop and ends the loop where the tail goes on
// from, a lead ahead of the device, then waits until the tail has played.
// The frame is chosen before the tail is queued and the loop told to end
// there after it, so the tail is always in place when the loop reaches that
// frame: were the lead missed, the loop would end there on its next pass,
// still clean. Leaves the tail prepared (or queued, when the device stopped
// taking frames) for the caller's reset.
void EndLoopWithFade(HWAVEOUT handle, const LoopBuffer& loop, LoopTail* tail)
{
    const WAVEHDR& h = loop.Header;
    if (!(h.dwFlags & WHDR_PREPARED) || WaveHeaderIsDone(h) || loop.Frames <= 0 || loop.Data == nullptr)
        return;
    WAVEPOSITION at{};
    if (waveOutGetPlayPosition(handle, &at) != MMSYSERR_NOERROR)
        return;
    const std::int64_t L = loop.Frames;
    const std::int64_t F = LoopFadeFrames(loop.Rate);
    const std::int64_t end = (at.loopFrame + LoopStopLeadFrames(loop.Rate)) % L;
    const int bits = loop.BitDepth;
    const std::int64_t frameBytes = generator_samples::FrameBytes(bits);
    try {
        tail->Data = std::make_unique<BYTE[]>(static_cast<std::size_t>(F * frameBytes));
    } catch (const std::bad_alloc&) {
        return;
    }
    // Frame k keeps (F - 1 - k) / F of the loop's frame: a fall of an F-th
    // of the level per frame, and the last frame is 0.
    const BYTE* source = loop.Data.get();
    BYTE* out = tail->Data.get();
    for (std::int64_t k = 0; k < F; ++k) {
        const std::int64_t i = (end + k) % L;
        for (int channel = 0; channel < 2; ++channel) {
            const std::int64_t v = generator_samples::Read(source, bits, i, channel);
            generator_samples::Write(out, bits, k, channel, static_cast<std::int32_t>(v * (F - 1 - k) / F));
        }
    }
    WAVEHDR& t = tail->Header;
    t.lpData = reinterpret_cast<LPSTR>(out);
    t.dwBufferLength = static_cast<DWORD>(F * frameBytes);
    if (waveOutPrepareHeader(handle, &t, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
        return;
    if (waveOutWrite(handle, &t, sizeof(WAVEHDR)) != MMSYSERR_NOERROR ||
        waveOutBreakLoopAt(handle, static_cast<DWORD>(end)) != MMSYSERR_NOERROR)
        return;
    // Bounded by the device's progress: it plays the lead and the fade, and
    // one that takes no frame for the fade's time and a margin has stopped.
    using Clock = std::chrono::steady_clock;
    const auto quiet = std::chrono::milliseconds(1000 * F / std::max(1u, loop.Rate)) + generator::StalledDeviceMargin();
    std::uint64_t taken = at.framesTaken;
    auto lastProgress = Clock::now();
    while (!WaveHeaderIsDone(t)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        WAVEPOSITION now{};
        if (waveOutGetPlayPosition(handle, &now) != MMSYSERR_NOERROR)
            return;
        if (now.framesTaken != taken) {
            taken = now.framesTaken;
            lastProgress = Clock::now();
        } else if (Clock::now() - lastProgress > quiet) {
            return;
        }
    }
}

}  // namespace

bool StopLoopDevice(HWAVEOUT handle, LoopBuffer* buffer)
{
    bool stopped = false;
    LoopTail tail;
    if (handle != nullptr && buffer != nullptr)
        EndLoopWithFade(handle, *buffer, &tail);
    if (handle != nullptr && waveOutReset(handle) == MMSYSERR_NOERROR) {
        // The reset gave the headers back; they must not stay prepared
        // while their buffers are freed.
        if (buffer != nullptr && (buffer->Header.dwFlags & WHDR_PREPARED))
            waveOutUnprepareHeader(handle, &buffer->Header, sizeof(WAVEHDR));
        if (tail.Header.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(handle, &tail.Header, sizeof(WAVEHDR));
        stopped = waveOutClose(handle) == MMSYSERR_NOERROR;
    }
    delete buffer;
    return stopped;
}
