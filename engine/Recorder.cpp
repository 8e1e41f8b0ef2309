/*
 * Runs wave-input capture on ten buffers cut from one block of memory. The constructor checks the
 * format and sizes the block; Open then asks the device about the format, opens it, queues the
 * buffers and starts recording, and Stop or the destructor takes that down through CloseDevice.
 * Device.Result is the state they share: MMSYSERR_NOERROR means a handle is open and must be
 * closed, and other values keep Stop and the destructors away from it. Reset changes the format
 * within the memory already held and leaves the recorder stopped until the next Open.
 */
#include "engine/Recorder.h"

#include "engine/Get.h"

#include <algorithm>
#include <stdexcept>

#include "vcl/SysUtils.h"
#include "win/Dialogs.h"
#include "win/MemoryBudget.h"

namespace {

// Relaxed order is enough because no other data is published along with this flag. WaveFormat
// reads it, so a change made while a device is open takes effect at the next Open.
std::atomic<bool> extensibleCapture{false};

constexpr const char* kBoxCaption = "Korvelle";
constexpr UINT kBoxFlags = MB_SYSTEMMODAL | MB_ICONERROR;
constexpr UINT kErrorTextCapacity = 200;
// CALLBACK_EVENT makes the callback argument of waveInOpen an event handle, and WAVE_FORMAT_DIRECT
// keeps the system from converting the samples on the way.
constexpr DWORD kOpenFlags = CALLBACK_EVENT | WAVE_FORMAT_DIRECT | WAVE_ALLOWSYNC;

// Bytes per sample slot: 24-bit samples travel in 32-bit slots.
std::int32_t SlotBytes(std::int32_t bits) { return bits > 16 ? 4 : bits / 8; }

}  // namespace

void SetExtensibleCapture(bool extensible) { extensibleCapture.store(extensible, std::memory_order_relaxed); }
bool ExtensibleCapture() { return extensibleCapture.load(std::memory_order_relaxed); }

// ------------------------------------------------------------ WaveInDevice --

// The system's text for a wave-input result, or a plain one when the system
// has none.
static void DeviceErrorText(MMRESULT code, char* buffer, UINT capacity)
{
    // A capacity of 0 has to leave here, since the unsigned capacity - 1 below would wrap round to
    // a huge count.
    if (buffer == nullptr || capacity == 0)
        return;
    if (waveInGetErrorTextW(code, buffer, capacity) != MMSYSERR_NOERROR) {
        const String fallback = "Wave input error " + IntToStr(code) + ".";
        const std::size_t n = std::min<std::size_t>(fallback.size(), capacity - 1);
        std::copy_n(fallback.data(), n, buffer);
        buffer[n] = '\0';
    }
}

WaveInDevice::~WaveInDevice()
{
    // Recorder declares Device after DataArea, so this runs before the data area is freed: a
    // device still open hands its buffers back while their memory exists.
    if (Result == MMSYSERR_NOERROR) {
        waveInReset(Handle);
        waveInClose(Handle);
    }
}

void WaveInDevice::ErrorText(char* buffer, UINT capacity) const { DeviceErrorText(Result, buffer, capacity); }

// --------------------------------------------------------------- DelayLine --

DelayLine::DelayLine(std::int32_t length) : Length(length)
{
    if (length < 0)
        throw std::invalid_argument("DelayLine: negative length");
    // At least one entry is allocated, so a line of length 0 still has a valid array for Clear to
    // fill. Pass returns its input unchanged for lengths 0 and 1.
    Samples.reset(memory_budget::NewArray<std::int32_t>(static_cast<std::size_t>(std::max(length, 1))));
    Clear();
}

void DelayLine::Clear() noexcept
{
    std::fill_n(Samples.get(), std::max(Length, 1), 0);
    Position = 0;
}

// ---------------------------------------------------------------- Recorder --

Recorder::Recorder(std::int32_t pointsPerBuffer, std::int32_t sampleRate, std::int32_t channels, std::int32_t bits,
                   std::int32_t deviceNumber)
    : Headers{}, DelayLineLeft(pointsPerBuffer), DelayLineRight(pointsPerBuffer)
{
    // Has to come first: it rejects a bad format and sets BufferBytes and Channels, from which the
    // size of the data area is worked out.
    SetFormat(pointsPerBuffer, sampleRate, channels, bits, deviceNumber);
    // Stereo gets twice what ten buffers need, so that a reset to a wider
    // sample (16 to 32 bits) fits without reallocating.
    DataAreaSize = static_cast<std::size_t>(BufferBytes) * static_cast<std::size_t>(Channels) * HeaderCount;
    // Example: 1000 points in 16-bit stereo make buffers of 4000 bytes and an area of 4000 * 2 *
    // 10 = 80000, just what 32-bit stereo needs at the same points (1000 * 8 * 10).
    DataArea.reset(memory_budget::NewArray<std::uint8_t>(std::max<std::size_t>(DataAreaSize, 1)));
    std::fill_n(DataArea.get(), std::max<std::size_t>(DataAreaSize, 1), std::uint8_t{0});
}

Recorder::~Recorder()
{
    Stop();
    // A simulated recorder keeps its device open until now.
    if (Device.Result == MMSYSERR_NOERROR)
        CloseDevice();
}

void Recorder::SetFormat(std::int32_t pointsPerBuffer, std::int32_t sampleRate, std::int32_t channels,
                         std::int32_t bits, std::int32_t deviceNumber)
{
    if (channels != 1 && channels != 2)
        throw std::invalid_argument("Recorder: channels must be 1 or 2");
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw std::invalid_argument("Recorder: bits must be 8, 16, 24 or 32");
    if (pointsPerBuffer < 0)
        throw std::invalid_argument("Recorder: negative points per buffer");
    // Worked out in 64 bits, as the product can pass the 32-bit range. The limit below, 214748364
    // bytes per buffer, lets ten buffers together still fit an int32. No field is written until
    // the checks have passed, so a refused format leaves the old one whole.
    const std::int64_t bytes = static_cast<std::int64_t>(pointsPerBuffer) * channels * SlotBytes(bits);
    if (bytes > INT32_MAX / HeaderCount)
        throw std::invalid_argument("Recorder: buffer too large");
    SampleRate = sampleRate;
    PointsPerBuffer = pointsPerBuffer;
    Channels = channels;
    Bits = bits;
    BlockAlign = channels * SlotBytes(bits);
    DeviceNumber = deviceNumber;
    BufferBytes = static_cast<std::int32_t>(bytes);
}

void Recorder::Reset(std::int32_t pointsPerBuffer, std::int32_t sampleRate, std::int32_t channels, std::int32_t bits,
                     std::int32_t deviceNumber)
{
    // Both size checks stand before Stop, so a format that is too large is refused while the
    // recorder carries on undisturbed.
    const std::int64_t needed = static_cast<std::int64_t>(pointsPerBuffer) * channels * SlotBytes(bits) * HeaderCount;
    if (needed > static_cast<std::int64_t>(DataAreaSize))
        throw std::length_error("Recorder::Reset: the data area is too small for this format");
    // The delay lines keep the length given by the constructor, so the points per buffer may
    // shrink but never grow beyond it.
    if (pointsPerBuffer > DelayLineLeft.Length)
        throw std::length_error("Recorder::Reset: the delay lines are too short for these points");
    // Stopping comes before SetFormat because BufferBytes sets where each buffer starts; an open
    // device that is not simulated must have given its buffers back before those places move.
    Stop();
    CurrentHeader = 0;
    SetFormat(pointsPerBuffer, sampleRate, channels, bits, deviceNumber);
    Running = false;
}

WAVEFORMATEXTENSIBLE Recorder::WaveFormat() const
{
    WAVEFORMATEXTENSIBLE f{};
    const WORD container = static_cast<WORD>(Bits == 24 ? 32 : Bits);
    if (Bits > 16 && ExtensibleCapture()) {
        f.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        // The bytes that follow the basic WAVEFORMATEX part: 40 - 18 = 22.
        f.Format.cbSize = 22;
        f.Format.wBitsPerSample = 32;
        f.Samples.wValidBitsPerSample = static_cast<WORD>(Bits);
        // Front left and right, also for one channel.
        f.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
        f.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    } else {
        f.Format.wFormatTag = WAVE_FORMAT_PCM;
        f.Format.cbSize = 0;
        f.Format.wBitsPerSample = container;
    }
    f.Format.nChannels = static_cast<WORD>(Channels);
    f.Format.nSamplesPerSec = static_cast<DWORD>(SampleRate);
    // Taken from the container size, not from Bits, so that it agrees with BlockAlign: 24-bit
    // stereo gives 2 * 32 / 8 = 8 bytes per frame, and 384000 bytes per second at 48000 Hz.
    f.Format.nBlockAlign = static_cast<WORD>(Channels * f.Format.wBitsPerSample / 8);
    f.Format.nAvgBytesPerSec = static_cast<DWORD>(SampleRate) * f.Format.nBlockAlign;
    return f;
}

bool Recorder::Open(HANDLE* event)
{
    if (Device.Result == MMSYSERR_NOERROR)  // opened before: never leave a device behind
        CloseDevice();
    LossReported.store(false);
    const WAVEFORMATEXTENSIBLE format = WaveFormat();
    // Device numbers are shifted by one to leave 0 for the default device: number 1 opens system
    // device 0.
    const UINT id = DeviceNumber == 0 ? WAVE_MAPPER : static_cast<UINT>(DeviceNumber - 1);

    // A device that cannot be reached is told as that, not as a format.
    const MMRESULT query = waveInOpen(nullptr, id, &format.Format, 0, 0, WAVE_FORMAT_QUERY);
    if (query == WAVERR_NOTANSWERING || query == MMSYSERR_NODRIVER) {
        ShowDeviceError(query, id);
        return false;
    }
    if (query != MMSYSERR_NOERROR) {
        MessageBoxW(nullptr,
                    "Unsupported format. Used parameters: \n\n Number Of Channels = " + IntToStr(Channels) +
                        " \n Samples per second = " + IntToStr(SampleRate) + " \n Bit per sample = " + IntToStr(Bits),
                    kBoxCaption, kBoxFlags);
        return false;
    }

    const DWORD_PTR callback = reinterpret_cast<DWORD_PTR>(event != nullptr ? *event : nullptr);
    Device.Result = waveInOpen(&Device.Handle, id, &format.Format, callback, 0, kOpenFlags);
    if (Device.Result != MMSYSERR_NOERROR) {
        // Result keeps the error code, so Stop and the destructor leave the
        // device alone.
        ShowDeviceError(Device.Result, id);
        return false;
    }

    // A buffer that cannot be prepared or queued, or a device that will not
    // start, would leave the capture thread waiting for blocks that never
    // come: report it and leave nothing open.
    MMRESULT failure = MMSYSERR_NOERROR;
    // Stops at the first failure. Headers not reached carry no prepared flag, so CloseDevice
    // passes over them.
    for (int i = 0; i < HeaderCount && failure == MMSYSERR_NOERROR; ++i) {
        WAVEHDR& h = Headers[i];
        h = WAVEHDR{};
        h.lpData = reinterpret_cast<LPSTR>(BufferData(i));
        h.dwBufferLength = static_cast<DWORD>(BufferBytes);
        h.dwFlags = 0;
        h.dwLoops = 0;
        failure = waveInPrepareHeader(Device.Handle, &h, sizeof(WAVEHDR));
        if (failure == MMSYSERR_NOERROR)
            failure = waveInAddBuffer(Device.Handle, &h, sizeof(WAVEHDR));
    }
    // The device fills buffers in the order they were queued, so the first one to finish is header
    // 0.
    CurrentHeader = 0;
    if (failure == MMSYSERR_NOERROR)
        failure = waveInStart(Device.Handle);
    if (failure != MMSYSERR_NOERROR) {
        // Closes before the message box, so the device is not held while the box waits for an
        // answer. The code to show is kept in failure, because CloseDevice overwrites
        // Device.Result.
        CloseDevice();
        ShowDeviceError(failure, id);
        Running = false;
        return false;
    }
    Running = true;
    return true;
}

void Recorder::Unprepare(std::int32_t index)
{
    if (Simulated || index < 0 || index >= HeaderCount)
        return;
    waveInUnprepareHeader(Device.Handle, &Headers[index], sizeof(WAVEHDR));
}

void Recorder::Stop()
{
    Running = false;
    // CloseDevice leaves Result at NotOpen when it succeeds, so a second Stop does nothing more.
    if (Simulated || Device.Result != MMSYSERR_NOERROR)
        return;
    CloseDevice();
}

void Recorder::CloseDevice()
{
    // The reset hands every queued header back, so they can be unprepared
    // and the device closed.
    waveInReset(Device.Handle);
    for (WAVEHDR& h : Headers)
        if (h.lpData != nullptr && (h.dwFlags & WHDR_PREPARED) != 0)
            waveInUnprepareHeader(Device.Handle, &h, sizeof(WAVEHDR));
    // With any result other than the two below, Device.Result stays 0 and the device still counts
    // as open, so a later Open, Stop or destructor tries to close it again.
    const MMRESULT closed = waveInClose(Device.Handle);
    // MMSYSERR_NODRIVER: the device hung while closing and was left behind,
    // the handle is closed all the same. The user is told unless the capture
    // thread has told them of the loss already.
    if (closed == MMSYSERR_NOERROR || closed == MMSYSERR_NODRIVER) {
        Device.Result = WaveInDevice::NotOpen;
        Device.Handle = nullptr;
    }
    // The exchange reads and clears the flag in one step, so one earlier report silences one box.
    // It is reached only after a hung close; an ordinary close leaves the flag alone.
    if (closed == MMSYSERR_NODRIVER && !LossReported.exchange(false))
        MessageBoxW(nullptr, HardwareFaultText, kBoxCaption, kBoxFlags);
}

String DeviceErrorMessage(MMRESULT code, UINT deviceId)
{
    char text[kErrorTextCapacity] = {};
    DeviceErrorText(code, text, kErrorTextCapacity);
    String message = text;
    // Which device went quiet matters when its server is shared.
    WAVEINCAPSW caps{};
    if (code == WAVERR_NOTANSWERING && waveInGetDevCapsW(deviceId, &caps, sizeof caps) == MMSYSERR_NOERROR)
        message = "\"" + String(caps.szPname) + "\": " + message;
    return message;
}

void Recorder::ShowDeviceError(MMRESULT code, UINT deviceId)
{
    MessageBoxW(nullptr, DeviceErrorMessage(code, deviceId), kBoxCaption, kBoxFlags);
}

// Count is in sample frames, not bytes. Data comes from the header, which Open fills in, so it is
// null before the first Open.
void Recorder::AttachCursor(SampleCursor& cursor)
{
    cursor.Index = 0;
    cursor.Source = this;
    cursor.Data = reinterpret_cast<std::uint8_t*>(Headers[CurrentHeader].lpData);
    cursor.Count = PointsPerBuffer;
}

// ------------------------------------------------------------- accessors --

void Recorder::PrepareLeftChannel(std::int32_t) {}
// Both prepare slots do nothing here; the simulated readers override them to publish their
// settings to the capture thread.
void Recorder::PrepareRightChannel(std::int32_t) {}

std::int32_t Recorder::DiffRightLeft(const std::uint8_t* buffer, std::int32_t i)
{
    // Two separate statements fix the fetch order, which the operands of a single subtraction
    // would not. The 64-bit values hold any difference: 2147483647 - (-1) gives 2147483648 and
    // saturates to 2147483647.
    const std::int64_t right = RightSample(buffer, i);
    const std::int64_t left = LeftSample(buffer, i);
    return SaturateToInt32(right - left);
}

std::int32_t Recorder::DiffLeftRight(const std::uint8_t* buffer, std::int32_t i)
{
    // Not replaceable by negating DiffRightLeft: that fetches the right sample first, and
    // simulated readers would then draw their random numbers in another order.
    const std::int64_t left = LeftSample(buffer, i);
    const std::int64_t right = RightSample(buffer, i);
    return SaturateToInt32(left - right);
}

std::int32_t Recorder::ProductSample(const std::uint8_t* buffer, std::int32_t i)
{
    const std::int64_t right = RightSample(buffer, i);
    const std::int64_t left = LeftSample(buffer, i);
    // The largest product, 2^31 * 2^31 = 2^62, still fits 64 bits, so only the final step limits
    // it: 50000 * 50000 = 2500000000 comes out as 2147483647.
    return SaturateToInt32(right * left);
}
