/*
 * Moves sample frames between a device and the caller's WAVEHDR buffers, with one queue class for
 * recording and one for playback. Program threads append headers, the device side copies frames
 * into or out of them, and a finished header is popped, marked WHDR_DONE and passed to the done
 * handler while the lock is held. The onQueued_ hook and the onLost_ handler run outside the lock.
 * Losing the device is final: lost_ is not cleared again, and queueing then answers lostAs_.
 * Playback keeps a loop's headers queued until the loop ends, so current_ and loopStart_ are
 * indexes into the queue.
 */
#include "audio/WaveQueues.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace audio {

void StoreHeaderFlags(WAVEHDR* header, DWORD flags) {
    // The field is a plain DWORD in a struct the program also holds; atomic_ref gives it atomic
    // access without changing the struct's layout.
    std::atomic_ref<DWORD>(header->dwFlags).store(flags, std::memory_order_release);
}

DWORD LoadHeaderFlags(const WAVEHDR* header) {
    return std::atomic_ref<const DWORD>(header->dwFlags).load(std::memory_order_acquire);
}

// Priority inheritance can only be chosen through an attribute object when the mutex is created.
// The object may be destroyed right after, as later changes to it do not affect the mutex.
InheritingMutex::InheritingMutex() {
    pthread_mutexattr_t attr;
    ::pthread_mutexattr_init(&attr);
    ::pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
    ::pthread_mutex_init(&mutex_, &attr);
    ::pthread_mutexattr_destroy(&attr);
}

InheritingMutex::~InheritingMutex() { ::pthread_mutex_destroy(&mutex_); }

void InheritingMutex::lock() { ::pthread_mutex_lock(&mutex_); }

void InheritingMutex::unlock() { ::pthread_mutex_unlock(&mutex_); }

namespace {

void MarkQueued(WAVEHDR* header) {
    // Both bits change in one store, so a reader never sees a header as queued and done at once.
    // The other flags are kept.
    StoreHeaderFlags(header, (LoadHeaderFlags(header) | WHDR_INQUEUE) & ~WHDR_DONE);
}

void MarkDone(WAVEHDR* header) {
    StoreHeaderFlags(header, (LoadHeaderFlags(header) & ~WHDR_INQUEUE) | WHDR_DONE);
}

}  // namespace

// ------------------------------------------------------------------ capture --

CaptureQueue::CaptureQueue(const PcmFormat& format, HeaderDone onDone, std::function<void()> onLost)
    : format_(format), onDone_(std::move(onDone)), onLost_(std::move(onLost)) {}

MMRESULT CaptureQueue::Add(WAVEHDR* header) {
    // Runs before the lock is taken, since a device that catches up here calls Deliver, which
    // locks the same non-recursive mutex.
    if (onQueued_) onQueued_();
    {
        std::lock_guard lock(mutex_);
        if (lost_) return lostAs_;
        // Checked under the same lock as MarkQueued below, so two threads adding one header to
        // this queue cannot both succeed.
        if (LoadHeaderFlags(header) & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
        // With less than one frame of room, Deliver would hand the header back empty without using
        // up any frames.
        if (header->dwBufferLength < format_.BlockAlign()) return MMSYSERR_INVALPARAM;
        header->dwBytesRecorded = 0;
        // A reused header may still carry the gap flag of its last filling; Deliver sets it again
        // if it applies.
        StoreHeaderFlags(header, LoadHeaderFlags(header) & ~WHDR_AFTERGAP);
        MarkQueued(header);
        queue_.push_back(header);
    }
    if (onQueued_) onQueued_();
    return MMSYSERR_NOERROR;
}

MMRESULT CaptureQueue::Start() {
    if (onQueued_) onQueued_();
    {
        std::lock_guard lock(mutex_);
        if (lost_) return lostAs_;
        running_ = true;
    }
    if (onQueued_) onQueued_();
    return MMSYSERR_NOERROR;
}

std::ptrdiff_t CaptureQueue::FramesToNextDone() const {
    std::lock_guard lock(mutex_);
    if (!running_ || lost_ || queue_.empty()) return -1;
    const WAVEHDR* header = queue_.front();
    const std::size_t block = format_.BlockAlign();
    // Only whole frames are stored. With 4-byte frames and a 1002-byte buffer, 1000 bytes are
    // usable; with 400 of them recorded, 150 frames remain.
    const std::size_t usable = header->dwBufferLength / block * block;
    // The min keeps the unsigned subtraction from wrapping if dwBytesRecorded is larger than the
    // usable size.
    return static_cast<std::ptrdiff_t>((usable - std::min<std::size_t>(usable, header->dwBytesRecorded)) / block);
}

void CaptureQueue::Stop() {
    std::lock_guard lock(mutex_);
    running_ = false;
    // Deliver fills headers in queue order and returns each as soon as it is full, so only the
    // front one can be partly filled.
    if (!queue_.empty() && queue_.front()->dwBytesRecorded > 0) ReturnFront();
}

void CaptureQueue::Reset() {
    std::lock_guard lock(mutex_);
    running_ = false;
    while (!queue_.empty()) ReturnFront();
}

bool CaptureQueue::HasQueued() const {
    std::lock_guard lock(mutex_);
    return !queue_.empty();
}

bool CaptureQueue::Lost() const {
    std::lock_guard lock(mutex_);
    return lost_;
}

// The queue must not be empty. MarkDone is the last write to the header, because the program may
// read the data as soon as it sees WHDR_DONE.
void CaptureQueue::ReturnFront() {
    WAVEHDR* header = queue_.front();
    queue_.pop_front();
    MarkDone(header);
    if (onDone_) onDone_(header);
}

// Spreads a block over as many headers as it needs. For example, 600 frames arriving with two
// empty headers of 250 frames queued fill and return both, and the remaining 100 are counted as
// lost.
void CaptureQueue::Deliver(const BYTE* frames, std::size_t count) {
    std::lock_guard lock(mutex_);
    if (!running_ || lost_) return;
    const std::size_t block = format_.BlockAlign();
    while (count > 0 && !queue_.empty()) {
        WAVEHDR* header = queue_.front();
        // The flag goes on the header that takes the first frames after the loss, which may
        // already hold frames from before it if CountLost was called midway.
        if (gap_) {
            StoreHeaderFlags(header, LoadHeaderFlags(header) | WHDR_AFTERGAP);
            gap_ = false;
        }
        const std::size_t usable = header->dwBufferLength / block * block;
        const std::size_t n = std::min<std::size_t>((usable - header->dwBytesRecorded) / block, count);
        std::memcpy(header->lpData + header->dwBytesRecorded, frames, n * block);
        header->dwBytesRecorded += static_cast<DWORD>(n * block);
        frames += n * block;
        count -= n;
        if (header->dwBytesRecorded >= usable) ReturnFront();
    }
    // Whatever is left has nowhere to go: it is lost, and the next block
    // does not continue this one.
    if (count > 0) {
        loss_.lostFrames += count;
        gap_ = true;
    }
}

void CaptureQueue::CountLost(std::size_t frames) {
    std::lock_guard lock(mutex_);
    if (!running_ || lost_ || frames == 0) return;
    loss_.lostFrames += frames;
    gap_ = true;
}

void CaptureQueue::CountDeviceReports(unsigned reports, std::size_t frames) {
    std::lock_guard lock(mutex_);
    // Unlike in CountLost, a report with 0 frames still marks a gap, since the device said that
    // something was dropped.
    if (!running_ || lost_ || (reports == 0 && frames == 0)) return;
    loss_.deviceReports += reports;
    loss_.lostFrames += frames;
    gap_ = true;
}

WAVELOSS CaptureQueue::Loss() const {
    std::lock_guard lock(mutex_);
    return loss_;
}

void CaptureQueue::Lose(MMRESULT as) {
    {
        std::lock_guard lock(mutex_);
        // The first loss wins: a second call neither replaces lostAs_ nor runs onLost_ again.
        if (lost_) return;
        lost_ = true;
        lostAs_ = as;
        running_ = false;
        while (!queue_.empty()) ReturnFront();
    }
    // Called after the lock is released, so the handler can use the queue's own calls, such as
    // Lost().
    if (onLost_) onLost_();
}

// ----------------------------------------------------------------- playback --

PlaybackQueue::PlaybackQueue(const PcmFormat& format, HeaderDone onDone, std::function<void()> onLost)
    : format_(format), onDone_(std::move(onDone)), onLost_(std::move(onLost)) {}

// There is no minimum size here, unlike in CaptureQueue::Add: a header too short for one frame is
// passed over by PullLocked and comes back done without playing anything.
MMRESULT PlaybackQueue::Write(WAVEHDR* header) {
    if (onQueued_) onQueued_();
    {
        std::lock_guard lock(mutex_);
        if (lost_) return lostAs_;
        if (LoadHeaderFlags(header) & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
        MarkQueued(header);
        queue_.push_back(header);
        // New data supersedes the cut of the last reset. Cut() still answers true while this
        // header is queued.
        cut_ = false;
    }
    if (onQueued_) onQueued_();
    return MMSYSERR_NOERROR;
}

std::ptrdiff_t PlaybackQueue::FramesToNextDone() const {
    std::lock_guard lock(mutex_);
    if (paused_ || lost_ || current_ >= queue_.size()) return -1;
    const std::size_t block = format_.BlockAlign();
    const WAVEHDR* header = queue_[current_];
    const DWORD flags = LoadHeaderFlags(header);
    // loopStart_ is set only when PullLocked takes the loop's first frames. Until then the
    // header's own flag and dwLoops tell that a loop is about to start.
    const bool inLoop = loopStart_ >= 0 || (flags & WHDR_BEGINLOOP);
    if (inLoop) {
        const DWORD loops = loopStart_ >= 0 ? loopsLeft_ : queue_[current_]->dwLoops;
        if (loops == INFINITE && loopEnd_ < 0) return -1;
    }
    // Within a counted or ending loop this is the end of the header being
    // played (or the loop's end, when that comes first): a look at the
    // device earlier than needed, never later.
    const std::size_t usable = header->dwBufferLength / block * block;
    std::size_t left = (usable - std::min(usable, offset_)) / block;
    const std::size_t pass = loopStart_ >= 0 ? loopBytes_ : 0;
    // With 4-byte frames, a 1000-byte header played to byte 600 has 100 frames left; a loop end at
    // byte 800 of the pass cuts that to 50. Once the pass is beyond the end, the end is not met
    // before the next pass, so only the header's own end counts.
    if (inLoop && loopEnd_ >= 0 && pass <= static_cast<std::size_t>(loopEnd_))
        left = std::min(left, (static_cast<std::size_t>(loopEnd_) - pass) / block);
    return static_cast<std::ptrdiff_t>(left);
}

// If no WHDR_ENDLOOP header is queued yet, the last queued header counts as the loop's end.
std::size_t PlaybackQueue::LoopEndIndex() const {
    std::size_t i = loopStart_ >= 0 ? static_cast<std::size_t>(loopStart_) : current_;
    while (i + 1 < queue_.size() && !(LoadHeaderFlags(queue_[i]) & WHDR_ENDLOOP)) ++i;
    return i;
}

bool PlaybackQueue::LoopEndReached() const {
    // Equality is enough because PullLocked shortens its copy to stop exactly at loopEnd_, and
    // both values are whole frames in bytes.
    return loopStart_ >= 0 && loopEnd_ >= 0 && loopBytes_ == static_cast<std::size_t>(loopEnd_);
}

std::size_t PlaybackQueue::QueuedFrames() const {
    std::lock_guard lock(mutex_);
    const std::size_t block = format_.BlockAlign();
    std::size_t frames = 0;
    const bool ending = loopEnd_ >= 0 && current_ < queue_.size() &&
                        (loopStart_ >= 0 || (LoadHeaderFlags(queue_[current_]) & WHDR_BEGINLOOP));
    if (ending) {
        // An ending loop: what it plays up to its end, then what follows it.
        const std::size_t last = LoopEndIndex();
        std::size_t pass = 0;
        for (std::size_t i = loopStart_ >= 0 ? static_cast<std::size_t>(loopStart_) : current_; i <= last; ++i)
            pass += queue_[i]->dwBufferLength / block * block;
        const std::size_t played = loopStart_ >= 0 ? loopBytes_ : 0;
        // An end beyond the pass means the end of the pass.
        const std::size_t end = std::min(static_cast<std::size_t>(loopEnd_), pass);
        // If the end is already behind, the rest of this pass plays and then the next one up to
        // the end. With 4-byte frames, a pass of 4000 bytes, an end at 1000 and 3000 played, that
        // is 1000 + 1000 bytes, or 500 frames.
        frames = (played <= end ? end - played : pass - played + end) / block;
        for (std::size_t i = last + 1; i < queue_.size(); ++i) frames += queue_[i]->dwBufferLength / block;
        return frames;
    }
    for (std::size_t i = current_; i < queue_.size(); ++i) frames += queue_[i]->dwBufferLength / block;
    // Only the current header can be partly played, so offset_ is taken off once.
    return frames - std::min(frames, offset_ / block);
}

bool PlaybackQueue::LoopsWithoutEnd() const {
    std::lock_guard lock(mutex_);
    if (loopEnd_ >= 0) return false;
    if (loopStart_ >= 0) return true;
    for (std::size_t i = current_; i < queue_.size(); ++i)
        if (LoadHeaderFlags(queue_[i]) & WHDR_BEGINLOOP) return true;
    return false;
}

void PlaybackQueue::Pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void PlaybackQueue::Restart() {
    if (onQueued_) onQueued_();
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    if (onQueued_) onQueued_();
}

void PlaybackQueue::Reset() {
    std::lock_guard lock(mutex_);
    // Must be read before ReturnFront empties the queue.
    cut_ = !queue_.empty();
    // Even with nothing queued this clears the loop state, including an end set by EndLoopAt.
    // paused_ and the loss counts stay as they are.
    ReturnFront(queue_.size());
    taken_ = 0;
    // What is written next starts a new stretch of output, not one after a gap.
    played_ = false;
    drySilence_ = 0;
    dryReports_ = 0;
}

void PlaybackQueue::BreakLoop() {
    if (onQueued_) onQueued_();
    {
        std::lock_guard lock(mutex_);
        // PullLocked counts this down to 0 at the WHDR_ENDLOOP header, so the pass plays to its
        // end. A loop not yet started is unaffected, as its count is loaded on entry.
        if (loopStart_ >= 0) loopsLeft_ = 1;
    }
    if (onQueued_) onQueued_();
}

void PlaybackQueue::EndLoopAt(std::size_t frame) {
    if (onQueued_) onQueued_();
    {
        std::lock_guard lock(mutex_);
        // Kept in bytes to compare directly with loopBytes_.
        loopEnd_ = static_cast<std::ptrdiff_t>(frame * format_.BlockAlign());
        // Where the device is now: the loop's headers come back at once.
        const bool atFirstFrame = loopStart_ < 0 && current_ < queue_.size() && offset_ == 0 &&
                                  (LoadHeaderFlags(queue_[current_]) & WHDR_BEGINLOOP);
        // A loop still waiting at its first frame has no loopStart_, so LoopEndReached cannot see
        // it; with an end of 0 it is returned unplayed.
        if (LoopEndReached() || (atFirstFrame && loopEnd_ == 0)) ReturnFront(LoopEndIndex() + 1);
    }
    if (onQueued_) onQueued_();
}

void PlaybackQueue::Position(std::uint64_t* framesTaken, std::size_t* loopFrame) const {
    std::lock_guard lock(mutex_);
    *framesTaken = taken_;
    *loopFrame = loopStart_ >= 0 ? loopBytes_ / format_.BlockAlign() : 0;
}

bool PlaybackQueue::HasQueued() const {
    std::lock_guard lock(mutex_);
    return !queue_.empty();
}

bool PlaybackQueue::Cut() const {
    std::lock_guard lock(mutex_);
    return cut_ || !queue_.empty();
}

bool PlaybackQueue::Lost() const {
    std::lock_guard lock(mutex_);
    return lost_;
}

void PlaybackQueue::ReturnFront(std::size_t count) {
    // Read once, so headers returned together, such as those of a loop, carry the same time.
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    for (std::size_t i = 0; i < count && !queue_.empty(); ++i) {
        WAVEHDR* header = queue_.front();
        queue_.pop_front();
        // Stored before MarkDone, whose release store makes the time visible to a reader that sees
        // WHDR_DONE.
        header->reserved = static_cast<DWORD_PTR>(now.count());
        MarkDone(header);
        if (onDone_) onDone_(header);
    }
    // The indexes count from the front of the queue and are stale after popping. Playing goes on
    // at the start of the new front header, outside any loop.
    current_ = 0;
    offset_ = 0;
    loopStart_ = -1;
    loopBytes_ = 0;
    loopEnd_ = -1;
}

std::size_t PlaybackQueue::Pull(BYTE* out, std::size_t frames) {
    std::size_t data = 0;
    PullLocked(out, frames, false, &data);
    return data;
}

std::size_t PlaybackQueue::PullUntilDry(BYTE* out, std::size_t frames, std::size_t* data) {
    return PullLocked(out, frames, true, data);
}

// Each round copies from one header, limited by what it has left, the room in out and the loop's
// end. With 500 frames asked for and headers of 300 and 100 queued, 400 are data and the last 100
// are a dry stretch.
std::size_t PlaybackQueue::PullLocked(BYTE* out, std::size_t frames, bool stopWhenDry, std::size_t* data) {
    std::lock_guard lock(mutex_);
    const std::size_t block = format_.BlockAlign();
    std::size_t done = 0;
    while (!paused_ && !lost_ && done < frames && current_ < queue_.size()) {
        WAVEHDR* header = queue_[current_];
        const DWORD flags = LoadHeaderFlags(header);
        if (offset_ == 0 && loopStart_ < 0 && (flags & WHDR_BEGINLOOP)) {
            loopStart_ = static_cast<std::ptrdiff_t>(current_);
            // A dwLoops of 0 plays once, like 1.
            loopsLeft_ = header->dwLoops == 0 ? 1 : header->dwLoops;
            loopBytes_ = 0;
        }
        // Catches an end that is already reached before anything is copied, such as an end of 0 on
        // a loop just entered.
        if (LoopEndReached()) {
            ReturnFront(LoopEndIndex() + 1);
            continue;
        }
        const std::size_t usable = header->dwBufferLength / block * block;
        std::size_t n = std::min((usable - offset_) / block, frames - done);
        if (loopStart_ >= 0 && loopEnd_ >= 0 && loopBytes_ < static_cast<std::size_t>(loopEnd_))
            n = std::min(n, (static_cast<std::size_t>(loopEnd_) - loopBytes_) / block);
        std::memcpy(out + done * block, header->lpData + offset_, n * block);
        // Data has followed the silence, which makes it a gap: what was held back now moves into
        // the loss counts.
        if (n > 0) {
            loss_.lostFrames += drySilence_;
            loss_.deviceReports += dryReports_;
            drySilence_ = 0;
            dryReports_ = 0;
            played_ = true;
        }
        offset_ += n * block;
        done += n;
        // Repeated passes count again, so this can exceed the frames queued.
        taken_ += n;
        if (loopStart_ >= 0) loopBytes_ += n * block;
        if (LoopEndReached()) {
            ReturnFront(LoopEndIndex() + 1);
            continue;
        }
        if (offset_ < usable) break;  // out is full

        offset_ = 0;
        if (loopStart_ < 0) {
            ReturnFront(1);
        } else if (flags & WHDR_ENDLOOP) {
            // With dwLoops of 3 the count goes 3, 2, 1, 0, and the loop goes back twice for three
            // passes. INFINITE is never counted down.
            if (loopsLeft_ != INFINITE) --loopsLeft_;
            // An ending loop ends at the end of a pass that its end frame
            // does not fall within.
            const bool ending = loopEnd_ >= 0 && (loopEnd_ == 0 || static_cast<std::size_t>(loopEnd_) >= loopBytes_);
            // An empty loop would repeat without playing anything: it ends.
            if (!ending && loopsLeft_ > 0 && loopBytes_ > 0) {
                current_ = static_cast<std::size_t>(loopStart_);
                loopBytes_ = 0;
            } else {
                ReturnFront(current_ + 1);
            }
        } else {
            // The header stays queued for the next pass. If the loop's next header is not written
            // yet, current_ stands past the end and the queue is dry until it arrives.
            ++current_;
        }
    }
    *data = done;
    const bool dry = played_ && !paused_ && !lost_;
    if (dry && stopWhenDry) return done;
    // Only held back here, since it is not yet known whether more data will follow.
    if (dry) drySilence_ += frames - done;
    FillSilence(out + done * block, frames - done, format_);
    return frames;
}

void PlaybackQueue::CountLost(std::size_t frames) {
    std::lock_guard lock(mutex_);
    // Counted at once, whereas CountLostBeforeNextData waits until PullLocked takes another frame.
    if (played_) loss_.lostFrames += frames;
}

void PlaybackQueue::CountLostBeforeNextData(std::size_t frames, unsigned reports) {
    std::lock_guard lock(mutex_);
    if (!played_) return;
    drySilence_ += frames;
    dryReports_ += reports;
}

void PlaybackQueue::CountDeviceReports(unsigned reports, std::size_t frames) {
    std::lock_guard lock(mutex_);
    if (!played_) return;
    loss_.deviceReports += reports;
    loss_.lostFrames += frames;
}

WAVELOSS PlaybackQueue::Loss() const {
    std::lock_guard lock(mutex_);
    return loss_;
}

void PlaybackQueue::Lose(MMRESULT as) {
    {
        std::lock_guard lock(mutex_);
        if (lost_) return;
        lost_ = true;
        lostAs_ = as;
        // Headers come back before onLost_ runs, so a thread it wakes finds the queue empty.
        ReturnFront(queue_.size());
    }
    if (onLost_) onLost_();
}

}  // namespace audio
