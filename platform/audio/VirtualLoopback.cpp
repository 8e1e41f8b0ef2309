/*
 * Emulates a sound device in memory: what open outputs play is mixed and delivered to open inputs,
 * each stream at its own sample rate. One time in nanoseconds, now_, drives everything; a stream's
 * position is a frame index on its own rate's grid, derived from that time. Moving the clock pulls
 * frames from the playback queues into a ring per output, then resamples and sums those rings for
 * each capture queue. The clock is moved by the Advance calls or by a thread that sleeps until the
 * next header is due. mutex_ guards streams, time and faults, clockMutex_ the thread's flags; the
 * two are never held together, and clockControlMutex_ is taken before either. An optional jig
 * filter replaces the left channel with the response of a simulated circuit to the right one.
 */
#include "audio/VirtualLoopback.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

namespace audio {

namespace {

constexpr std::uint64_t kNsPerSecond = 1'000'000'000;
constexpr std::size_t kRingFrames = 16384;  // history of each output; a power of two
constexpr std::uint64_t kStepFrames = 4096; // most frames one stream moves per step (well under the ring)
// Every scratch buffer is sized for this many frames, so the loops in StepLocked must not convert
// more at once.
constexpr std::size_t kChunkFrames = 1024;  // frames converted at a time

// Rounds down where TimeOfFrame rounds up, so the two agree: at 44100 Hz frame 1 is due at 22676
// ns, and FramesAt(22676) is 1 while FramesAt(22675) is still 0. The 128-bit product keeps long
// run times from overflowing.
std::uint64_t FramesAt(std::uint64_t ns, unsigned rate) {
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(ns) * rate / kNsPerSecond);
}

// The earliest time at which `frame` frames of the rate are due.
std::uint64_t TimeOfFrame(std::uint64_t frame, unsigned rate) {
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(frame) * kNsPerSecond + rate - 1) / rate);
}

std::int32_t Saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A level of 0xFFFF is full volume and 0 is silence. The result is never larger in magnitude than
// v, so it needs no Saturate; the product needs 64 bits.
std::int32_t Scale(std::int32_t v, DWORD level) {
    return level == 0xFFFF ? v : static_cast<std::int32_t>(static_cast<std::int64_t>(v) * level / 0xFFFF);
}

}  // namespace

struct VirtualLoopback::Playback {
    PlaybackQueue* queue;
    PcmFormat format;
    std::uint64_t start;   // grid index (at the output's rate) of its first frame
    std::uint64_t pulled;  // grid index of the next frame to take from the queue
    std::vector<std::int32_t> ring;  // 2 x kRingFrames: left and right of the latest frames
    std::vector<BYTE> scratch;
    JigFilter jigFilter;
    JigState jigState;
    std::uint64_t jigGeneration = 0;

    // Frames before the output opened or not yet pulled read as silence. An index more than
    // kRingFrames behind pulled would return a newer frame's sample; the step limit in
    // AdvanceToLocked keeps the inputs from asking for one.
    std::int32_t Frame(std::uint64_t index, int channel) const {
        if (index < start || index >= pulled) return 0;
        return ring[2 * (index % kRingFrames) + static_cast<std::size_t>(channel)];
    }
};

struct VirtualLoopback::Capture {
    CaptureQueue* queue;
    PcmFormat format;
    std::uint64_t next;  // grid index (at the input's rate) of the next frame to deliver
    std::vector<BYTE> scratch;
};

class VirtualLoopback::Stream final : public DeviceStream {
public:
    Stream(VirtualLoopback& owner, const void* endpoint) : owner_(owner), endpoint_(endpoint) {}
    // The endpoint is the address of the stream's list entry, which Detach uses as its key.
    // Entries must therefore keep their address as long as they are listed.
    ~Stream() override { owner_.Detach(endpoint_); }

private:
    VirtualLoopback& owner_;
    const void* endpoint_;
};

VirtualLoopback& VirtualLoopback::Instance() {
    static VirtualLoopback instance;
    return instance;
}

// Forced, because the thread uses this object and has to be joined even while streams are still
// open.
VirtualLoopback::~VirtualLoopback() { StopClock(true); }

std::size_t VirtualLoopback::DeviceCount(Direction) { return 1; }

DeviceInfo VirtualLoopback::Device(Direction, std::size_t) {
    DeviceInfo info;
    info.name = kName;
    info.formats = WAVE_FORMAT_ALL_STANDARD;
    info.channels = 2;
    return info;
}

std::ptrdiff_t VirtualLoopback::DefaultDevice(Direction) { return 0; }

// The checks run in a fixed order: a disconnected device uses up no refusal, and a refusal is
// spent before the filter is asked. The filter is called with mutex_ held.
MMRESULT VirtualLoopback::Supports(Direction d, std::size_t index, const PcmFormat& format) {
    if (index != 0) return MMSYSERR_BADDEVICEID;
    std::lock_guard lock(mutex_);
    if (disconnected_) return MMSYSERR_NODRIVER;
    if (refuseCount_ > 0) {
        --refuseCount_;
        return WAVERR_BADFORMAT;
    }
    if (filter_ && !filter_(d, format)) return WAVERR_BADFORMAT;
    if (format.sampleRate < kMinRate || format.sampleRate > kMaxRate) return WAVERR_BADFORMAT;
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualLoopback::OpenCapture(std::size_t index, CaptureQueue& queue, std::unique_ptr<DeviceStream>* stream) {
    if (index != 0) return MMSYSERR_BADDEVICEID;
    {
        std::lock_guard lock(mutex_);
        if (disconnected_) return MMSYSERR_NODRIVER;
        const PcmFormat& f = queue.Format();
        // Recording starts at the current time, so the input hears nothing played before it
        // opened.
        captures_.push_back(Capture{&queue, f, FramesAt(now_, f.sampleRate), std::vector<BYTE>(kChunkFrames * f.BlockAlign())});
        *stream = std::make_unique<Stream>(*this, &captures_.back());
        queue.SetOnQueued([this] { CatchUpAndWake(); });
    }
    // Called after mutex_ is released, since StartClockIfNeeded takes clockControlMutex_ first and
    // mutex_ second; the opposite order could deadlock with a concurrent start or stop.
    StartClockIfNeeded();
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualLoopback::OpenPlayback(std::size_t index, PlaybackQueue& queue, std::unique_ptr<DeviceStream>* stream) {
    if (index != 0) return MMSYSERR_BADDEVICEID;
    {
        std::lock_guard lock(mutex_);
        if (disconnected_) return MMSYSERR_NODRIVER;
        const PcmFormat& f = queue.Format();
        // start and pulled begin equal, so the ring counts as empty until the first step pulls
        // frames.
        const std::uint64_t start = FramesAt(now_, f.sampleRate);
        playbacks_.push_back(Playback{&queue, f, start, start, std::vector<std::int32_t>(2 * kRingFrames, 0),
                                      std::vector<BYTE>(kChunkFrames * f.BlockAlign()), JigFilter{}, JigState{}, 0});
        *stream = std::make_unique<Stream>(*this, &playbacks_.back());
        queue.SetOnQueued([this] { CatchUpAndWake(); });
    }
    StartClockIfNeeded();
    return MMSYSERR_NOERROR;
}

// Runs from the stream's destructor. It may end in joining the clock thread, so a stream must not
// be destroyed on that thread.
void VirtualLoopback::Detach(const void* endpoint) {
    {
        std::lock_guard lock(mutex_);
        for (auto it = playbacks_.begin(); it != playbacks_.end(); ++it) {
            if (&*it != endpoint) continue;
            // An output that ended normally still has frames the inputs have not heard, as it is
            // pulled two frames ahead. With the clock at frame 1000, pulled is 1002 and frames
            // 1000 and 1001 are outstanding. Such an output moves to tails_ to be heard to its
            // end; one that was cut, lost, stalled or disconnected goes at once.
            const bool whole = !it->queue->Cut() && !it->queue->Lost() && !stalled_ && !disconnected_;
            if (whole) {
                // The queue may not outlive its stream, and a tail is only read from its ring,
                // never pulled.
                it->queue = nullptr;
                tails_.splice(tails_.end(), playbacks_, it);
            } else {
                playbacks_.erase(it);
            }
            // The loop must end here: the iterator is either erased or now belongs to tails_.
            break;
        }
        captures_.remove_if([endpoint](const Capture& c) { return &c == endpoint; });
    }
    StopClock();
}

MMRESULT VirtualLoopback::GetVolume(std::size_t outputIndex, DWORD* volume) {
    if (outputIndex != 0) return MMSYSERR_BADDEVICEID;
    std::lock_guard lock(mutex_);
    if (disconnected_) return MMSYSERR_NODRIVER;
    *volume = volume_;
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualLoopback::SetVolume(std::size_t outputIndex, DWORD volume) {
    if (outputIndex != 0) return MMSYSERR_BADDEVICEID;
    std::lock_guard lock(mutex_);
    if (disconnected_) return MMSYSERR_NODRIVER;
    // The low word is the left level, the high word the right. It applies to frames as they are
    // pulled, so those already in a ring keep the old level.
    volume_ = volume;
    return MMSYSERR_NOERROR;
}

// ------------------------------------------------------------------- clock --

unsigned VirtualLoopback::DefaultRateLocked() const {
    if (!captures_.empty()) return captures_.front().format.sampleRate;
    if (!playbacks_.empty()) return playbacks_.front().format.sampleRate;
    return 48000;
}

// Counts frames at the rate DefaultRateLocked picks: the first input's, else the first output's,
// else 48000.
void VirtualLoopback::AdvanceFrames(std::uint64_t frames) {
    std::lock_guard lock(mutex_);
    const unsigned rate = DefaultRateLocked();
    AdvanceToLocked(TimeOfFrame(FramesAt(now_, rate) + frames, rate));
}

void VirtualLoopback::AdvanceFrames(std::uint64_t frames, unsigned rate) {
    if (rate == 0) return;
    std::lock_guard lock(mutex_);
    // Counting from the whole frame reached so far keeps repeated calls from drifting. At 44100
    // Hz, two calls of one frame from time 0 give 22676 ns and then 45352 ns, exactly the times of
    // frames 1 and 2.
    AdvanceToLocked(TimeOfFrame(FramesAt(now_, rate) + frames, rate));
}

void VirtualLoopback::AdvanceMilliseconds(std::uint64_t milliseconds) {
    std::lock_guard lock(mutex_);
    AdvanceToLocked(now_ + milliseconds * 1'000'000);
}

bool VirtualLoopback::RestartClock() {
    std::lock_guard lock(mutex_);
    // Open streams hold grid indexes of the current time, which would lie far in the future after
    // a reset to 0. Tails hold such indexes too, so they are dropped.
    if (!playbacks_.empty() || !captures_.empty()) return false;
    tails_.clear();
    now_ = 0;
    return true;
}

void VirtualLoopback::AdvanceToLocked(std::uint64_t nanoseconds) {
    while (now_ < nanoseconds) {
        unsigned maxRate = 0;
        for (const Playback& p : playbacks_) maxRate = std::max(maxRate, p.format.sampleRate);
        for (const Capture& c : captures_) maxRate = std::max(maxRate, c.format.sampleRate);
        // With no open stream there is nothing to move, so time jumps straight to the target.
        if (maxRate == 0) {
            now_ = nanoseconds;
            return;
        }
        // Small steps keep every output's history within its ring.
        now_ = std::min(nanoseconds, now_ + kStepFrames * kNsPerSecond / maxRate);
        StepLocked();
    }
}

void VirtualLoopback::StepLocked() {
    if (stalled_ || disconnected_) {
        // Time passes but nothing moves: no header is filled or played.
        for (Playback& p : playbacks_) {
            // The position moves on without pulling, so the queue resumes where it stopped. The
            // skipped slots are zeroed because they now count as pulled and would otherwise replay
            // old ring contents. The second loop condition stops after one full ring, since more
            // would only clear the same slots again.
            const std::uint64_t target = FramesAt(now_, p.format.sampleRate) + 2;
            for (std::uint64_t i = p.pulled; i < target && i < p.pulled + kRingFrames; ++i) {
                p.ring[2 * (i % kRingFrames)] = 0;
                p.ring[2 * (i % kRingFrames) + 1] = 0;
            }
            p.pulled = std::max(p.pulled, target);
        }
        // Input frames that fall due during the fault are skipped, not delivered later.
        for (Capture& c : captures_) c.next = std::max(c.next, FramesAt(now_, c.format.sampleRate));
        return;
    }

    // Outputs first, two frames ahead of the clock, so that every input frame
    // due now finds both neighbours it interpolates between.
    const DWORD volume = volume_;
    for (Playback& p : playbacks_) {
        const PcmFormat& f = p.format;
        const bool jig = jig_.Type != JigCircuit::None;
        // SetJig only raises the generation; each output designs its own filter here, as the
        // coefficients depend on its sample rate. The filter's history is cleared along with it,
        // since it belongs to the old coefficients.
        if (jig && p.jigGeneration != jigGeneration_) {
            p.jigFilter = JigFilter::Design(jig_, f.sampleRate);
            p.jigState = JigState{};
            p.jigGeneration = jigGeneration_;
        }
        const std::uint64_t target = FramesAt(now_, f.sampleRate) + 2;
        while (p.pulled < target) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(target - p.pulled, kChunkFrames));
            // Pull returns how many frames the queue supplied, and the shortfall is counted as
            // silent. All n frames of scratch are converted below whatever it returned.
            silentOutputFrames_ += n - p.queue->Pull(p.scratch.data(), n);
            for (std::size_t k = 0; k < n; ++k) {
                const std::size_t slot = 2 * ((p.pulled + k) % kRingFrames);
                std::int32_t left, right;
                if (f.channels == 2) {
                    left = ReadSample(p.scratch.data(), 2 * k, f);
                    right = ReadSample(p.scratch.data(), 2 * k + 1, f);
                } else {
                    left = right = ReadSample(p.scratch.data(), k, f);
                }
                // The right channel is scaled first because the jig takes it as its drive signal.
                // With a jig, the left sample that was played and the left volume are both
                // ignored.
                right = Scale(right, volume >> 16);
                if (jig)
                    left = Saturate(std::llround(p.jigState.Step(p.jigFilter, right)));
                else
                    left = Scale(left, volume & 0xFFFF);
                p.ring[slot] = left;
                p.ring[slot + 1] = right;
            }
            p.pulled += n;
        }
    }

    for (Capture& c : captures_) {
        const PcmFormat& f = c.format;
        const std::uint64_t due = FramesAt(now_, f.sampleRate);
        while (c.next < due) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(due - c.next, kChunkFrames));
            for (std::size_t k = 0; k < n; ++k) {
                const std::uint64_t g = c.next + k;
                // Sums are kept in 64 bits and saturated only when written, so loud outputs that
                // cancel each other are not clipped on the way.
                std::int64_t left = 0, right = 0;
                auto heard = [&](const Playback& p) {
                    if (p.format.sampleRate == f.sampleRate) {
                        left += p.Frame(g, 0);
                        right += p.Frame(g, 1);
                        return;
                    }
                    // Position g * rate_out / rate_in on the output's grid.
                    const std::uint64_t num = g * p.format.sampleRate;
                    const std::uint64_t at = num / f.sampleRate;
                    const std::int64_t rem = static_cast<std::int64_t>(num % f.sampleRate);
                    for (int ch = 0; ch < 2; ++ch) {
                        const std::int64_t a = p.Frame(at, ch);
                        // Since a is 64-bit, the difference between two samples of opposite full
                        // scale does not overflow.
                        const std::int64_t v = rem == 0 ? a : a + (p.Frame(at + 1, ch) - a) * rem / f.sampleRate;
                        (ch == 0 ? left : right) += v;
                    }
                };
                for (const Playback& p : playbacks_) heard(p);
                for (const Playback& p : tails_) heard(p);
                if (f.channels == 2) {
                    WriteSample(c.scratch.data(), 2 * k, f, Saturate(left));
                    WriteSample(c.scratch.data(), 2 * k + 1, f, Saturate(right));
                } else {
                    // A mono input gets the average of what a stereo input would record, so each
                    // side is clipped first. A left sum of 3,000,000,000 with a silent right
                    // becomes 2,147,483,647 and then 1,073,741,823.
                    WriteSample(c.scratch.data(), k, f, Saturate((Saturate(left) + static_cast<std::int64_t>(Saturate(right))) / 2));
                }
            }
            c.queue->Deliver(c.scratch.data(), n);
            c.next += n;
        }
    }
    // A tail goes once the clock has reached its last pulled frame. This comes after the inputs
    // have read it.
    tails_.remove_if([this](const Playback& p) { return FramesAt(now_, p.format.sampleRate) >= p.pulled; });
}

void VirtualLoopback::UseManualClock() {
    {
        std::lock_guard lock(clockMutex_);
        manual_ = true;
    }
    // With manual_ already set, StopClock ends the thread even though streams are open, and no new
    // one can start in between. Once it returns, time moves only through the Advance calls.
    StopClock();
}

void VirtualLoopback::UseRealTimeClock() {
    {
        std::lock_guard lock(clockMutex_);
        manual_ = false;
    }
    StartClockIfNeeded();
}

void VirtualLoopback::StartClockIfNeeded() {
    // Keeps a start from slipping in while StopClock joins. clockThread_ is already moved out by
    // then, so a start would clear clockStop_, the old thread could miss its stop, and the join
    // would hang.
    std::lock_guard control(clockControlMutex_);
    {
        std::lock_guard lock(mutex_);
        if (playbacks_.empty() && captures_.empty()) return;
    }
    std::lock_guard lock(clockMutex_);
    if (manual_ || clockThread_.joinable()) return;
    clockStop_ = false;
    clockThread_ = std::thread([this] { ClockThread(); });
}

void VirtualLoopback::StopClock(bool force) {
    std::lock_guard control(clockControlMutex_);
    bool idle;
    {
        std::lock_guard lock(mutex_);
        // A stream opened just after this look does not lose its clock: its own StartClockIfNeeded
        // waits for clockControlMutex_ and starts a new thread after the join.
        idle = playbacks_.empty() && captures_.empty();
    }
    std::thread thread;
    {
        std::lock_guard lock(clockMutex_);
        if (!clockThread_.joinable() || (!force && !idle && !manual_)) return;
        clockStop_ = true;
        // Moved to a local so that the join runs without clockMutex_, which the thread needs to
        // leave its wait and finish.
        thread = std::move(clockThread_);
    }
    clockWake_.notify_all();
    thread.join();
}

// Moves now_ and clockLast_ together, so that both name the same instant. ClockThread relies on
// this to turn a device time into a wake-up time.
void VirtualLoopback::CatchUpLocked() {
    const auto now = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - clockLast_).count();
    clockLast_ = now;
    AdvanceToLocked(now_ + static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed, 0)));
}

// Called by a queue when a header is queued, and takes mutex_ itself, so the caller must not hold
// it. Under the manual clock realTime_ is false and no time passes here.
void VirtualLoopback::CatchUpAndWake() {
    {
        std::lock_guard state(mutex_);
        if (realTime_) {
            CatchUpLocked();
            // A stream hands its headers back one after another, so most
            // come due after the one the clock already sleeps for: waking it
            // for those would only have it work out the same time again.
            const std::optional<std::uint64_t> due = NextDueLocked();
            // If the clock sleeps until 10 ms, a header due at 20 ms leaves it asleep and one due
            // at 5 ms wakes it. With no plan it sleeps without limit, so it is always woken.
            if (clockPlanned_ && (!due || *due >= *clockPlanned_)) return;
        }
    }
    WakeClock();
}

void VirtualLoopback::WakeClock() {
    {
        std::lock_guard lock(clockMutex_);
        // The flag, not the notification, carries the wake: if the thread is busy planning rather
        // than waiting, it finds the flag set and does not go to sleep on an outdated plan.
        clockKicked_ = true;
    }
    clockWake_.notify_all();
}

std::optional<std::uint64_t> VirtualLoopback::NextDueLocked() const {
    // The earliest time at which a header of an open stream comes back: an
    // output's when the device, two frames ahead of the clock, has taken the
    // last frame of the header it plays; an input's when the header it
    // fills is full. Nothing else needs the clock to move on time: frames
    // no header waits for are accounted for whenever it next moves.
    if (stalled_ || disconnected_) return std::nullopt;
    std::optional<std::uint64_t> due;
    auto consider = [&](std::uint64_t frame, unsigned rate) {
        const std::uint64_t t = std::max(now_, TimeOfFrame(frame, rate));
        if (!due || t < *due) due = t;
    };
    for (const Playback& p : playbacks_) {
        const std::ptrdiff_t left = p.queue->FramesToNextDone();
        // A negative count means that no header is waiting in this queue.
        if (left < 0) continue;
        const std::uint64_t last = p.pulled + static_cast<std::uint64_t>(left);
        // With the clock at frame 1000 and pulled at 1002, a header with 480 frames left ends at
        // 1482 and is fully taken when the clock reaches 1480. The test for 2 keeps the unsigned
        // subtraction from wrapping near time 0.
        consider(last >= 2 ? last - 2 : 0, p.format.sampleRate);
    }
    for (const Capture& c : captures_) {
        const std::ptrdiff_t left = c.queue->FramesToNextDone();
        if (left < 0) continue;
        consider(c.next + static_cast<std::uint64_t>(left), c.format.sampleRate);
    }
    return due;
}

void VirtualLoopback::ClockThread() {
    // Sleeps until the next header of an open stream is due (or a header is
    // queued, or playing or recording starts), then moves the clock by the
    // real time that passed. With no header queued it sleeps until one is.
    using Clock = std::chrono::steady_clock;
    {
        std::lock_guard state(mutex_);
        // Real time counts from here, so whatever passed before the thread started is not added to
        // now_.
        clockLast_ = Clock::now();
        realTime_ = true;
    }
    std::unique_lock lock(clockMutex_);
    while (!clockStop_) {
        // Cleared before the plan is made: a kick that arrives during planning must survive until
        // the wait below checks it.
        clockKicked_ = false;
        lock.unlock();
        std::optional<Clock::time_point> wake;
        {
            std::lock_guard state(mutex_);
            CatchUpLocked();
            clockPlanned_ = NextDueLocked();
            if (clockPlanned_) wake = clockLast_ + std::chrono::nanoseconds(*clockPlanned_ - now_);
        }
        lock.lock();
        const auto woken = [this] { return clockStop_ || clockKicked_; };
        if (wake)
            clockWake_.wait_until(lock, *wake, woken);
        else
            clockWake_.wait(lock, woken);
    }
    lock.unlock();
    std::lock_guard state(mutex_);
    // From now on a queued header no longer moves the time.
    realTime_ = false;
    clockPlanned_.reset();
}

// ------------------------------------------------------------------ faults --

void VirtualLoopback::RefuseNextOpens(int count) {
    std::lock_guard lock(mutex_);
    // The count is spent by Supports, one for each format query; OpenCapture and OpenPlayback do
    // not look at it.
    refuseCount_ = count;
}

void VirtualLoopback::SetFormatFilter(std::function<bool(Direction, const PcmFormat&)> accept) {
    std::lock_guard lock(mutex_);
    // An empty function lifts the restriction, though the rate limits in Supports still apply.
    filter_ = std::move(accept);
}

void VirtualLoopback::SetStalled(bool stalled) {
    {
        std::lock_guard lock(mutex_);
        stalled_ = stalled;
    }
    // The clock has to plan anew: a stalled device has no next due time, and a released one has
    // one again.
    WakeClock();
}

void VirtualLoopback::Disconnect() {
    std::lock_guard lock(mutex_);
    disconnected_ = true;
    for (Playback& p : playbacks_) p.queue->Lose();
    for (Capture& c : captures_) c.queue->Lose();
}

void VirtualLoopback::Reconnect() {
    {
        std::lock_guard lock(mutex_);
        disconnected_ = false;
    }
    WakeClock();
}

bool VirtualLoopback::Disconnected() const {
    std::lock_guard lock(mutex_);
    return disconnected_;
}

std::size_t VirtualLoopback::OpenStreamCount() const {
    std::lock_guard lock(mutex_);
    return playbacks_.size() + captures_.size();
}

// The least amount queued among the open outputs, so the one closest to running dry decides. No
// open output also gives 0.
std::size_t VirtualLoopback::QueuedOutputFrames() const {
    std::lock_guard lock(mutex_);
    std::optional<std::size_t> least;
    for (const Playback& p : playbacks_) {
        const std::size_t queued = p.queue->QueuedFrames();
        least = least ? std::min(*least, queued) : queued;
    }
    return least.value_or(0);
}

bool VirtualLoopback::OutputLoopsWithoutEnd() const {
    std::lock_guard lock(mutex_);
    for (const Playback& p : playbacks_)
        if (p.queue->LoopsWithoutEnd()) return true;
    return false;
}

std::uint64_t VirtualLoopback::SilentOutputFrames() const {
    std::lock_guard lock(mutex_);
    return silentOutputFrames_;
}

void VirtualLoopback::ResetSilentOutputFrames() {
    std::lock_guard lock(mutex_);
    silentOutputFrames_ = 0;
}

void VirtualLoopback::ClearFaults() {
    std::lock_guard lock(mutex_);
    refuseCount_ = 0;
    filter_ = nullptr;
    stalled_ = false;
    disconnected_ = false;
    volume_ = 0xFFFFFFFFu;
    jig_ = JigCircuit{};
    ++jigGeneration_;
}

void VirtualLoopback::SetJig(const JigCircuit& circuit) {
    std::lock_guard lock(mutex_);
    jig_ = circuit;
    ++jigGeneration_;
}

JigCircuit VirtualLoopback::Jig() const {
    std::lock_guard lock(mutex_);
    return jig_;
}

// Inverts the divider H = Z / (Z + Rref): H = 0.5 gives Z = Rref. Response leaves out the gain and
// the skew, so this is the circuit's own impedance as the digital filter realises it. An open
// circuit has H = 1 and no finite result.
void VirtualLoopback::ImpedanceAt(double f, double sampleRate, long double& re, long double& im) const {
    const JigFilter filter = JigFilter::Design(Jig(), sampleRate);
    long double hr, hi;
    filter.Response(f, sampleRate, hr, hi);
    // Rref H / (1 - H)
    const long double dr = 1 - hr, di = -hi;
    const long double den = dr * dr + di * di;
    const long double rref = Jig().Rref;
    re = rref * (hr * dr + hi * di) / den;
    im = rref * (hi * dr - hr * di) / den;
}

// ---------------------------------------------------------------------- jig --

namespace {

// Polynomials in s, lowest power first.
struct Poly {
    long double c[3] = {0, 0, 0};
};

Poly Add(const Poly& a, const Poly& b) {
    Poly r;
    for (int i = 0; i < 3; ++i) r.c[i] = a.c[i] + b.c[i];
    return r;
}

Poly Times(const Poly& a, long double k) {
    Poly r;
    for (int i = 0; i < 3; ++i) r.c[i] = a.c[i] * k;
    return r;
}

// The bilinear transform of b(s) / a(s) of the given order with
// s = K (1 - z^-1) / (1 + z^-1), normalised to a0 = 1.
void Bilinear(const Poly& b, const Poly& a, int order, long double k, long double* bz, long double* az) {
    auto map = [&](const Poly& p, long double* z) {
        if (order == 2) {
            // Both polynomials are multiplied by (1 + z^-1)^order, which cancels in the quotient.
            // For order 1, b = 1 and a = 1 + s/k map to {1, 1} and {2, 0}, and dividing by a0 = 2
            // gives {0.5, 0.5} and {1, 0}.
            z[0] = p.c[0] + p.c[1] * k + p.c[2] * k * k;
            z[1] = 2 * p.c[0] - 2 * p.c[2] * k * k;
            z[2] = p.c[0] - p.c[1] * k + p.c[2] * k * k;
        } else {
            z[0] = p.c[0] + p.c[1] * k;
            z[1] = p.c[0] - p.c[1] * k;
        }
    };
    map(b, bz);
    map(a, az);
    const long double a0 = az[0];
    for (int i = 0; i <= order; ++i) {
        bz[i] /= a0;
        az[i] /= a0;
    }
}

}  // namespace

JigFilter JigFilter::Design(const JigCircuit& jc, double sampleRate) {
    JigFilter f;
    const long double pi = 3.141592653589793238462643383279502884L;
    const long double w0 = 2 * pi * jc.MatchHz;
    // Chosen so that the digital filter matches the analog circuit exactly at MatchHz, which must
    // lie above 0 and below half the sample rate. For 1000 Hz at 48000 Hz, k is about 95,863
    // instead of the plain 2 x 48000 = 96,000.
    const long double k = w0 / std::tan(w0 / (2 * static_cast<long double>(sampleRate)));
    f.Gain = jc.SkewGain;
    if (jc.SkewLagDegrees > 0 && jc.SkewLagDegrees < 180) {
        // (1 - s / wa) / (1 + s / wa) lags by 2 atan(w / wa).
        const long double wa = w0 / std::tan(static_cast<long double>(jc.SkewLagDegrees) * pi / 360);
        Poly b, a;
        b.c[0] = 1;
        b.c[1] = -1 / wa;
        a.c[0] = 1;
        a.c[1] = 1 / wa;
        long double bz[3], az[3];
        Bilinear(b, a, 1, k, bz, az);
        f.SkewB[0] = bz[0];
        f.SkewB[1] = bz[1];
        f.SkewA[1] = az[1];
        f.Skewed = true;
    }
    if (jc.Type == JigCircuit::Open || jc.Type == JigCircuit::None || jc.Type == JigCircuit::Short) {
        // Gain and skew were set above, so they act on these circuits as well.
        f.B[0] = jc.Type == JigCircuit::Short ? 0 : 1;
        return f;
    }
    // Z = n(s) / d(s); H = n / (n + Rref d).
    Poly n, d;
    if (jc.Type == JigCircuit::Series) {
        // R + sL + 1/(sC), times sC when there is a capacitor.
        Poly z;
        z.c[0] = jc.R;
        z.c[1] = jc.L;
        // C = 0 stands for no capacitor, not for one that blocks; the impedance is then simply R +
        // sL.
        if (jc.C > 0) {
            n.c[0] = 1;
            n.c[1] = z.c[0] * jc.C;
            n.c[2] = z.c[1] * jc.C;
            d.c[1] = jc.C;
        } else {
            n = z;
            d.c[0] = 1;
        }
    } else {
        // Y = 1/R + sC + 1/(sL); Z = m / (Y m) with m = sL when there is an
        // inductor, else 1.
        Poly m;
        if (jc.L > 0)
            m.c[1] = jc.L;
        else
            m.c[0] = 1;
        Poly y;  // Y m
        // In the parallel circuit a part with value 0 is absent. With all three absent d is 0, so
        // H = 1 as for an open circuit.
        const long double g = jc.R > 0 ? 1 / static_cast<long double>(jc.R) : 0;
        if (jc.L > 0) {
            y.c[0] = 1;
            y.c[1] = g * jc.L;
            y.c[2] = static_cast<long double>(jc.C) * jc.L;
        } else {
            y.c[0] = g;
            y.c[1] = jc.C;
        }
        n = m;
        d = y;
    }
    const Poly den = Add(n, Times(d, jc.Rref));
    // The order is the highest power really present. Transforming a first-order circuit as second
    // order would put a common factor (1 + z^-1) in both polynomials, and with it a pole on the
    // unit circle that rounding could keep from cancelling.
    int order = 0;
    for (int i = 0; i < 3; ++i)
        if (den.c[i] != 0 || n.c[i] != 0) order = i;
    f.Order = order;
    if (order == 0) {
        // A purely resistive divider: R = 100 in series with Rref = 100 gives 100 / 200 = 0.5.
        // Only B[0] is set, while Response also divides by A[0], so a fresh JigFilter has to start
        // with A[0] = 1.
        f.B[0] = n.c[0] / den.c[0];
        return f;
    }
    Bilinear(n, den, order, k, f.B, f.A);
    return f;
}

void JigFilter::Response(double freq, double sampleRate, long double& re, long double& im) const {
    const long double pi = 3.141592653589793238462643383279502884L;
    const long double w = 2 * pi * freq / sampleRate;
    // Sum of c[i] z^-i at z = e^{jw}.
    auto eval = [&](const long double* c, long double& r, long double& i) {
        r = 0;
        i = 0;
        for (int n = 0; n <= Order; ++n) {
            r += c[n] * std::cos(n * w);
            i -= c[n] * std::sin(n * w);
        }
    };
    long double br, bi, ar, ai;
    eval(B, br, bi);
    eval(A, ar, ai);
    const long double den = ar * ar + ai * ai;
    // The complex quotient B / A, formed by multiplying by the conjugate of A.
    re = (br * ar + bi * ai) / den;
    im = (bi * ar - br * ai) / den;
}

// Filters one sample and must see every sample in order, as the state holds the previous inputs
// and outputs. It assumes coefficients normalised to A[0] = 1, as Bilinear leaves them.
long double JigState::Step(const JigFilter& f, long double x) {
    long double y = f.B[0] * x;
    if (f.Order >= 1) y += f.B[1] * x1 - f.A[1] * y1;
    if (f.Order >= 2) y += f.B[2] * x2 - f.A[2] * y2;
    // The older value moves first; otherwise both would hold the newest sample.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    if (f.Skewed) {
        // The skew section has its own history and runs after y1 is stored, so its output does not
        // feed back into the circuit's recursion.
        const long double s = f.SkewB[0] * y + f.SkewB[1] * sx1 - f.SkewA[1] * sy1;
        sx1 = y;
        sy1 = s;
        y = s;
    }
    return y * f.Gain;
}

}  // namespace audio
