#pragma once
// The wave-input recorder: base class of every sample source of the capture
// chain. It owns one wave-input device, a data area cut into ten buffers with
// one header each, and the two per-channel delay lines of the stereo readers.
// It opens the device on the capture thread's event, queues the buffers,
// starts and stops recording, and hands a finished buffer to the decoders
// through a SampleCursor.
//
// Decoding is the job of eight virtual accessors, in a fixed order (slots 0 to
// 7 below). The device readers (RecorderMono.h, RecorderStereo.h) decode the
// bytes of a buffer; the simulated readers synthesise samples and ignore the
// buffer, so every accessor is virtual and the base makes no assumption about
// where a sample comes from.
//
// Threads: construction, Open, Stop, Reset and destruction run on the GUI
// thread; Unprepare, AttachCursor, the header fields and the accessors belong
// to the capture thread. The GUI thread stops the capture thread before it
// stops or destroys the recorder, so the two never use it at the same time.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/Global_var.h"
#include "vcl/SysTypes.h"
#include "win/MMSystem.h"

class PinkNumber;

// The settings window's "Extns" choice: capture above 16 bits in the
// extensible wave format. Written by the settings window (and the
// configuration reader); read when a recorder opens its device.
void SetExtensibleCapture(bool extensible);
bool ExtensibleCapture();

// The wave-input device of a recorder.
class WaveInDevice {
public:
    // Result of the last open: 0 while open; NotOpen after construction and
    // after a successful close; an error code after a refused open.
    static constexpr MMRESULT NotOpen = 2;

    HWAVEIN Handle = nullptr;
    MMRESULT Result = NotOpen;

    WaveInDevice() = default;
    WaveInDevice(const WaveInDevice&) = delete;
    WaveInDevice& operator=(const WaveInDevice&) = delete;
    // Resets and closes the device when it is still open.
    ~WaveInDevice();

    // The system's text for Result, cut to `capacity` characters (with the
    // terminating NUL).
    void ErrorText(char* buffer, UINT capacity) const;
};

// One channel's delay line: a sample passed in comes out `delay` passes
// later; the first passes after construction give 0. Kept as a ring of the
// last `Length` inputs, so a pass costs the same whatever the delay.
class DelayLine {
public:
    explicit DelayLine(std::int32_t length);

    // Stores x and returns the sample passed `delay` calls earlier. A delay
    // outside 0 .. Length - 1 is taken as the nearest end of that range.
    std::int32_t Pass(std::int32_t x, std::int32_t delay) noexcept
    {
        if (Length <= 1)
            return x;
        if (delay < 0)
            delay = 0;
        else if (delay >= Length)
            delay = Length - 1;
        Samples[Position] = x;
        std::int32_t from = Position - delay;
        if (from < 0)
            from += Length;
        if (++Position == Length)
            Position = 0;
        return Samples[from];
    }

    // Back to the state of a new line: all zeros.
    void Clear() noexcept;

    const std::int32_t Length;  // entries; a delay of d uses d + 1 of them

private:
    std::unique_ptr<std::int32_t[]> Samples;
    std::int32_t Position = 0;  // where the next sample goes
};

// The system's text for a wave-input result, naming the device when its
// sound server is not answering.
String DeviceErrorMessage(MMRESULT code, UINT deviceId);

class Recorder {
public:
    static constexpr int HeaderCount = 10;

    // Throws std::invalid_argument for channels other than 1 or 2, bits other
    // than 8, 16, 24 or 32, or negative points; std::bad_alloc when the data
    // area is beyond the memory budget.
    Recorder(std::int32_t pointsPerBuffer, std::int32_t sampleRate, std::int32_t channels, std::int32_t bits,
             std::int32_t deviceNumber);
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    // Stops; closes the device if it was left open while simulated; then
    // releases the data area and the delay lines.
    virtual ~Recorder();

    // Stops and takes a new format without reallocating (the simulated
    // readers change depth after construction). The data area of a stereo
    // recorder is large enough for any depth at the same points; a format
    // that needs more than the area holds throws std::length_error.
    void Reset(std::int32_t pointsPerBuffer, std::int32_t sampleRate, std::int32_t channels, std::int32_t bits,
               std::int32_t deviceNumber);

    // Asks the device whether it takes the format, opens it with *event as
    // the completion event, queues the ten buffers and starts recording.
    // False, after a message box, when the format is refused, the open is
    // refused, or a buffer cannot be prepared or queued, or recording cannot
    // start; then no device is left open.
    bool Open(HANDLE* event);

    // Gives header `index` back from the device (no device call while
    // Simulated).
    void Unprepare(std::int32_t index);

    // Clears Running; unless Simulated, stops and closes an open device and
    // unprepares its headers.
    void Stop();

    // Points the cursor at the start of the current header's buffer.
    void AttachCursor(SampleCursor& cursor);

    // The wave format Open asks for (plain PCM, or the extensible form above
    // 16 bits when ExtensibleCapture() is on). Only the Format member matters
    // for the plain form.
    WAVEFORMATEXTENSIBLE WaveFormat() const;

    // The data of buffer i, 0 .. HeaderCount - 1.
    std::uint8_t* BufferData(int i) const { return DataArea.get() + static_cast<std::size_t>(i) * BufferBytes; }

    // Accessor slots, in this order. Every accessor takes the first byte of a
    // buffer and a sample index and returns a 32-bit sample.
    virtual void PrepareLeftChannel(std::int32_t frequency);                    // slot 0
    virtual void PrepareRightChannel(std::int32_t frequency);                   // slot 1
    virtual std::int32_t MonoSample(const std::uint8_t* buffer, std::int32_t i) = 0;   // slot 2
    virtual std::int32_t LeftSample(const std::uint8_t* buffer, std::int32_t i) = 0;   // slot 3
    virtual std::int32_t RightSample(const std::uint8_t* buffer, std::int32_t i) = 0;  // slot 4
    // Right minus left; the right sample is fetched first.
    virtual std::int32_t DiffRightLeft(const std::uint8_t* buffer, std::int32_t i);    // slot 5
    // Left minus right; the left sample is fetched first.
    virtual std::int32_t DiffLeftRight(const std::uint8_t* buffer, std::int32_t i);    // slot 6
    // Right times left; the right sample is fetched first.
    virtual std::int32_t ProductSample(const std::uint8_t* buffer, std::int32_t i);    // slot 7
    // The fetch order of slots 5 to 7 matters to the simulated readers, whose
    // accessors advance generator state. Sums, differences and products are
    // computed wide and saturate at the 32-bit limits instead of wrapping.

    // Whether the left and the right accessor share no state, so that two
    // threads may read the two channels of a buffer at once. The device
    // readers' accessors only decode (each channel through its own delay
    // line); the simulated readers' draw from one generator, in order.
    virtual bool ChannelsReadApart() const { return false; }

    std::unique_ptr<std::uint8_t[]> DataArea;  // ten buffers of BufferBytes (twice that for stereo)
    std::int32_t CurrentHeader = 0;            // header being handled by the capture thread
    PinkNumber* NoiseLeft = nullptr;           // noise sources of the simulated readers (theirs to own)
    PinkNumber* NoiseRight = nullptr;
    bool Running = false;  // set by a successful Open, cleared by Stop
    // Set by the capture thread when it has told the user that the device
    // is lost, so that a close that then hangs does not tell them again.
    std::atomic<bool> LossReported{false};
    WaveInDevice Device;
    std::int32_t SampleRate;       // Hz
    std::int32_t PointsPerBuffer;  // sample frames per buffer
    std::int32_t Channels;         // 1 or 2
    std::int32_t Bits;             // 8, 16, 24 or 32
    std::int32_t BlockAlign;       // bytes per frame; 24-bit samples travel in 32-bit slots
    std::int32_t DeviceNumber;     // wave-input device + 1; 0 is the default device
    std::int32_t BufferBytes;      // PointsPerBuffer * BlockAlign
    WAVEHDR Headers[HeaderCount];
    DelayLine DelayLineLeft;
    std::atomic<std::int32_t> DelayLeft{0};  // samples; set by the GUI while capture runs
    DelayLine DelayLineRight;
    std::atomic<std::int32_t> DelayRight{0};
    // While set, Stop and Unprepare make no device call and the capture
    // thread re-queues buffers without the device.
    bool Simulated = false;

    // Bytes the data area holds.
    std::size_t DataAreaBytes() const { return DataAreaSize; }

private:
    void SetFormat(std::int32_t pointsPerBuffer, std::int32_t sampleRate, std::int32_t channels, std::int32_t bits,
                   std::int32_t deviceNumber);
    // Reset, unprepare every prepared header, close; Result = NotOpen when
    // the close succeeds.
    void CloseDevice();
    // Shows DeviceErrorMessage in the recorder's error box.
    static void ShowDeviceError(MMRESULT code, UINT deviceId);

    std::size_t DataAreaSize = 0;
};

// Saturating 32-bit arithmetic of the combined slots.
inline std::int32_t SaturateToInt32(std::int64_t v) noexcept
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}
