#include "audio/PortAudioBackend.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <pa_jack.h>
#include <pa_linux_alsa.h>
#include <pthread.h>
#include <sched.h>
#include <portaudio.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "audio/AlsaMixerBackend.h"
#include "audio/JackHost.h"
#include "audio/JackLibrary.h"
#include "audio/PulseOutput.h"
#include "audio/QuietSoundLibraries.h"
#include "audio/RunningClock.h"
#include "audio/SpscRing.h"

namespace audio {

namespace {

// No client library starts a JACK server of its own when none runs (our own
// clients ask for that in their open; libraries under PortAudio read it
// here). It is set while the process starts, before any thread: glibc frees
// the environment's array when setenv adds a name to it, under any other
// thread that reads the environment at that moment (a listing setting it on
// its thread crashed the GUI thread's getenv).
[[maybe_unused]] const bool noJackServerStarted = ::setenv("JACK_NO_START_SERVER", "1", 0) == 0;

// PortAudio is not thread-safe: every call outside a stream's callback goes
// through this lock.
std::timed_mutex& PaLock() {
    // Never destroyed: workers left behind may hold it while the program exits.
    static auto* m = new std::timed_mutex;
    return *m;
}

// The lock as the program's own calls take it: a close left behind on a hung
// device may hold it for good, so waiting for it is bounded, and a call that
// does not get it fails as if the device were gone.
class BoundedPaLock {
public:
    BoundedPaLock() : held_(PaLock().try_lock_for(PortAudioBackend::kCloseBound)) {}
    ~BoundedPaLock() {
        if (held_) PaLock().unlock();
    }
    explicit operator bool() const { return held_; }
    BoundedPaLock(const BoundedPaLock&) = delete;
    BoundedPaLock& operator=(const BoundedPaLock&) = delete;

private:
    bool held_;
};

// Sends the process's stderr to /dev/null while it lives. Libraries under
// PortAudio (JACK in particular) print their own complaints while probing.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// What a bounded PortAudio call answered; `locked` is false when it could not
// get PortAudio's lock (a close left behind holds it).
struct PaAnswer {
    bool locked = true;
    PaError error = paNoError;
    MMRESULT opened = MMSYSERR_NOERROR;  // what our own JACK host answered
};

// Runs `work` on a worker thread and waits for it at most `bound`. False when
// it did not come back in that time: `abandon` runs, the worker is left to
// finish on its own, and then runs `late` (which may clean up after it, or
// undo what `abandon` did). Where `stillWorth` (asked when `bound` has
// passed) says the work is slow rather than hung, the wait goes on up to
// `longer` in all. The bounds count time the program ran (RunningClock).
bool RunBounded(std::function<void()> work, std::function<void()> late = {}, std::function<void()> abandon = {},
                std::chrono::milliseconds bound = PortAudioBackend::kCloseBound,
                const std::function<bool()>& stillWorth = {}, std::chrono::milliseconds longer = {}) {
    struct State {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false, abandoned = false;
    };
    auto state = std::make_shared<State>();
    std::thread([state, work = std::move(work), late = std::move(late)] {
        work();
        std::lock_guard lock(state->mutex);
        state->done = true;
        if (state->abandoned && late) late();
        state->finished.notify_all();
    }).detach();
    // The bounds count time the program ran: a program stopped meanwhile
    // gives the device the whole bound after it runs again.
    std::unique_lock lock(state->mutex);
    const auto done = [&] { return state->done; };
    if (WaitWhileRunning(state->finished, lock, bound, done)) return true;
    if (stillWorth) {
        lock.unlock();
        const bool wait = stillWorth();
        lock.lock();
        if (state->done || (wait && WaitWhileRunning(state->finished, lock, longer - bound, done))) return true;
    }
    state->abandoned = true;
    if (abandon) abandon();  // before `late` can run: both under the state's lock
    return false;
}

// For RunBounded: a call on a device of `server` that is past its first
// bound while the server answers is slow (a loaded machine), not hung. A
// device of its own has no one to ask. `answer`, when given, keeps what the
// server answered, for the failure that follows (see Failure).
std::function<bool()> SlowWhileAnswering(SoundServer server, std::optional<ServerAnswer>* answer = nullptr) {
    if (server == SoundServer::None) return {};
    return [server, answer] {
        const ServerAnswer asked = AskServer(server, PortAudioBackend::kCloseBound);
        if (answer != nullptr) *answer = asked;
        return asked == ServerAnswer::Answers;
    };
}

// Test hook: input callbacks still to be taken for overflowed, and the frames
// they dropped.
std::atomic<unsigned> forcedOverflows{0};
std::atomic<std::size_t> forcedOverflowFrames{0};

// Test hook: how long (µs) the next output callback is held up, as a loaded
// machine holds PortAudio's thread.
std::atomic<long> heldOutputCallbackUs{0};

// Test hook: how long (µs) the next open is held up before it talks to the
// device, as a slow sound server holds it.
std::atomic<long> heldOpenUs{0};

// Test hook: how long (µs) the next close is held up before it lets go of
// the device, as a loaded machine holds it.
std::atomic<long> heldCloseUs{0};

// Takes one forced overflow when one is asked for.
bool TakeForcedOverflow() {
    unsigned n = forcedOverflows.load(std::memory_order_relaxed);
    while (n > 0)
        if (forcedOverflows.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) return true;
    return false;
}

PaSampleFormat SampleFormatOf(const PcmFormat& f) {
    switch (f.containerBits) {
    case 8: return paUInt8;
    case 16: return paInt16;
    default: return paInt32;  // 24 valid bits sit in the upper bytes, as PortAudio's 32-bit samples do
    }
}

MMRESULT ResultOf(PaError e) {
    switch (e) {
    case paNoError: return MMSYSERR_NOERROR;
    case paInvalidDevice: return MMSYSERR_BADDEVICEID;
    case paDeviceUnavailable: return MMSYSERR_ALLOCATED;
    case paInsufficientMemory: return MMSYSERR_NOMEM;
    case paInvalidChannelCount:
    case paInvalidSampleRate:
    case paSampleFormatNotSupported:
    case paBadIODeviceCombination: return WAVERR_BADFORMAT;
    default: return MMSYSERR_ERROR;
    }
}

int AlsaCardOf(const char* name) {
    const char* hw = std::strstr(name, "(hw:");
    return hw != nullptr ? std::atoi(hw + 4) : -1;
}

constexpr double kOutputLatency = 0.2;  // seconds
// On a sound server: the server plays from a buffer of this length that its
// client library keeps filled, and a client thread held up for less than it
// loses nothing. Under stress-ng the client's thread was held up for up to
// 460 ms.
constexpr double kServerOutputLatency = 0.6;  // seconds
// The longest hold-up of the device's calls an output's ring bridges beyond
// its 100 ms: what the device played from its own buffer meanwhile is asked
// for at once by the call after it. At least kServerOutputLatency.
constexpr double kOutputRideThrough = 1.0;  // seconds

PaStreamParameters ParametersFor(int paIndex, const PcmFormat& f, bool input) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(paIndex);
    PaStreamParameters p{};
    p.device = paIndex;
    p.channelCount = static_cast<int>(f.channels);
    p.sampleFormat = SampleFormatOf(f);
    // The high latencies: the program queues its own buffers, and a stream
    // through a sound server underruns on a loaded machine at the low ones.
    // An output asks for at least kOutputLatency.
    p.suggestedLatency = info == nullptr ? 0.1
                         : input         ? info->defaultHighInputLatency
                                         : std::max(kOutputLatency, info->defaultHighOutputLatency);
    p.hostApiSpecificStreamInfo = nullptr;
    return p;
}

}  // namespace

std::size_t UnderflowFrames(double previousDacTime, unsigned long previousFrames, double dacTime, unsigned rate,
                            unsigned long period) {
    if (previousDacTime <= 0 || dacTime <= 0 || rate == 0 || previousFrames == 0) return period;
    const double jump = (dacTime - previousDacTime) * rate - static_cast<double>(previousFrames);
    if (jump < -0.5) return period;
    return static_cast<std::size_t>(std::llround(std::max(0.0, jump)));
}

std::size_t OutputFillTarget(std::size_t base, double sinceCall, double latency, unsigned rate, std::size_t capacity) {
    const double extra = std::clamp(std::min(sinceCall, latency), 0.0, kOutputRideThrough) * rate;
    return std::min(capacity, base + static_cast<std::size_t>(std::llround(extra)));
}

namespace {

double MedianOf(const double* values, int count) {
    // At most kSpan values: an insertion sort.
    double sorted[OutputGapCounter::kSpan];
    for (int i = 0; i < count; ++i) {
        int j = i;
        for (; j > 0 && sorted[j - 1] > values[i]; --j) sorted[j] = sorted[j - 1];
        sorted[j] = values[i];
    }
    return count % 2 == 1 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2;
}

}  // namespace

void OutputGapCounter::Restart() {
    beforeCount_ = beforeNext_ = afterCount_ = 0;
    pending_ = false;
}

std::size_t OutputGapCounter::Finish(unsigned rate) {
    pending_ = false;
    std::size_t frames = pendingGap_;
    if (beforeCount_ > 0 && afterCount_ > 0) {
        const double move = (MedianOf(after_, afterCount_) - MedianOf(before_, beforeCount_)) * rate;
        frames = move < 0.5 ? 0 : static_cast<std::size_t>(std::llround(move));
    }
    // The periods after the gap are the history of the next one.
    std::copy(after_, after_ + afterCount_, before_);
    beforeCount_ = afterCount_;
    beforeNext_ = afterCount_ % kSpan;
    afterCount_ = 0;
    return frames;
}

std::size_t OutputGapCounter::Period(double dacTime, unsigned long frames, std::size_t gap, unsigned rate) {
    const double offset = dacTime - static_cast<double>(handed_) / rate;
    handed_ += frames;
    std::size_t count = 0;
    if (gap > 0) {
        if (pending_) count = Finish(rate);
        pending_ = true;
        pendingGap_ = gap;
    }
    if (pending_) {
        after_[afterCount_++] = offset;
        if (afterCount_ == kSpan) count += Finish(rate);
    } else {
        before_[beforeNext_] = offset;
        beforeNext_ = (beforeNext_ + 1) % kSpan;
        beforeCount_ = std::min(beforeCount_ + 1, kSpan);
    }
    return count;
}

bool DidNotOpen(int paError) {
    // PortAudio's ALSA host gives paBadIODeviceCombination for a device
    // that did not open for any reason but a busy one.
    return paError == paDeviceUnavailable || paError == paBadIODeviceCombination;
}

unsigned FormatsTaken(int count, bool onServer, const std::function<int(int)>& probe,
                      const std::function<void(int)>& pause) {
    unsigned taken = 0, unanswered = 0;
    bool answered = false;
    for (int k = 0; k < count; ++k) {
        const int e = probe(k);
        if (e == paFormatIsSupported) taken |= 1u << k;
        if (DidNotOpen(e))
            unanswered |= 1u << k;
        else
            answered = true;
    }
    for (int round = 0; (answered || onServer) && unanswered != 0 && round < kProbeRounds; ++round) {
        pause(round);
        for (int k = 0; k < count; ++k) {
            if ((unanswered & (1u << k)) == 0) continue;
            const int e = probe(k);
            if (e == paFormatIsSupported) taken |= 1u << k;
            if (!DidNotOpen(e)) unanswered &= ~(1u << k);
        }
    }
    return taken;
}

bool OutputQueued(const OutputPeriod& period, unsigned rate) {
    return period.dacTime > 0 && period.callTime > 0 && (period.dacTime - period.callTime) * rate >= 0.5;
}

std::size_t OutputGapFrames(const OutputPeriod& previous, const OutputPeriod& now, unsigned rate, bool underflow,
                            bool showedQueue) {
    if (underflow) return UnderflowFrames(previous.dacTime, previous.frames, now.dacTime, rate, now.frames);
    if (!showedQueue || previous.dacTime <= 0 || now.dacTime <= 0 || now.callTime <= 0 || rate == 0 ||
        previous.frames == 0)
        return 0;
    // The device had played the previous period to its end before this call
    // (by its own times): it ran dry, whatever it shows queued now (a sound
    // server counts its own latency in, and has what was written since it
    // ran dry).
    const double previousEnd = previous.dacTime * rate + static_cast<double>(previous.frames);
    if (now.callTime * rate - previousEnd < 0.5) return 0;
    const double jump = now.dacTime * rate - previousEnd;
    return jump < 0.5 ? 0 : static_cast<std::size_t>(std::llround(jump));
}

// ------------------------------------------------------------------ stream --

// What a stream's PortAudio callback touches. It is shared with the worker
// that closes the stream, so that a close left behind on a hung device never
// leaves the callback with freed memory.
struct PortAudioBackend::StreamCore {
    StreamCore(const PcmFormat& f, bool input)
        : format(f),
          // The pump is woken by every callback, so the ring only bridges the
          // pump being held up: on input one second (at least 16384 frames),
          // so that a loaded machine loses nothing before the program's own
          // buffers are full. On output it is kept filled to 100 ms while the
          // device calls regularly, since what is in the ring delays every
          // change of the signal, and it has room for a second more for the
          // device's call after a hold-up (see OutputFillTarget).
          ringBase(std::max<std::size_t>(2048, f.sampleRate / 10)),
          ring((input ? std::max<std::size_t>(16384, f.sampleRate)
                      : ringBase + static_cast<std::size_t>(kOutputRideThrough * f.sampleRate)) *
               f.BlockAlign()) {
        ::sem_init(&wake, 0, 0);
    }
    ~StreamCore() { ::sem_destroy(&wake); }
    StreamCore(const StreamCore&) = delete;
    StreamCore& operator=(const StreamCore&) = delete;

    const PcmFormat format;
    const std::size_t ringBase;  // output: frames the ring holds while the device calls regularly
    SpscRing ring;
    sem_t wake;  // posted by every callback; sem_post neither locks nor allocates
    PaStream* stream = nullptr;  // on a PortAudio device
    JackStreamClient jack;       // on a device of our own JACK host
    PulseStreamClient pulse;     // an output on a PulseAudio server
    bool dryAfterData = false;   // the PulseAudio server's thread only
    std::atomic<bool> closing{false};
    std::atomic<bool> ended{false};
    std::atomic<unsigned long> callbacks{0};
    std::atomic<std::size_t> lostFrames{0};     // did not fit the ring / found it empty
    std::atomic<unsigned> deviceReports{0};     // PortAudio's overflow / underflow flags
    std::atomic<std::size_t> reportedFrames{0};  // the frames those flags stand for
    // Output: silence played (and the reports in it) that no frame of the
    // program's data had followed when it was played, and the ring's frame
    // it came before (the latest such frame).
    std::atomic<std::size_t> pendingFrames{0};
    std::atomic<unsigned> pendingReports{0};
    std::atomic<std::uint64_t> pendingAt{0};
    // Output: frames the callback has taken from the ring, and the device's
    // time (s) of the first frame of its latest period and of the call.
    std::atomic<std::uint64_t> framesTaken{0};
    std::atomic<double> periodDacTime{0}, periodCallTime{0};
    std::atomic<std::uint64_t> periodFirstFrame{0};
    OutputPeriod previousPeriod;          // callback only
    // Callback only: frames handed to the device (the ring's and the silence
    // filled in for want of them), and that count at the end of the latest
    // period that carried the program's data.
    std::uint64_t handedFrames = 0;
    std::uint64_t handedDataEnd = 0;
    bool showedQueue = false;             // callback only: see OutputGapFrames
    OutputGapCounter gapCounter;          // callback only
    double outputLatency = kOutputLatency;  // what the device granted (s), set before it starts
    std::atomic<std::int64_t> lastCallNs{0};  // output: steady clock at the device's latest call
    // Output: the ring's frame where the program's data begins (set once by
    // the pump; until then none), and the frame after its latest frame of
    // data (set by the pump just before that frame goes into the ring).
    std::atomic<std::uint64_t> firstData{std::numeric_limits<std::uint64_t>::max()};
    std::atomic<std::uint64_t> dataEnd{0};

    void Report(std::size_t frames) {
        reportedFrames.fetch_add(frames, std::memory_order_relaxed);
        deviceReports.fetch_add(1, std::memory_order_relaxed);
    }

    // Output: whether the ring's frames [from, to) hold any of the
    // program's data.
    bool DataIn(std::uint64_t from, std::uint64_t to) const {
        return to > from && to > firstData.load(std::memory_order_acquire) &&
               from < dataEnd.load(std::memory_order_acquire);
    }

    // Output: silence played before the ring's frame `at` that no frame of
    // the program's data has followed yet. Whether one will is known later
    // (the pump decides): a device held up after the program's data ended
    // plays silence that is no gap in it.
    void Defer(std::size_t frames, unsigned reports, std::uint64_t at) {
        if (at > pendingAt.load(std::memory_order_relaxed)) pendingAt.store(at, std::memory_order_release);
        pendingFrames.fetch_add(frames, std::memory_order_release);
        pendingReports.fetch_add(reports, std::memory_order_release);
    }

    // Output: a gap the device told of, before the ring's frames [from, to)
    // it played after it.
    void ReportBefore(std::size_t frames, std::uint64_t from, std::uint64_t to) {
        if (DataIn(from, to))
            Report(frames);
        else
            Defer(frames, 1, from);
    }

    // Real-time, for every period the device serves: copies, counts and
    // posts only. `input` and `output` are interleaved frames of the format;
    // dacTime and callTime are the device's times of the output's first
    // frame and of the call (0 where the device does not tell); `told` the
    // frames an overflow or underflow stands for, where the device tells
    // (0: it does not).
    void Serve(const void* input, void* output, unsigned long frames, bool overflow, bool underflow,
               double dacTime = 0, double callTime = 0, std::size_t told = 0) {
        const std::size_t block = format.BlockAlign();
        const std::size_t bytes = frames * block;
        if (input != nullptr && TakeForcedOverflow()) {
            forcedOverflowFrames.fetch_add(frames, std::memory_order_relaxed);
            Report(frames);
            input = nullptr;
        }
        if (input != nullptr) {
            const std::size_t put = ring.Write(input, bytes);
            if (put < bytes) lostFrames.fetch_add((bytes - put) / block, std::memory_order_relaxed);
            if (overflow) Report(told > 0 ? told : frames);
        }
        if (output != nullptr) {
            if (const long held = heldOutputCallbackUs.exchange(0, std::memory_order_relaxed); held > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(held));
            lastCallNs.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
            const std::uint64_t first = framesTaken.load(std::memory_order_relaxed);
            const std::size_t got = ring.Read(output, bytes);
            const std::uint64_t taken = first + got / block;
            const bool data = DataIn(first, taken);
            handedFrames += frames;
            if (data) handedDataEnd = handedFrames;
            // Silence before the program's first frame of data is no loss,
            // however the pump's count and its refill interleave: the
            // device's first fill after the start asks for its whole buffer
            // at once. Silence after its latest frame is a gap only once
            // more data follows.
            if (got < bytes) {
                std::memset(static_cast<unsigned char*>(output) + got, format.containerBits == 8 ? 128 : 0, bytes - got);
                if (taken > firstData.load(std::memory_order_acquire)) Defer((bytes - got) / block, 0, taken);
            }
            // A flagged underflow is a report of the device; a gap it shows
            // unflagged is counted as frames only.
            const OutputPeriod period{dacTime, callTime, frames};
            const std::size_t gap = underflow && told > 0
                                        ? told
                                        : OutputGapFrames(previousPeriod, period, format.sampleRate, underflow, showedQueue);
            showedQueue = showedQueue || OutputQueued(period, format.sampleRate);
            if (underflow) {
                ReportBefore(gap, first, taken);
                gapCounter.Restart();
            } else if (dacTime <= 0) {
                gapCounter.Restart();
            } else if (const std::size_t counted = gapCounter.Period(dacTime, frames, data ? gap : 0,
                                                                      format.sampleRate)) {
                lostFrames.fetch_add(counted, std::memory_order_relaxed);
            }
            previousPeriod = period;
            periodFirstFrame.store(framesTaken.load(std::memory_order_relaxed), std::memory_order_relaxed);
            periodDacTime.store(dacTime, std::memory_order_relaxed);
            periodCallTime.store(callTime, std::memory_order_relaxed);
            framesTaken.fetch_add(got / block, std::memory_order_release);
        }
        callbacks.fetch_add(1, std::memory_order_relaxed);
        ::sem_post(&wake);
    }
};

class PortAudioBackend::Stream final : public DeviceStream {
public:
    Stream(CaptureQueue* capture, PlaybackQueue* playback, const std::atomic<DWORD>* volume)
        : capture_(capture), playback_(playback), volume_(volume),
          core_(std::make_shared<StreamCore>(capture != nullptr ? capture->Format() : playback->Format(),
                                             capture != nullptr)),
          scratch_(1024 * core_->format.BlockAlign()) {
        ++PortAudioBackend::Instance().openStreams_;
    }

    MMRESULT Open(const Entry& e) {
        const int paIndex = paIndex_ = e.paIndex;
        server_ = e.server;
        const PcmFormat format = core_->format;
        const bool input = capture_ != nullptr;
        const PaStreamParameters params = ParametersFor(paIndex, format, input);
        // An output on PulseAudio goes to the server through its own client
        // library, which tells the length of each gap the server played.
        const bool pulseOutput = !input && e.server == SoundServer::Pulse && paIndex >= 0;
        const PulseTarget pulseTarget = pulseOutput ? PulseTargetOf(e.info.name) : PulseTarget{};
        if (playback_ != nullptr) Refill();
        // Opening talks to the device (or its server), which may hang: the
        // worker owns what it needs, and closes a stream that opens too late.
        auto core = core_;
        auto result = std::make_shared<PaAnswer>();
        const std::string jackDevice = paIndex < 0 ? e.info.name : std::string();
        const bool inTime = RunBounded(
            [core, params, pulseOutput, pulseTarget, input, format, result, jackDevice] {
                if (const long held = heldOpenUs.exchange(0, std::memory_order_relaxed); held > 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(held));
                if (!jackDevice.empty()) {
                    result->opened = core->jack.Open(jackDevice, input, format, &Stream::Period, &Stream::Finished,
                                                     core.get());
                    return;
                }
                if (pulseOutput) {
                    result->opened = core->pulse.Open(pulseTarget, format, kServerOutputLatency, &Stream::PulsePeriod,
                                                      &Stream::Finished, &Stream::ServerDry, &Stream::ServerGap,
                                                      core.get(), &core->outputLatency);
                    return;
                }
                BoundedPaLock lock;
                if (!lock) {
                    result->locked = false;
                    return;
                }
                PaError e = Pa_OpenStream(&core->stream, input ? &params : nullptr, input ? nullptr : &params,
                                          format.sampleRate, paFramesPerBufferUnspecified, paClipOff,
                                          &Stream::Callback, core.get());
                if (e != paNoError) {
                    core->stream = nullptr;
                    result->error = e;
                    return;
                }
                if (const PaStreamInfo* info = Pa_GetStreamInfo(core->stream); info != nullptr && !input)
                    core->outputLatency = info->outputLatency;
                Pa_SetStreamFinishedCallback(core->stream, &Stream::Finished);
                e = Pa_StartStream(core->stream);
                if (e != paNoError) {
                    Pa_CloseStream(core->stream);
                    core->stream = nullptr;
                    result->error = e;
                }
            },
            [core, paIndex] {
                core->closing.store(true);
                core->jack.Close();
                core->pulse.Close();
                if (core->stream != nullptr) {
                    std::lock_guard lock(PaLock());
                    Pa_AbortStream(core->stream);
                    Pa_CloseStream(core->stream);
                }
                --PortAudioBackend::Instance().openStreams_;
                // The device answered after all: it was slow, not hung.
                PortAudioBackend::Instance().MarkAnsweredLate(paIndex);
            },
            [paIndex] { PortAudioBackend::Instance().MarkUnusable(paIndex); }, kOpenBound,
            // The server that took a JACK stream's client in answers.
            jackDevice.empty() ? std::function<bool()>{} : [core] { return core->jack.Joined(); }, kJoinedOpenBound);
        if (!inTime) {
            openAbandoned_ = true;
            return MMSYSERR_NODRIVER;
        }
        if (!result->locked) return MMSYSERR_NODRIVER;
        if (result->error != paNoError) return ResultOf(result->error);
        if (result->opened != MMSYSERR_NOERROR) return result->opened;
        pump_ = std::thread([this] { Pump(); });
        return MMSYSERR_NOERROR;
    }

    MMRESULT Close() override {
        if (closed_) return closeResult_;
        closed_ = true;
        core_->closing.store(true);
        ::sem_post(&core_->wake);
        if (pump_.joinable()) pump_.join();  // the pump never waits on PortAudio
        if (playback_ != nullptr && !openAbandoned_ && !playback_->Cut() && !playback_->Lost() && dataEnd_ != heardUpTo_)
            PlayOut(dataEnd_, [this] { WaitForCallback(10); });
        // An open left behind closes its stream itself when it comes back.
        closeResult_ = openAbandoned_ ? MMSYSERR_NODRIVER : PortAudioBackend::Instance().CloseBounded(core_, paIndex_, server_);
        return closeResult_;
    }

    ~Stream() override { Close(); }

    // The pump runs on meanwhile (its wake-ups are not taken from it): it
    // hands over the losses found while the last frames play, two hand-overs
    // after them make the count final.
    void WaitPlayed() override {
        if (playback_ == nullptr || closed_ || openAbandoned_ || playback_->Lost()) return;
        const auto nap = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
        const std::uint64_t end = core_->dataEnd.load(std::memory_order_acquire);
        PlayOut(end, nap);
        heardUpTo_ = end;
        const unsigned long from = passes_.load(std::memory_order_acquire);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (passes_.load(std::memory_order_acquire) < from + 2 && std::chrono::steady_clock::now() < deadline &&
               !playback_->Lost())
            nap();
    }

private:
    static int Callback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                        PaStreamCallbackFlags flags, void* user) {
        static_cast<StreamCore*>(user)->Serve(input, output, frames, flags & paInputOverflow,
                                              flags & paOutputUnderflow, time != nullptr ? time->outputBufferDacTime : 0,
                                              time != nullptr ? time->currentTime : 0);
        return paContinue;
    }

    // A JACK server's period, on a JACK device; the frames it missed just
    // before are a report of that size.
    static void Period(void* user, void* pcm, unsigned long frames, std::size_t missed) {
        auto* core = static_cast<StreamCore*>(user);
        const bool input = core->jack.Input();
        core->Serve(input ? pcm : nullptr, input ? nullptr : pcm, frames, missed > 0 && input, missed > 0 && !input, 0,
                    0, missed);
    }

    // A PulseAudio server's request for more, on an output.
    static void PulsePeriod(void* user, void* pcm, unsigned long frames) {
        static_cast<StreamCore*>(user)->Serve(nullptr, pcm, frames, false, false);
    }

    // Silence the PulseAudio server played while the output was dry: a gap
    // in what the program played when its data had begun before the output
    // ran dry (a start that ran dry in the silence before it is none).
    static void ServerDry(void* user) {
        auto* core = static_cast<StreamCore*>(user);
        core->dryAfterData =
            core->framesTaken.load(std::memory_order_acquire) > core->firstData.load(std::memory_order_acquire);
    }
    static void ServerGap(void* user, std::size_t frames, std::int64_t beforeFrame) {
        auto* core = static_cast<StreamCore*>(user);
        if (!core->dryAfterData) {
            // It ran dry before the program's data began: no gap in it.
        } else if (beforeFrame < 0) {
            // Where the server does not tell: play resumed with the latest
            // period it was given.
            core->ReportBefore(frames, core->periodFirstFrame.load(std::memory_order_relaxed),
                               core->framesTaken.load(std::memory_order_relaxed));
        } else if (core->handedDataEnd > static_cast<std::uint64_t>(beforeFrame)) {
            // The server ran dry at the end of a period (each is one write),
            // so a period of data ending after that point played after the
            // gap, however many periods followed it before this notice.
            core->Report(frames);
        } else {
            core->Defer(frames, 1, core->framesTaken.load(std::memory_order_relaxed));
        }
        ::sem_post(&core->wake);
    }

    static void Finished(void* user) {
        auto* core = static_cast<StreamCore*>(user);
        if (!core->closing.load()) {
            core->ended.store(true);
            ::sem_post(&core->wake);
        }
    }

    // Until the next callback, or at most `milliseconds`.
    void WaitForCallback(long milliseconds) {
        timespec until{};
        ::clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_nsec += milliseconds * 1'000'000;
        until.tv_sec += until.tv_nsec / 1'000'000'000;
        until.tv_nsec %= 1'000'000'000;
        ::sem_clockwait(&core_->wake, CLOCK_MONOTONIC, &until);
    }

    // An output that ended whole is heard to its last frame: the ring and
    // the device's buffer still hold it when the last header has come back,
    // and closing aborts the stream. Waits until the callback has taken the
    // ring's frames up to `end` and the device's time has reached the last
    // of them, at most the ring's and the device's latency and a margin (a
    // device that stopped asking for data is not waited for longer).
    // `wait` waits a little, for a callback where it may.
    void PlayOut(std::uint64_t end, const std::function<void()>& wait) {
        using namespace std::chrono;
        const double rate = core_->format.sampleRate;
        const auto ringTime = duration<double>(static_cast<double>(core_->ring.Capacity() / core_->format.BlockAlign()) / rate);
        const auto deadline = steady_clock::now() + duration_cast<nanoseconds>(ringTime) + milliseconds(250) +
                              duration_cast<nanoseconds>(duration<double>(core_->outputLatency));
        while (core_->framesTaken.load(std::memory_order_acquire) < end && !core_->ended.load()) {
            if (steady_clock::now() > deadline) return;
            wait();
        }
        // The last frame reaches the device's output this long after the
        // call that took it; without the device's times, its latency.
        const double dac = core_->periodDacTime.load(std::memory_order_relaxed);
        const double call = core_->periodCallTime.load(std::memory_order_relaxed);
        const double into = static_cast<double>(end - std::min(end, core_->periodFirstFrame.load())) / rate;
        const double ahead = dac > 0 && call > 0 && dac >= call ? dac - call + into : core_->outputLatency + into;
        std::this_thread::sleep_until(std::min(deadline, steady_clock::now() + duration_cast<nanoseconds>(duration<double>(ahead))));
    }

    void Refill() {
        const std::size_t block = core_->format.BlockAlign();
        SpscRing& ring = core_->ring;
        const std::int64_t lastCall = core_->lastCallNs.load(std::memory_order_relaxed);
        const double sinceCall =
            lastCall == 0 ? 0.0
                          : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch() -
                                                          std::chrono::steady_clock::duration(lastCall))
                                .count();
        const std::size_t target = OutputFillTarget(core_->ringBase, sinceCall, core_->outputLatency,
                                                    core_->format.sampleRate, ring.Capacity() / block);
        // Where the program's headers have run dry, silence goes in only to
        // keep half the ring's base in it (the device cannot take that
        // before the pump's next wake-up): with more in hand the pump waits
        // for the next header, and the program's thread, starting or held
        // up, makes no gap.
        const std::size_t low = core_->ringBase / 2;
        while (ring.Readable() / block < target) {
            const std::size_t readable = ring.Readable() / block;
            std::size_t n = std::min(target - readable, scratch_.size() / block);
            std::size_t data = 0;
            if (readable >= low) {
                n = playback_->PullUntilDry(scratch_.data(), n, &data);
                if (n == 0) break;
            } else {
                n = std::min(n, low - readable);
                data = playback_->Pull(scratch_.data(), n);
            }
            if (data > 0) {
                dataEnd_ = ringFrames_ + data;
                if (core_->firstData.load(std::memory_order_relaxed) == std::numeric_limits<std::uint64_t>::max())
                    core_->firstData.store(ringFrames_, std::memory_order_release);
            }
            ringFrames_ += n;
            const DWORD v = volume_ != nullptr ? volume_->load() : 0xFFFFFFFFu;
            const PcmFormat& f = core_->format;
            if (v != 0xFFFFFFFFu)
                for (std::size_t i = 0; i < n * f.channels; ++i) {
                    const DWORD level = (f.channels == 2 && i % 2 == 1) ? v >> 16 : v & 0xFFFF;
                    const std::int64_t s = ReadSample(scratch_.data(), i, f);
                    WriteSample(scratch_.data(), i, f, static_cast<std::int32_t>(s * level / 0xFFFF));
                }
            // The data's end is published before its frames are in the ring:
            // a callback that takes them then knows they are data (else it
            // could take them for silence, and miss a gap before them).
            core_->dataEnd.store(dataEnd_, std::memory_order_release);
            ring.Write(scratch_.data(), n * block);
        }
    }

    void Drain() {
        const std::size_t block = core_->format.BlockAlign();
        SpscRing& ring = core_->ring;
        while (ring.Readable() >= block) {
            const std::size_t n = std::min(ring.Readable() / block, scratch_.size() / block);
            ring.Read(scratch_.data(), n * block);
            capture_->Deliver(scratch_.data(), n);
        }
    }

    // Hands the callback's loss counts to the queue, before the data that
    // follows them.
    void PassOnLosses() {
        const std::size_t frames = core_->lostFrames.exchange(0, std::memory_order_relaxed);
        const unsigned reports = core_->deviceReports.exchange(0, std::memory_order_relaxed);
        const std::size_t reported = core_->reportedFrames.exchange(0, std::memory_order_relaxed);
        if (capture_ != nullptr) {
            if (frames > 0) capture_->CountLost(frames);
            capture_->CountDeviceReports(reports, reported);
        }
        if (playback_ != nullptr) {
            if (frames > 0) playback_->CountLost(frames);
            playback_->CountDeviceReports(reports, reported);
            // Silence with data already in the ring after it is a gap now;
            // else the queue counts it once data is taken after it. Read in
            // this order, the frame is that of all the silence taken or later.
            const std::size_t silent = core_->pendingFrames.exchange(0, std::memory_order_acquire);
            const unsigned silentReports = core_->pendingReports.exchange(0, std::memory_order_acquire);
            const std::uint64_t at = core_->pendingAt.load(std::memory_order_acquire);
            if (dataEnd_ > at) {
                if (silent > 0) playback_->CountLost(silent);
                playback_->CountDeviceReports(silentReports, 0);
            } else if (silent > 0 || silentReports > 0) {
                playback_->CountLostBeforeNextData(silent, silentReports);
            }
        }
        passes_.fetch_add(1, std::memory_order_release);
        PortAudioBackend::Instance().pumpPasses_.fetch_add(1, std::memory_order_release);
    }

    void Pump() {
        using namespace std::chrono;
        // An output's pump keeps the callback's ring of 100 ms filled; at the
        // normal priority a loaded machine held it up for longer. It asks for
        // the lowest real-time priority (quietly refused where the system
        // does not allow it); its work per wake-up is one copy.
        if (playback_ != nullptr) {
            sched_param lowest{};
            lowest.sched_priority = ::sched_get_priority_min(SCHED_FIFO);
            ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &lowest);
        }
        // The time the device has not called for is counted in time the
        // program ran (RunningClock): a process stopped and continued, or a
        // pump held up by a loaded machine, found the device silent for as
        // long as the pause lasted, though it had no chance to call then.
        const milliseconds wait(playback_ != nullptr ? 20 : 100);
        RunningClock silence(wait, kRunningPause);
        unsigned long lastCount = 0;
        while (!core_->closing.load()) {
            // Woken by the callback; the time-out only serves the loss check.
            // An output's pump also wakes while the device does not call, to
            // fill the ring for the call after the hold-up.
            WaitForCallback(static_cast<long>(wait.count()));
            if (core_->closing.load()) break;
            if (!PortAudioBackend::Instance().pumpsHeld_.load()) {
                PassOnLosses();
                if (capture_ != nullptr) Drain();
                if (playback_ != nullptr) Refill();
            }
            const unsigned long count = core_->callbacks.load(std::memory_order_relaxed);
            if (count != lastCount) {
                lastCount = count;
                silence.Restart();
            }
            if (core_->ended.load()) {
                Lose(MMSYSERR_NODRIVER);
                return;
            }
            // A device that has not asked for data for two seconds is gone,
            // unless its sound server still answers: then the server is slow
            // (a loaded machine), and the device is given as long again. A
            // server that does not answer is not answering, not gone. A
            // sound server may take a while to wake an idle source: the first
            // call gets five seconds.
            if (silence.Look() > (lastCount == 0 ? seconds(5) : seconds(2))) {
                const ServerAnswer answer =
                    server_ == SoundServer::None ? ServerAnswer::Refuses : AskServer(server_, kCloseBound);
                if (answer != ServerAnswer::Answers) {
                    Lose(answer == ServerAnswer::Silent ? WAVERR_NOTANSWERING : MMSYSERR_NODRIVER);
                    return;
                }
                silence.Restart();
            }
        }
    }

    void Lose(MMRESULT as) {
        if (capture_ != nullptr) capture_->Lose(as);
        if (playback_ != nullptr) playback_->Lose(as);
    }

    CaptureQueue* capture_;
    PlaybackQueue* playback_;
    const std::atomic<DWORD>* volume_;
    std::shared_ptr<StreamCore> core_;
    std::vector<BYTE> scratch_;
    std::thread pump_;
    int paIndex_ = -1;
    SoundServer server_ = SoundServer::None;  // the server the device goes through
    bool openAbandoned_ = false;
    bool closed_ = false;
    // Output, on the pump: frames written to the ring, and the count up to
    // the last frame taken from a header.
    std::uint64_t ringFrames_ = 0;
    std::uint64_t dataEnd_ = 0;
    std::atomic<unsigned long> passes_{0};  // the pump's hand-overs of the losses
    std::uint64_t heardUpTo_ = 0;            // the caller's: the data's end WaitPlayed waited for
    MMRESULT closeResult_ = MMSYSERR_NOERROR;
};

MMRESULT PortAudioBackend::CloseBounded(const std::shared_ptr<StreamCore>& core, int paIndex, SoundServer server) {
    if (core->stream == nullptr && !core->jack.IsOpen() && !core->pulse.IsOpen()) {
        --openStreams_;
        return MMSYSERR_NOERROR;
    }
    // The worker owns what the callback may still touch; when the device
    // does not let go in time the worker is left behind with it.
    if (RunBounded([this, core] {
            if (const long held = heldCloseUs.exchange(0, std::memory_order_relaxed); held > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(held));
            if (core->jack.IsOpen()) {
                core->jack.Close();
            } else if (core->pulse.IsOpen()) {
                core->pulse.Close();
            } else {
                std::lock_guard lock(PaLock());
                Pa_AbortStream(core->stream);
                Pa_CloseStream(core->stream);
            }
            --openStreams_;
        },
        // A close that comes back late let go of a slow device, not a hung one.
        [paIndex] { PortAudioBackend::Instance().MarkAnsweredLate(paIndex); },
        [this, paIndex] { MarkUnusable(paIndex); }, kCloseBound,
        // Nor is a close hung while its device's sound server answers.
        SlowWhileAnswering(server), kOpenBound))
        return MMSYSERR_NOERROR;
    return MMSYSERR_NODRIVER;
}

void PortAudioBackend::MarkUnusable(int paIndex) {
    std::lock_guard lock(unusableMutex_);
    unusable_.insert(paIndex);
}

void PortAudioBackend::MarkAnsweredLate(int paIndex) {
    std::lock_guard lock(unusableMutex_);
    if (const auto it = unusable_.find(paIndex); it != unusable_.end()) unusable_.erase(it);
}

bool PortAudioBackend::Unusable(int paIndex) {
    std::lock_guard lock(unusableMutex_);
    return unusable_.count(paIndex) != 0;
}

// ----------------------------------------------------------------- backend --

PortAudioBackend& PortAudioBackend::Instance() {
    // Never destroyed: a listing, or a close left behind, may still run on a
    // worker while the program exits. PortAudio is ended at exit by the guard
    // below when nothing uses it any more.
    static PortAudioBackend* instance = new PortAudioBackend;
    static struct EndAtExit {
        ~EndAtExit() { instance->Terminate(); }
    } endAtExit;
    return *instance;
}

void PortAudioBackend::Terminate() {
    {
        // A listing still running at exit is left alone.
        std::unique_lock lock(listMutex_);
        if (listing_ && !listCondition_.wait_for(lock, kCloseBound, [this] { return listed_; })) return;
    }
    // PortAudio's JACK host, should it start after all, asserts, aborting
    // the program, when it ends after the JACK server has gone away; the
    // end of the process closes its client as well, so with that host
    // PortAudio is left as it is.
    if (jackHost_) return;
    if (available_ && openStreams_.load() == 0 && PaLock().try_lock()) {
        QuietStderr quiet;
        Pa_Terminate();
        available_ = false;
        PaLock().unlock();
    }
}

PortAudioBackend::~PortAudioBackend() = default;

void PortAudioBackend::HoldPumpsForTest(bool held) { pumpsHeld_.store(held); }

unsigned long PortAudioBackend::PumpPassesForTest() { return pumpPasses_.load(std::memory_order_acquire); }

void PortAudioBackend::HoldNextOpenForTest(std::chrono::microseconds hold) {
    heldOpenUs.store(static_cast<long>(hold.count()));
}

void PortAudioBackend::HoldNextCloseForTest(std::chrono::microseconds hold) {
    heldCloseUs.store(static_cast<long>(hold.count()));
}

void PortAudioBackend::HoldNextOutputCallbackForTest(std::chrono::microseconds hold) {
    heldOutputCallbackUs.store(static_cast<long>(hold.count()));
}

void PortAudioBackend::ForceOverflowForTest(unsigned callbacks) { forcedOverflows.fetch_add(callbacks); }

std::size_t PortAudioBackend::ForcedOverflowFramesForTest() { return forcedOverflowFrames.load(); }

void PortAudioBackend::StartListing(std::unique_lock<std::mutex>&) {
    if (listed_ || listing_) return;
    listing_ = true;
    listDeadline_ = std::chrono::steady_clock::now() + kListBound;
    std::thread([this] {
        {
            std::unique_lock lock(listMutex_);
            listCondition_.wait(lock, [this] { return !listingHeld_; });
        }
        Listing listing = ListAgainOnceAnswered(List());
        {
            // The callers' notices only post to their threads: they go out
            // before anyone sees the list complete.
            std::lock_guard lock(listMutex_);
            available_ = listing.available;
            jackHost_ = listing.jackHost;
            jackRate_ = listing.jackRate;
            inputs_ = std::move(listing.inputs);
            outputs_ = std::move(listing.outputs);
            defaultInput_ = listing.defaultInput;
            defaultOutput_ = listing.defaultOutput;
            for (std::size_t i = 0; i < outputs_.size(); ++i)
                volumes_.push_back(std::make_unique<std::atomic<DWORD>>(0xFFFFFFFFu));
            listed_ = true;
            // JACK's notice goes out first: the list's end finds it there.
            jackSilent_ = listing.jackSilent;
            if (jackSilent_)
                for (auto& f : whenJackSilent_) f();
            whenJackSilent_.clear();
            for (auto& f : whenListed_) f();
            whenListed_.clear();
        }
        listCondition_.notify_all();
    }).detach();
    std::thread([this] { WatchListing(); }).detach();
}

void PortAudioBackend::WatchListing() {
    struct Judged {
        std::atomic<bool>& judged;
        ~Judged() { judged.store(true); }
    } judged{listingJudged_};
    {
        // The servers are asked early enough for their answer, bounded by
        // kCloseBound, to come before the listing's bound.
        std::unique_lock lock(listMutex_);
        if (listCondition_.wait_until(lock, listDeadline_ - kCloseBound - kAskMargin, [this] { return listed_; }))
            return;
    }
    // Late: a server it talks to may have stopped. Both are asked at once.
    // Their answers are not kept: a device that fails after the listing
    // asks its server afresh.
    auto pulse = std::async(std::launch::async, [] { return AskServer(SoundServer::Pulse, kCloseBound, false); });
    // A listing still waiting for its JACK client is told of by that
    // client's own bound.
    auto jack = std::async(std::launch::async, [this] {
        return listingPastJack_.load() ? AskServer(SoundServer::Jack, kCloseBound, false) : ServerAnswer::Answers;
    });
    std::vector<std::string> silent;
    std::vector<Entry> marked;
    for (auto [server, answer] : {std::pair{SoundServer::Pulse, pulse.get()}, std::pair{SoundServer::Jack, jack.get()}}) {
        if (answer != ServerAnswer::Silent) continue;
        // A JACK server that took the listing's own client in answers: a
        // question that took longer than its bound met a loaded machine.
        if (server == SoundServer::Jack && listingJoinedJack_.load()) continue;
        silent.push_back(ServerName(server));
        for (const std::string& name : ServerDevices(server)) {
            Entry e{-1, DeviceInfo{}, server};
            e.info.name = name;
            e.info.notAnswering = true;
            marked.push_back(std::move(e));
        }
    }
    std::vector<std::function<void(const std::vector<std::string>&)>> tell;
    {
        std::lock_guard lock(listMutex_);
        if (listed_ || silent.empty()) return;  // only slow, after all
        lateTold_ = true;
        silentServers_ = silent;
        // ALSA's devices of a server take both directions.
        markedInputs_ = marked;
        markedOutputs_ = std::move(marked);
        marked_ = true;
        tell.swap(whenLate_);
    }
    listCondition_.notify_all();
    for (auto& f : tell) f(silent);
}

void PortAudioBackend::OnListingLate(std::function<void(const std::vector<std::string>&)> late) {
    std::vector<std::string> silent;
    {
        std::lock_guard lock(listMutex_);
        if (!lateTold_) {
            whenLate_.push_back(std::move(late));
            return;
        }
        silent = silentServers_;
    }
    late(silent);
}

void PortAudioBackend::OnJackSilent(std::function<void()> silent) {
    {
        std::lock_guard lock(listMutex_);
        if (!listed_) {
            whenJackSilent_.push_back(std::move(silent));
            return;
        }
        if (!jackSilent_) return;
    }
    silent();
}

bool PortAudioBackend::Listed() { return Known(Direction::Input) == &inputs_; }

const std::vector<PortAudioBackend::Entry>* PortAudioBackend::Known(Direction d) {
    std::unique_lock lock(listMutex_);
    StartListing(lock);
    const bool input = d == Direction::Input;
    // Marked devices, once there, need no more waiting.
    listCondition_.wait_until(lock, listDeadline_, [this] { return listed_ || marked_; });
    if (listed_) return input ? &inputs_ : &outputs_;
    if (marked_) return input ? &markedInputs_ : &markedOutputs_;
    return nullptr;
}

bool PortAudioBackend::ListInBackground(std::chrono::milliseconds wait, std::function<void()> whenListed) {
    std::unique_lock lock(listMutex_);
    StartListing(lock);
    if (listCondition_.wait_for(lock, wait, [this] { return listed_; })) return true;
    if (whenListed) whenListed_.push_back(std::move(whenListed));
    return false;
}

PortAudioBackend::Listing PortAudioBackend::ListAgainOnceAnswered(Listing l) {
    SoundServer leftOut = SoundServer::None;
    bool silent = false;
    {
        std::lock_guard lock(listMutex_);
        leftOut = std::exchange(leaveOutForTest_, SoundServer::None);
        for (const Entry& e : markedInputs_) silent = silent || e.server == SoundServer::Pulse;
    }
    if (leftOut != SoundServer::None) {
        const SoundServer server = leftOut;
        for (auto* list : {&l.inputs, &l.outputs})
            list->erase(std::remove_if(list->begin(), list->end(), [server](const Entry& e) { return e.server == server; }),
                        list->end());
    }
    // JACK devices are listed by our own client, which asks the server
    // afresh; PortAudio's own JACK host must not be ended (see Terminate).
    if (!silent || !l.available || l.jackHost) return l;
    bool missing = false;
    for (const std::string& name : ServerDevices(SoundServer::Pulse))
        missing = missing || std::none_of(l.inputs.begin(), l.inputs.end(),
                                          [&name](const Entry& e) { return e.info.name == name; });
    if (!missing) return l;
    // The server held the listing past its client library's reply time-out
    // (30 s), and PortAudio left its devices out. They come with the list
    // once the server answers, as marked devices promise: until then the
    // list stays incomplete. A server that has gone leaves the list as it is.
    for (;;) {
        const ServerAnswer answer = AskServer(SoundServer::Pulse, kCloseBound, false);
        if (answer == ServerAnswer::Refuses) return l;
        if (answer == ServerAnswer::Answers) break;
        // Silent: the stopped server is asked again a second after.
        std::this_thread::sleep_for(kCloseBound);
    }
    {
        // Nothing opens a PortAudio device before the list is complete.
        std::lock_guard lock(PaLock());
        QuietStderr quiet;
        Pa_Terminate();
    }
    return List();
}

void PortAudioBackend::LeaveServerOutOfListingForTest(SoundServer server) {
    std::lock_guard lock(listMutex_);
    leaveOutForTest_ = server;
}

std::chrono::steady_clock::time_point PortAudioBackend::ListingStartForTest() {
    std::lock_guard lock(listMutex_);
    return listing_ || listed_ ? listDeadline_ - kListBound : std::chrono::steady_clock::time_point{};
}

void PortAudioBackend::HoldListingForTest() {
    std::lock_guard lock(listMutex_);
    listingHeld_ = true;
}

void PortAudioBackend::HoldListingAfterJackForTest() {
    std::lock_guard lock(listMutex_);
    listingHeldAfterJack_ = true;
}

void PortAudioBackend::ReleaseListingForTest() {
    {
        std::lock_guard lock(listMutex_);
        listingHeld_ = listingHeldAfterJack_ = false;
    }
    listCondition_.notify_all();
}

namespace {

// 25, 50 and 100 ms: a sound server frees a client's place once it has
// handled its disconnection.
void PauseBeforeProbingAgain(int round) { std::this_thread::sleep_for(std::chrono::milliseconds(25 << round)); }

}  // namespace

PortAudioBackend::Listing PortAudioBackend::List() {
    Listing l;
    // A client of a JACK server that died writes to its closed socket: that
    // must fail the call, not end the program.
    struct sigaction pipe {};
    if (::sigaction(SIGPIPE, nullptr, &pipe) == 0 && pipe.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
    SilenceAlsaErrors();
    HoldBackSoundLibraryNoise();
    QuietStderr quiet;
    std::lock_guard lock(PaLock());
    // PortAudio's JACK host would keep a client on the server from here to
    // the end of the process, woken at every period though it carries
    // nothing. A client name one character longer than JACK takes makes its
    // start fail, and PortAudio leaves a host that cannot start out of its
    // list; our own JACK host lists those devices instead (below).
    static const std::string refusedName(static_cast<std::size_t>(jack_client_name_size()), 'K');
    PaJack_SetClientName(refusedName.c_str());
    // Its client open is bounded (JackLibrary.h): a JACK library that does
    // not answer leaves the JACK devices out, and the rest is listed.
    const JackLister jackLister;
    listingJoinedJack_.store(listingJoinedJack_.load() || jackLister.Joined());
    listingPastJack_.store(true);
    const bool jackLeftBehind = !jackLister.Joined() && !JackLibraryAnswers();
    {
        std::unique_lock lock(listMutex_);
        listCondition_.wait(lock, [this] { return !listingHeldAfterJack_; });
    }
    // PortAudio's JACK host and ALSA's JACK plug-in open clients of their
    // own here, each as bounded, and at once refused while one was left
    // behind.
    const bool initialised = Pa_Initialize() == paNoError;
    l.jackSilent = jackLeftBehind || !JackLibraryAnswers();
    if (!initialised) return l;
    l.available = true;
    const PaHostApiIndex jack = Pa_HostApiTypeIdToHostApiIndex(paJACK);
    l.jackHost = jack >= 0;
    const int count = Pa_GetDeviceCount();
    const int defIn = Pa_GetDefaultInputDevice();
    const int defOut = Pa_GetDefaultOutputDevice();
    bool pulseListed = false;
    static constexpr unsigned kRates[] = {11025, 22050, 44100, 48000, 96000, 192000};
    for (int i = 0; i < count; ++i) {
        const PaDeviceInfo* pa = Pa_GetDeviceInfo(i);
        if (pa == nullptr) continue;
        for (const bool input : {true, false}) {
            const int channels = input ? pa->maxInputChannels : pa->maxOutputChannels;
            if (channels <= 0) continue;
            Entry e{i, DeviceInfo{}};
            e.info.name = pa->name != nullptr ? pa->name : "";
            e.info.channels = static_cast<WORD>(std::min(channels, 2));
            e.info.alsaCard = AlsaCardOf(e.info.name.c_str());
            // The servers behind ALSA's plug-ins go by the plug-ins' names;
            // "default" is PulseAudio's when its plug-in is there.
            if (pa->hostApi == jack || e.info.name == "jack")
                e.server = SoundServer::Jack;
            else if (e.info.name == "pulse" || e.info.name == "default")
                e.server = SoundServer::Pulse;
            pulseListed = pulseListed || e.info.name == "pulse";
            // Advertise a standard rate when the device takes 16 bits at it.
            const unsigned taken = FormatsTaken(
                6, e.server != SoundServer::None,
                [&](int r) {
                    const PcmFormat f{e.info.channels, kRates[r], 16, 16};
                    const PaStreamParameters p = ParametersFor(i, f, input);
                    return static_cast<int>(Pa_IsFormatSupported(input ? &p : nullptr, input ? nullptr : &p, kRates[r]));
                },
                PauseBeforeProbingAgain);
            for (unsigned r = 0; r < 6; ++r)
                if ((taken & (1u << r)) != 0) e.info.formats |= StandardFormatBits(kRates[r], kRates[r], e.info.channels);
            auto& list = input ? l.inputs : l.outputs;
            if (i == (input ? defIn : defOut)) (input ? l.defaultInput : l.defaultOutput) = static_cast<std::ptrdiff_t>(list.size());
            list.push_back(std::move(e));
        }
    }
    if (!pulseListed)
        for (auto* list : {&l.inputs, &l.outputs})
            for (Entry& e : *list)
                if (e.info.name == "default") e.server = SoundServer::None;
    // The devices of a JACK server follow, where PortAudio's JACK host had
    // them, under the names it gave them; the list keeps its numbers while
    // their clients come and go.
    if (!l.jackHost) {
        const JackListing jackListing = jackLister.List();
        l.jackRate = jackListing.rate;
        for (std::size_t k = 0; k < jackListing.devices.size(); ++k) {
            const JackDevice& d = jackListing.devices[k];
            for (const bool input : {true, false}) {
                const unsigned channels = input ? d.inputs : d.outputs;
                if (channels == 0) continue;
                Entry e{-1 - static_cast<int>(k), DeviceInfo{}, SoundServer::Jack};
                e.info.name = d.name;
                e.info.channels = static_cast<WORD>(std::min(channels, 2u));
                e.info.formats = StandardFormatBits(jackListing.rate, jackListing.rate, e.info.channels);
                (input ? l.inputs : l.outputs).push_back(std::move(e));
            }
        }
    }
    // The format probes of ALSA's "jack" device open clients too.
    l.jackSilent = l.jackSilent || !JackLibraryAnswers();
    return l;
}

bool PortAudioBackend::Available() { return Listed() && available_; }

const PortAudioBackend::Entry* PortAudioBackend::Find(Direction d, std::size_t index) {
    const std::vector<Entry>* list = Known(d);
    return list != nullptr && index < list->size() ? &(*list)[index] : nullptr;
}

std::size_t PortAudioBackend::DeviceCount(Direction d) {
    const std::vector<Entry>* list = Known(d);
    return list != nullptr ? list->size() : 0;
}

DeviceInfo PortAudioBackend::Device(Direction d, std::size_t index) {
    const Entry* e = Find(d, index);
    return e != nullptr ? e->info : DeviceInfo{};
}

std::ptrdiff_t PortAudioBackend::DefaultDevice(Direction d) {
    if (!Listed()) return -1;
    return d == Direction::Input ? defaultInput_ : defaultOutput_;
}

MMRESULT PortAudioBackend::Failure(const Entry& e, MMRESULT result, std::optional<ServerAnswer> asked) {
    if (result == MMSYSERR_NOERROR || e.server == SoundServer::None) return result;
    if (e.info.notAnswering) return WAVERR_NOTANSWERING;  // its server was silent the listing through
    // A server that did not answer the call's own question, a moment ago, is
    // not asked again: that question is still out on a stopped server, and a
    // second one would wait its whole bound behind it, a second more before
    // the person hears why the device failed.
    if (asked && *asked != ServerAnswer::Answers) return WAVERR_NOTANSWERING;
    return AskServer(e.server, kCloseBound) == ServerAnswer::Answers ? result : WAVERR_NOTANSWERING;
}

MMRESULT PortAudioBackend::Supports(Direction d, std::size_t index, const PcmFormat& format) {
    const Entry* e = Find(d, index);
    if (e == nullptr) return MMSYSERR_BADDEVICEID;
    if (e->info.notAnswering || Unusable(e->paIndex)) return Failure(*e, MMSYSERR_NODRIVER);
    // A JACK device takes any sample format at the server's rate.
    if (e->paIndex < 0)
        return Failure(*e, format.sampleRate == jackRate_ && format.channels <= e->info.channels ? MMSYSERR_NOERROR
                                                                                                  : WAVERR_BADFORMAT);
    const bool input = d == Direction::Input;
    const PaStreamParameters p = ParametersFor(e->paIndex, format, input);
    // Probing opens the device, which may hang like an open.
    auto answer = std::make_shared<PaAnswer>();
    const bool onServer = e->server != SoundServer::None;
    std::optional<ServerAnswer> serverAnswer;
    const bool inTime = RunBounded([p, input, rate = format.sampleRate, answer, onServer] {
        if (const long held = heldOpenUs.exchange(0, std::memory_order_relaxed); held > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(held));
        BoundedPaLock lock;
        answer->locked = static_cast<bool>(lock);
        if (!lock) return;
        // A sound server past its limit of clients refuses a connection now
        // and then: that is no answer about the format, and is asked again.
        FormatsTaken(
            1, onServer,
            [&](int) {
                answer->error = Pa_IsFormatSupported(input ? &p : nullptr, input ? nullptr : &p, rate);
                return static_cast<int>(answer->error);
            },
            PauseBeforeProbingAgain);
    },
        // A probe that comes back late found a slow device, not a hung one.
        [paIndex = e->paIndex] { PortAudioBackend::Instance().MarkAnsweredLate(paIndex); },
        [this, paIndex = e->paIndex] { MarkUnusable(paIndex); }, kCloseBound,
        // Nor is a probe hung while its device's sound server answers.
        SlowWhileAnswering(e->server, &serverAnswer), kOpenBound);
    if (!inTime) return Failure(*e, MMSYSERR_NODRIVER, serverAnswer);
    if (!answer->locked) return Failure(*e, MMSYSERR_NODRIVER);
    const PaError r = answer->error;
    if (r == paFormatIsSupported) return MMSYSERR_NOERROR;
    const MMRESULT m = ResultOf(r);
    return Failure(*e, m == MMSYSERR_BADDEVICEID ? MMSYSERR_NODRIVER : (m == MMSYSERR_ALLOCATED ? m : WAVERR_BADFORMAT));
}

MMRESULT PortAudioBackend::OpenCapture(std::size_t index, CaptureQueue& queue, std::unique_ptr<DeviceStream>* stream) {
    const Entry* e = Find(Direction::Input, index);
    if (e == nullptr) return MMSYSERR_BADDEVICEID;
    if (e->info.notAnswering || Unusable(e->paIndex)) return Failure(*e, MMSYSERR_NODRIVER);
    auto s = std::make_unique<Stream>(&queue, nullptr, nullptr);
    if (const MMRESULT r = s->Open(*e)) return Failure(*e, r);
    *stream = std::move(s);
    return MMSYSERR_NOERROR;
}

MMRESULT PortAudioBackend::OpenPlayback(std::size_t index, PlaybackQueue& queue, std::unique_ptr<DeviceStream>* stream) {
    const Entry* e = Find(Direction::Output, index);
    if (e == nullptr) return MMSYSERR_BADDEVICEID;
    if (e->info.notAnswering || Unusable(e->paIndex)) return Failure(*e, MMSYSERR_NODRIVER);
    auto s = std::make_unique<Stream>(nullptr, &queue, volumes_[index].get());
    if (const MMRESULT r = s->Open(*e)) return Failure(*e, r);
    *stream = std::move(s);
    return MMSYSERR_NOERROR;
}

MMRESULT PortAudioBackend::GetVolume(std::size_t outputIndex, DWORD* volume) {
    if (!Listed() || outputIndex >= volumes_.size()) return MMSYSERR_BADDEVICEID;
    *volume = volumes_[outputIndex]->load();
    return MMSYSERR_NOERROR;
}

MMRESULT PortAudioBackend::SetVolume(std::size_t outputIndex, DWORD volume) {
    if (!Listed() || outputIndex >= volumes_.size()) return MMSYSERR_BADDEVICEID;
    volumes_[outputIndex]->store(volume);
    return MMSYSERR_NOERROR;
}

}  // namespace audio
