#pragma once
// The impedance meter's test tone: a worker thread that plays a stereo pair
// of sines, each channel with its own frequency and amplitude, through a
// ring of output buffers, refilling each buffer as soon as the device has
// played it.
//
// A frequency change is click-free: the next buffer fades the old tone out
// over its first half and the new one in over the second. A fade-out to
// silence (FadeOut, and the last buffer however the thread ends) fades the
// tone over a whole buffer; when the thread is terminated, the buffers
// already queued play out before that fade, and the device is reset only
// after it has played. The GUI thread's setters and the thread's
// buffer fills meet in one snapshot per buffer, taken under a short lock.
//
// The thread sleeps on the device's completion event with a time-out (never
// spins); its message boxes go through the dialog service.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vcl/SysTypes.h"
#include "vcl/Thread.h"
#include "win/MMSystem.h"

class SinGen : public TThread {
public:
    // Opens output device `outputDevice` (0 the default device, n device
    // n - 1) for `bits` (8, 16, 24 in 32-bit containers, 32) at
    // `sampleRate`, with `bufferCount` buffers of `framesPerBuffer` frames.
    // A failure shows its box and leaves the thread failed: it then ends at
    // once when resumed. Created suspended; nothing plays before Resume.
    SinGen(std::int32_t bits, std::int32_t sampleRate, std::int32_t bufferCount, std::int32_t framesPerBuffer,
           std::int32_t outputDevice, extended leftFrequency, extended rightFrequency, std::int32_t leftAmplitude,
           std::int32_t rightAmplitude);
    ~SinGen() override;

    // A faded change to frequency f (Hz) with the next buffer. Two changes
    // before that buffer fade from the frequency before the first to the
    // last one.
    void SetLeftFrequency(extended f);
    void SetRightFrequency(extended f);
    // Peak amplitudes in sample units of the output format; taken by the
    // next buffer without a ramp. Values beyond the format's range saturate.
    void SetAmplitudes(std::int32_t left, std::int32_t right);
    // Fades both channels to silence over the next buffer; they stay silent
    // (and the device open) until the next amplitudes and frequencies.
    void FadeOut();

    // Fills the buffer at CurrentIndex and advances SampleIndex by the
    // frames per buffer.
    void FillBuffer();
    // Queues the buffer at CurrentIndex when the device has given it back
    // and moves CurrentIndex on; false when preparing or writing failed (a
    // box said which).
    bool WriteNextBuffer();

    // Fills and queues the whole ring (what the thread does first when no
    // one did it before); false, with a box, when the device refused a
    // buffer. On the owner's thread before the first Resume, or by Execute.
    bool Prime();

    bool Failed() const { return failed_; }
    std::int32_t BufferBytes() const { return bufferBytes_; }
    std::int32_t FramesPerBuffer() const { return frames_; }
    std::int32_t BufferCount() const { return count_; }
    const BYTE* BufferData(std::int32_t i) const { return data_.get() + std::size_t(i) * std::size_t(bufferBytes_); }
    // Buffers filled since the start, and handed to the device (for tests
    // that wait for the thread).
    std::int64_t BuffersFilled() const;
    std::int64_t BuffersQueued() const { return queued_.load(std::memory_order_acquire); }

    std::int32_t CurrentIndex = 0;
    std::int64_t SampleIndex = 0;

    // The box text of an open failure's result code.
    static std::string OpenErrorText(MMRESULT code);

    // Test hook: while the tone ends, the device counts as standing still
    // only after this long with no buffer back (0: twice a buffer's time). A
    // test whose own thread moves the device's clock, which a loaded machine
    // can hold up, sets a generous guard.
    static void SetStillDevicePatienceForTest(std::chrono::milliseconds patience);

protected:
    void Execute() override;

private:
    struct Channel {
        extended Amplitude = 0;
        extended Frequency = 0;
        extended PreviousFrequency = 0;
        bool ChangePending = true;
        // A fade to silence over the next buffer, of the tone that played
        // when it was asked for; silent afterwards unless a new amplitude
        // came meanwhile (that tone then fades in with the buffer after).
        bool FinalFade = false;
        extended FadeAmplitude = 0;
        extended FadeFrequency = 0;
        bool SilentAfterFade = false;
    };
    void SetFrequency(int channel, extended f);
    void FillChannel(int channel, const Channel& c);
    void Store(std::int64_t frame, int channel, std::int64_t sample);
    void Release();
    void ShowError(const std::string& text) const;
    static bool Playing(const WAVEHDR& h);
    // Waits until the device has played h; false when it stood still.
    bool WaitWhilePlaying(const WAVEHDR& h);
    // However the thread ends: what is queued plays out, then a buffer that
    // fades the tone to silence, before the device is reset.
    void EndWithFade();

    mutable std::mutex lock_;
    Channel channels_[2];
    std::int64_t filled_ = 0;
    std::atomic<std::int64_t> queued_{0};

    HWAVEOUT out_ = nullptr;
    HANDLE done_ = nullptr;
    WAVEFORMATEX format_{};
    std::vector<WAVEHDR> headers_;
    std::unique_ptr<BYTE[]> data_;
    std::int32_t bufferBytes_ = 0;
    std::int32_t frames_ = 0;
    std::int32_t count_ = 0;
    std::int32_t rate_ = 0;
    extended inverseRate_ = 0;
    std::uint16_t bits_ = 16;
    DWORD waitMs_ = 10;
    bool failed_ = false;
    bool primed_ = false;
    bool lastFilledSilent_ = false;  // the last buffer filled holds only silence
};
