/*
 * Generates a continuous two-channel sine and streams it to a waveOut device from a worker thread.
 * The constructor opens the device and allocates the ring, Prime fills and queues the whole ring
 * once, and Execute then refills each buffer as it comes back and fades out when terminated.
 * Setters only change channel state under lock_; FillBuffer copies that state once per buffer, so
 * a change takes effect at a buffer boundary. CurrentIndex ties the steps together: FillBuffer
 * writes the buffer it names, then WriteNextBuffer queues that buffer and moves on, so the two
 * must run in that order.
 */
#include "impedance/TaskGFsin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "vcl/Math.h"
#include "win/Dialogs.h"
#include "win/Events.h"

namespace {

constexpr extended Pi = 3.141592653589793238462643383279502884L;
// Counts failures in a row; one successful write starts the count again.
constexpr int FailuresBeforeGivingUp = 4;
// 0 leaves WaitWhilePlaying to derive its patience from the buffer length.
std::atomic<long long> stillDevicePatienceForTest{0};

}  // namespace

std::string SinGen::OpenErrorText(MMRESULT code)
{
    switch (code) {
    case 2: return "Specified device identifier is out of range.";
    case 4: return "Specified resource is already allocated.";
    case 6: return "No device driver is present.";
    case 7: return "Unable to allocate or lock memory.";
    case 11: return " Invalid parameter passed.";
    case 32: return "Attempted to open with an unsupported waveform-audio format.";
    case 35: return " The device is synchronous but waveOutOpen was called without using the WAVE_ALLOWSYNC flag.";
    default: return "Error in generator.";
    }
}

void SinGen::ShowError(const std::string& text) const
{
    MessageBoxW(nullptr, text, "Korvelle", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
}

// An unsupported bit depth falls back to 16, and rate and buffer count are raised to at least 1,
// so the later divisions and the ring's modulo never see zero. On failure the headers and data
// stay empty, and Prime and Execute check failed_ before using them.
SinGen::SinGen(std::int32_t bits, std::int32_t sampleRate, std::int32_t bufferCount, std::int32_t framesPerBuffer,
               std::int32_t outputDevice, extended leftFrequency, extended rightFrequency,
               std::int32_t leftAmplitude, std::int32_t rightAmplitude)
    : TThread(true)
{
    SetReturnValue(1);
    SetPriority(tpNormal);
    bits_ = static_cast<std::uint16_t>(bits == 8 || bits == 24 || bits == 32 ? bits : 16);
    rate_ = std::max(sampleRate, 1);
    inverseRate_ = 1.0L / rate_;
    count_ = std::max(bufferCount, 1);
    frames_ = std::max(framesPerBuffer, 0);
    channels_[0].Frequency = leftFrequency;
    channels_[1].Frequency = rightFrequency;
    channels_[0].Amplitude = leftAmplitude;
    channels_[1].Amplitude = rightAmplitude;

    // 24-bit samples travel in 32-bit slots, so a stereo frame takes 8 bytes there, against 4
    // bytes for 16 bits.
    const WORD container = bits_ == 24 ? 32 : bits_;
    format_.wFormatTag = WAVE_FORMAT_PCM;
    format_.nChannels = 2;
    format_.nSamplesPerSec = static_cast<DWORD>(rate_);
    format_.wBitsPerSample = container;
    format_.nBlockAlign = static_cast<WORD>(2 * container / 8);
    format_.nAvgBytesPerSec = format_.nSamplesPerSec * format_.nBlockAlign;
    format_.cbSize = 0;
    bufferBytes_ = frames_ * format_.nBlockAlign;
    if (bufferBytes_ == 0)
        bufferBytes_ = 10;
    // A quarter of a buffer's time between looks at the ring, 1 to 50 ms.
    waitMs_ = static_cast<DWORD>(std::clamp(250.0 * frames_ / rate_, 1.0, 50.0));

    const UINT device = outputDevice <= 0 ? WAVE_MAPPER : static_cast<UINT>(outputDevice - 1);
    // The query tests the format without opening the device. If it fails, no event is created and
    // done_ stays null, which the destructor allows for.
    MMRESULT r = waveOutOpen(nullptr, device, &format_, 0, 0, WAVE_FORMAT_QUERY);
    if (r == MMSYSERR_NOERROR) {
        // An auto-reset event: several returned buffers can merge into one signal, so the waiting
        // code rechecks the header's flag instead of counting signals.
        done_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        r = waveOutOpen(&out_, device, &format_, reinterpret_cast<DWORD_PTR>(done_), 0, CALLBACK_EVENT);
    }
    if (r != MMSYSERR_NOERROR) {
        out_ = nullptr;
        ShowError(OpenErrorText(r));
        failed_ = true;
        return;
    }
    headers_.assign(static_cast<std::size_t>(count_), WAVEHDR{});
    data_ = std::make_unique<BYTE[]>(std::size_t(count_) * std::size_t(bufferBytes_));
    std::memset(data_.get(), 0, std::size_t(count_) * std::size_t(bufferBytes_));
    CurrentIndex = 0;
    // With PreviousFrequency still 0, the first buffer is silent in its first half and fades the
    // tone in over its second.
    channels_[0].ChangePending = channels_[1].ChangePending = true;
}

// The thread must have ended before the device, headers and data go, since Execute uses them all.
// Release covers the paths on which Execute returned without closing the device, and the event
// outlives the device that signals it.
SinGen::~SinGen()
{
    TerminateAndWait();
    Release();
    if (done_)
        CloseHandle(done_);
}

// The reset comes first because it makes the driver hand back queued buffers; a header still
// queued can be neither unprepared nor left behind by a close. Clearing out_ turns a second call
// into a no-op.
void SinGen::Release()
{
    if (out_ != nullptr) {
        waveOutReset(out_);
        for (WAVEHDR& h : headers_)
            if (h.dwFlags & WHDR_PREPARED)
                waveOutUnprepareHeader(out_, &h, sizeof(WAVEHDR));
        waveOutClose(out_);
        out_ = nullptr;
    }
}

// Only the first change since the last snapshot records the old frequency. Going from 1000 to 2000
// and then 3000 within one buffer keeps 1000 as the previous tone and fades straight to 3000.
void SinGen::SetFrequency(int channel, extended f)
{
    std::lock_guard lock(lock_);
    Channel& c = channels_[channel];
    if (!c.ChangePending) {
        c.PreviousFrequency = c.Frequency;
        c.ChangePending = true;
    }
    c.Frequency = f;
}

void SinGen::SetLeftFrequency(extended f) { SetFrequency(0, f); }
void SinGen::SetRightFrequency(extended f) { SetFrequency(1, f); }

void SinGen::SetAmplitudes(std::int32_t left, std::int32_t right)
{
    std::lock_guard lock(lock_);
    channels_[0].Amplitude = left;
    channels_[1].Amplitude = right;
    // A fade already asked for still plays; clearing this only lets the new tone follow it instead
    // of silence.
    channels_[0].SilentAfterFade = channels_[1].SilentAfterFade = false;
}

void SinGen::FadeOut()
{
    std::lock_guard lock(lock_);
    for (Channel& c : channels_) {
        // A repeated call before the next fill keeps the amplitude and frequency captured first,
        // which belong to the tone being heard.
        if (!c.FinalFade) {
            c.FinalFade = true;
            c.FadeAmplitude = c.Amplitude;
            // With a change pending, the new frequency has not sounded yet, so the fade has to use
            // the previous one.
            c.FadeFrequency = c.ChangePending ? c.PreviousFrequency : c.Frequency;
        }
        c.SilentAfterFade = true;
    }
}

std::int64_t SinGen::BuffersFilled() const
{
    std::lock_guard lock(lock_);
    return filled_;
}

// Clamps before narrowing, so an excessive amplitude flattens the peaks instead of wrapping round
// to the opposite sign.
void SinGen::Store(std::int64_t frame, int channel, std::int64_t sample)
{
    BYTE* p = data_.get() + std::size_t(CurrentIndex) * std::size_t(bufferBytes_) +
              std::size_t(frame) * format_.nBlockAlign;
    switch (bits_) {
    case 8: {
        const auto v = static_cast<std::int32_t>(std::clamp<std::int64_t>(sample, -128, 127));
        // 8-bit PCM is unsigned with silence at 128: -128 is stored as 0 and 127 as 255.
        p[channel] = static_cast<BYTE>(v + 128);
        break;
    }
    case 16: {
        const auto v = static_cast<std::int16_t>(std::clamp<std::int64_t>(sample, -32768, 32767));
        std::memcpy(p + 2 * channel, &v, 2);
        break;
    }
    case 24: {
        const auto v = static_cast<std::int32_t>(std::clamp<std::int64_t>(sample, -8388608, 8388607));
        // The 24 bits sit at the top of the 32-bit slot; the shift goes through unsigned to keep
        // negative samples well defined.
        const std::int32_t slot = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 8);
        std::memcpy(p + 4 * channel, &slot, 4);
        break;
    }
    default: {
        const auto v = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            sample, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        std::memcpy(p + 4 * channel, &v, 4);
        break;
    }
    }
}

// Writes one channel of the current buffer in one of three shapes: a steady tone, a fade between
// two frequencies, or a fade to silence. The angle comes from the absolute sample number, so a
// steady tone continues across buffers without a phase jump, while a new frequency would jump and
// therefore enters at zero amplitude.
void SinGen::FillChannel(int channel, const Channel& c)
{
    const std::int64_t n = frames_;
    const std::int64_t s = SampleIndex;
    const extended a = c.FinalFade ? c.FadeAmplitude : c.Amplitude;
    const extended w = 2 * Pi * c.Frequency * inverseRate_;
    if (!c.ChangePending && !c.FinalFade) {
        for (std::int64_t k = 0; k < n; ++k)
            Store(k, channel, TruncSat<std::int64_t>(a * std::sin(extended(s + k) * w)));
        return;
    }
    // The fade-out runs at the frequency that was playing.
    const extended w0 =
        2 * Pi * (c.FinalFade ? c.FadeFrequency : c.ChangePending ? c.PreviousFrequency : c.Frequency) * inverseRate_;
    // For amplitude 1000 and 8 frames, h is 4 and step 250: the old tone runs at 750, 500, 250, 0
    // and the new one at 250, 500, 750, 1000. A final fade spends all frames on the way down,
    // leaving the second loop empty. With a single frame h is 0, and the division is avoided.
    const std::int64_t h = c.FinalFade ? n : n / 2;
    const double step = h > 0 ? static_cast<double>(a / h) : static_cast<double>(a);
    const extended whole = std::trunc(a);
    for (std::int64_t k = 0; k < h; ++k) {
        const extended amplitude = std::trunc(whole - extended(k + 1) * step);
        Store(k, channel, TruncSat<std::int64_t>(amplitude * std::sin(extended(s + k) * w0)));
    }
    // With an odd count the fade-in has one frame more than the fade-out:
    // its ramp stops at the amplitude asked for.
    for (std::int64_t k = h; k < n; ++k) {
        const extended amplitude = std::min(std::trunc(extended(k - h + 1) * step), whole);
        Store(k, channel, TruncSat<std::int64_t>(amplitude * std::sin(extended(s + k) * w)));
    }
}

void SinGen::FillBuffer()
{
    if (!data_)
        return;
    // The lock covers only the copy and the state change, so the setters never wait for the sine
    // arithmetic. The copy is taken before the flags are cleared, because it must still show the
    // fade or change this buffer has to play.
    Channel snapshot[2];
    {
        std::lock_guard lock(lock_);
        for (int ch = 0; ch < 2; ++ch) {
            snapshot[ch] = channels_[ch];
            Channel& c = channels_[ch];
            c.ChangePending = false;
            if (c.FinalFade) {
                // The next tone, if any, starts from silence.
                c.FinalFade = false;
                c.PreviousFrequency = 0;
                if (c.SilentAfterFade) {
                    c.Amplitude = 0;
                    c.Frequency = 0;
                } else {
                    // An amplitude arrived after the fade was requested: the following buffer is
                    // treated as a frequency change from 0, so the tone rises from silence.
                    c.ChangePending = true;
                }
            }
        }
        ++filled_;
        // Judged by the amplitude the buffer starts from, so a buffer that fades out counts as
        // audible and the one after it as silent.
        lastFilledSilent_ = true;
        for (const Channel& c : snapshot)
            if ((c.FinalFade ? c.FadeAmplitude : c.Amplitude) != 0)
                lastFilledSilent_ = false;
    }
    FillChannel(0, snapshot[0]);
    FillChannel(1, snapshot[1]);
    SampleIndex += frames_;
}

// A buffer the device still holds is skipped without an error, yet CurrentIndex moves on; callers
// therefore check the header before filling.
bool SinGen::WriteNextBuffer()
{
    WAVEHDR& h = headers_[static_cast<std::size_t>(CurrentIndex)];
    bool ok = true;
    // Flags of 0 mark a header that was never prepared, which has no "done" bit to wait for.
    if (h.dwFlags == 0 || WaveHeaderIsDone(h)) {
        if (h.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(out_, &h, sizeof(WAVEHDR));
        h.lpData = reinterpret_cast<char*>(data_.get() + std::size_t(CurrentIndex) * std::size_t(bufferBytes_));
        h.dwBufferLength = static_cast<DWORD>(bufferBytes_);
        h.dwFlags = 0;
        h.dwLoops = 0;
        if (waveOutPrepareHeader(out_, &h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            ShowError("Error prepare");
            ok = false;
        } else if (waveOutWrite(out_, &h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            ShowError("Error write");
            ok = false;
        } else {
            // The release pairs with the acquire in BuffersQueued, so a thread that sees the new
            // count also sees the buffer's contents.
            queued_.fetch_add(1, std::memory_order_release);
        }
    }
    CurrentIndex = (CurrentIndex + 1) % count_;
    return ok;
}

// Works once; a later call just reports whether the generator is still usable. CurrentIndex is set
// for every slot because FillBuffer writes where it points, and Execute puts it back to 0, the
// oldest buffer.
bool SinGen::Prime()
{
    if (failed_ || primed_)
        return !failed_;
    primed_ = true;
    // The whole ring first, in order.
    for (std::int32_t i = 0; i < count_; ++i) {
        CurrentIndex = i;
        FillBuffer();
        WAVEHDR& h = headers_[static_cast<std::size_t>(i)];
        h.lpData = reinterpret_cast<char*>(data_.get() + std::size_t(i) * std::size_t(bufferBytes_));
        h.dwBufferLength = static_cast<DWORD>(bufferBytes_);
        h.dwFlags = 0;
        h.dwLoops = 0;
        if (waveOutPrepareHeader(out_, &h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            ShowError("Error preparing output device");
            failed_ = true;
            return false;
        }
        if (waveOutWrite(out_, &h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            ShowError("Error preparing write in output device");
            failed_ = true;
            return false;
        }
        queued_.fetch_add(1, std::memory_order_release);
    }
    return true;
}

// A header that was never prepared counts as not playing, so waiting on it returns at once.
bool SinGen::Playing(const WAVEHDR& h)
{
    return (h.dwFlags & WHDR_PREPARED) != 0 && !WaveHeaderIsDone(h);
}

void SinGen::SetStillDevicePatienceForTest(std::chrono::milliseconds patience)
{
    stillDevicePatienceForTest.store(patience.count(), std::memory_order_relaxed);
}

bool SinGen::WaitWhilePlaying(const WAVEHDR& h)
{
    // A device that stands still (for twice a buffer's time no buffer came
    // back) is not waited for any longer.
    const long long set = stillDevicePatienceForTest.load(std::memory_order_relaxed);
    // For 4410 frames at 44100 Hz this is 2 * (100 + 1) = 202 ms; with 25 ms waits the ninth
    // time-out in a row, at 225 ms, gives up.
    const DWORD patience = set > 0 ? static_cast<DWORD>(set) : 2 * (static_cast<DWORD>(1000.0 * frames_ / rate_) + 1);
    DWORD idle = 0;
    while (Playing(h)) {
        // A signal for any buffer resets the idle time, so waiting for the last one in a long
        // queue does not give up while earlier ones are still coming back.
        if (WaitForSingleObject(done_, waitMs_) == WAIT_OBJECT_0)
            idle = 0;
        else if ((idle += waitMs_) > patience)
            return false;
    }
    return true;
}

void SinGen::EndWithFade()
{
    // The buffers already queued play out; unless the last of them is
    // silent, one more buffer after them takes the tone to silence. Only
    // then is the device reset, so nothing audible is cut.
    std::int32_t next = CurrentIndex;
    if (!lastFilledSilent_) {
        // The fade reuses the oldest slot, so its samples must have been played before FillBuffer
        // overwrites them.
        if (!WaitWhilePlaying(headers_[static_cast<std::size_t>(CurrentIndex)]))
            return;
        FadeOut();
        FillBuffer();
        if (!WriteNextBuffer()) {
            ShowError("Unexpected end of generation");
            return;
        }
    }
    // Starts at the slot that was current on entry. After a fade that slot was queued last, so
    // once it has played the others are normally done too.
    for (std::int32_t k = 0; k < count_; ++k, next = (next + 1) % count_)
        if (!WaitWhilePlaying(headers_[static_cast<std::size_t>(next)]))
            return;
}

void SinGen::Execute()
{
    // Terminated before priming, nothing is queued and there is nothing to fade. If the owner
    // primed the ring first, the thread goes on, so that the queued tone still ends with its fade.
    if (failed_ || (!primed_ && Terminated()))
        return;
    if (!primed_ && !Prime())
        return;
    // Then each buffer again as soon as the device gives it back, in ring
    // order: filled and queued at once (a filled buffer is always queued, so
    // that the tone stays continuous up to its fade).
    CurrentIndex = 0;
    int failures = 0;
    bool gaveUp = false;
    while (!Terminated()) {
        if (!WaveHeaderIsDone(headers_[static_cast<std::size_t>(CurrentIndex)])) {
            // The time-out, 50 ms at most, also bounds how long a termination request goes
            // unnoticed.
            WaitForSingleObject(done_, waitMs_);
            continue;
        }
        FillBuffer();
        if (WriteNextBuffer()) {
            failures = 0;
        } else if (++failures >= FailuresBeforeGivingUp) {
            ShowError("Unexpected end of generation");
            gaveUp = true;
            break;
        }
    }
    // After giving up, the fade is skipped, since the device has just refused several buffers in a
    // row.
    if (!gaveUp)
        EndWithFade();
    Release();
}
