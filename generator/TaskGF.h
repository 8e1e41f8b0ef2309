#pragma once
// The generator's streaming output thread: it keeps a ring of output buffers
// queued on the wave-output device and refills each one, with two channels
// of synthesised samples, as soon as the device has played it.
//
// The thread sleeps on the device's event (a finished buffer sets it) with a
// short time-out, never spins; RequestStop wakes it at once. Every end of the
// stream plays what is queued, then one buffer that fades to zero, and only
// then resets and closes the device and frees the ring.
#include "generator/Noise.h"
#include "generator/PassThrough.h"
#include "generator/Wavesynthesis.h"
#include "vcl/SysTypes.h"
#include "vcl/Thread.h"
#include "win/MMSystem.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The custom function's scaling: each channel's level as a fraction of the
// level bars' maximum, and its frequency offset (the channel's frequency
// minus the first harmonic's).
struct CustomScaling {
    double FractionL = 1, FractionR = 1;
    double OffsetL = 0, OffsetR = 0;
};

// Durations of one kind of step of the streaming loop, in microseconds:
// the worst, their sum and their count (a debug counter, cheap enough to
// stay in: two clock reads per buffer).
struct StepTimes {
    std::atomic<std::int64_t> WorstUs{0}, TotalUs{0}, Count{0};
    void Add(std::int64_t us);
    double MeanUs() const;
};

class FuncGen : public TThread {
public:
    // Opens the device (0 = the default device, n = device n - 1), fills the
    // whole ring and queues it; the device starts playing at once while the
    // thread stays suspended. A failure shows its box and sets OpenFailed;
    // Execute then returns at once with ExecuteDone set.
    FuncGen(bool createSuspended, std::int32_t levelL, std::int32_t levelR, std::int32_t outputDevice,
            CustomScaling scaling = {});
    ~FuncGen() override;

    // Terminates and wakes the thread from its wait.
    void RequestStop();

    // Peak amplitudes in sample steps; taken by the next sample computed.
    void SetLevels(std::int32_t levelL, std::int32_t levelR);

    // Text of a device error code for the codes the generator knows; leaves
    // text untouched for any other code.
    static void ErrorText(MMRESULT code, std::string& text);

    bool IsCurrentBufferDone() const;
    // Queues the buffer CurrentBuffer, just filled, and advances the ring;
    // false when preparing or writing failed (the buffer then comes round
    // again as played, to be refilled).
    bool QueueFilledBuffer();
    void CountLoop() { LoopCounter.fetch_add(1, std::memory_order_relaxed); }
    void ResetLoopCounter() { LoopCounter.store(0, std::memory_order_relaxed); }

    // The code a channel plays: its wave code, or silence while its
    // "Enable" box is clear.
    static std::int32_t PlayedCode(int channel);

    // Synthesis of the buffer CurrentBuffer for the two wave codes.
    void FillBuffer(std::int32_t codeL, std::int32_t codeR);
    // Prepares the next sweep; returns the opposite direction. Only before
    // the thread runs; while it runs, RequestSweepRestart.
    bool SetupSweep(bool up);
    // The next buffer starts a new upward sweep (a wave list changed).
    void RequestSweepRestart() { sweepRestart_.store(true, std::memory_order_release); }

    // Taken by the next buffer.
    void SetCustomScaling(const CustomScaling& scaling);

    static std::int32_t RampDown(std::int64_t k, std::int32_t amplitude, double step);
    static std::int32_t RampUp(std::int64_t k, double step);

    // The captured input a pass-through channel plays, one buffer after it
    // was appended.
    const std::shared_ptr<PassThroughRing>& PassThroughInput() const { return passThrough_; }

    // Bytes of buffer i (for tests and the pass-through copy).
    BYTE* BufferData(int i) { return SampleData.get() + static_cast<std::size_t>(i) * BufferBytes; }

    // ---- state read by the window and by tests
    std::atomic<std::int32_t> LoopCounter{0};
    std::atomic<bool> ExecuteDone{false};
    // Buffers handed to the device since the start (the constructor's ring
    // included): lets a test wait for the thread without sleeping.
    std::atomic<std::int64_t> BuffersQueued{0};
    // Buffers the thread has refilled after the device played them.
    std::atomic<std::int64_t> BuffersRefilled{0};
    // What the device lost of the output so far (waveOutGetLoss), read by
    // the thread after every buffer it hands back and when it ends: frames
    // of silence in gaps, and underflows the device reported without a size.
    std::atomic<std::uint64_t> LostFrames{0};
    std::atomic<std::uint32_t> DeviceUnderflows{0};
    // How late the thread took each buffer the device had handed back (the
    // device's time stamp, WAVEHDR::reserved, to the thread's look), and how
    // long refilling and queueing it took.
    StepTimes WakeLate, Refill;
    // A pulse train of limited length has been synthesised to its end: no
    // buffer is filled after the one that holds its end, and the thread ends
    // once the device has played every queued buffer.
    bool TrainEnded() const { return trainEnded_; }
    bool OpenFailed = false;
    HWAVEOUT WaveOut = nullptr;
    WAVEFORMATEX Format{};

    std::int32_t CurrentBuffer = 0;
    std::int32_t BufferBytes = 0;
    std::int32_t BufferSamples = 0;
    // The ring the buffer-count list shows: that many buffers stay queued
    // ahead of the one being refilled, whatever the moment. The thread owns
    // one slot more, the buffer the device has just handed back: with no
    // more slots than the ring, a buffer coming back left only the ring but
    // one buffer queued, and a stall that began then ran dry one buffer
    // early.
    std::int32_t NumBuffers = 0;
    std::int32_t Slots = 0;
    std::uint32_t SampleRate = 0;
    std::uint16_t BitsPerSample = 0;
    std::uint16_t Channels = 2;
    extended SamplePeriod = 0;
    // Running index of the first frame of the buffer being filled; 64-bit so
    // that the shapes stay continuous however long the generator plays.
    std::int64_t SamplePosition = 0;
    std::int64_t SavedSamplePosition = 0;
    std::int64_t SweepPosition = 0;
    std::int64_t SweepLength = 0;
    double SweepRate = 0;
    extended SweepStart = 0, SweepEnd = 0, SweepSamplePeriod = 0;
    std::atomic<bool> NextSweepUp{false};
    bool BothChannelsSweep = false;
    bool FirstBufferL = false, FirstBufferR = false;
    std::unique_ptr<PinkNumber> PinkL, PinkR;

protected:
    void Execute() override;
    // The device calls of the streaming loop; a test overrides them to
    // inject failures.
    virtual MMRESULT DevicePrepare(WAVEHDR* header);
    virtual MMRESULT DeviceWrite(WAVEHDR* header);

private:
    // One buffer's view of the shared settings, read once when it starts.
    struct Snapshot;
    void FillChannel(int channel, std::int32_t code, const Snapshot& s);
    void FillPeriodic(int channel, std::int32_t code, const Snapshot& s);
    void FillSweep(int channel, const Snapshot& s);
    void FillSquareAliased(int channel, const Snapshot& s);
    void FillConstant(int channel, std::int32_t value);
    void FillWhiteNoise(int channel);
    void FillPinkNoise(int channel);
    void FillCustom(int channel, const Snapshot& s);
    void FillPulse(int channel, const Snapshot& s);
    // The captured frames taken for this buffer, saturated at the depth.
    void FillCaptured(int channel);
    // The whole-sample end of a limited pulse train, or -1 when it plays
    // without end.
    static std::int64_t PulseTrainEnd();
    void WriteSample(int channel, std::int64_t frame, std::int32_t value);
    bool QueueHeader(int index, bool streaming);
    // Waits until the device has played every queued buffer, or has
    // stopped playing.
    void DrainQueuedBuffers();
    // Waits for done() while the device keeps handing buffers back; false
    // when it stopped doing so first.
    bool WaitWhileDevicePlays(const std::function<bool()>& done);
    int BuffersBack() const;
    // Once the device hands the current buffer back: refills it with what
    // follows the last queued buffer, faded to zero over its length, and
    // queues it.
    void QueueFadeOut();
    void FadeOutBuffer(int index);
    bool AllBuffersDone() const;
    void ReadLoss();
    void ReleaseDevice();

    std::unique_ptr<BYTE[]> SampleData;
    std::vector<WAVEHDR> WaveHeaders;
    HANDLE DoneEvent = nullptr;
    DWORD WaitMilliseconds = 1;
    std::int64_t BufferMilliseconds = 1;
    std::atomic<std::int32_t> AmplitudeL{0}, AmplitudeR{0};
    std::atomic<bool> sweepRestart_{false};
    bool trainEnded_ = false;
    std::shared_ptr<PassThroughRing> passThrough_;
    // Each channel's square or triangle over the buffer's run of samples.
    PeriodicShapeRun shapeRun_[2];
    DutyCoefficientTable dutyTable_[2];
    std::vector<std::int32_t> capturedL_, capturedR_;
    std::vector<std::int32_t> noise_;  // one channel's white noise
    std::atomic<double> levelFraction_[2] = {1.0, 1.0};
    std::atomic<double> customOffset_[2] = {0.0, 0.0};
    // Where each channel's aliased square restarted its phase, and at what
    // frequency.
    bool aliasedKnown_[2] = {false, false};
    extended aliasedFreqL_ = 0, aliasedFreqR_ = 0;
    std::int64_t aliasedStartL_ = 0, aliasedStartR_ = 0;
};

// Shows an error box of the streaming output (caption "Korvelle", error icon,
// system-modal); callable from any thread.
void ShowGeneratorError(const std::string& text);
