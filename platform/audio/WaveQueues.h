#pragma once
// The caller-owned header queues of one open wave-input or wave-output
// device, independent of what device feeds or drains them.
//
// The device side (a clock thread, or a pump thread behind a real-time
// callback) calls Deliver / Pull; the program's threads call the rest. Every
// call takes the queue's short lock; none of them is made from a real-time
// callback. The done handler runs under that lock and must not call back into
// the queue (signalling an event or posting a notice is what it is for).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include <pthread.h>

#include "audio/PcmFormat.h"
#include "win/MMSystem.h"

namespace audio {

using HeaderDone = std::function<void(WAVEHDR*)>;

// A mutex whose holder runs, while a real-time thread waits for it, at that
// thread's priority: an output's pump runs at a real-time priority, and a
// program thread at the normal one, preempted by a loaded machine while it
// held the queue's lock for a moment, held the pump up for tens of
// milliseconds (the device then ran dry). Usable with std::lock_guard.
class InheritingMutex {
public:
    InheritingMutex();
    ~InheritingMutex();
    InheritingMutex(const InheritingMutex&) = delete;
    InheritingMutex& operator=(const InheritingMutex&) = delete;
    void lock();
    void unlock();

private:
    pthread_mutex_t mutex_;
};

// Header flag changes are published with release order so that a reader that
// sees WHDR_DONE also sees the data and dwBytesRecorded.
void StoreHeaderFlags(WAVEHDR* header, DWORD flags);
DWORD LoadHeaderFlags(const WAVEHDR* header);

class CaptureQueue {
public:
    // onLost runs once when the device is lost, after the pending headers were
    // returned (so a waiting thread wakes even when none was queued).
    CaptureQueue(const PcmFormat& format, HeaderDone onDone, std::function<void()> onLost);

    const PcmFormat& Format() const { return format_; }

    // Queues a prepared header. WAVERR_STILLPLAYING when it is queued already,
    // MMSYSERR_INVALPARAM when it cannot hold one frame, MMSYSERR_NODRIVER
    // after the device was lost.
    MMRESULT Add(WAVEHDR* header);
    MMRESULT Start();
    // Stops; a partly filled header is returned, empty ones stay queued.
    void Stop();
    // Stops and returns every queued header (with what it holds, maybe 0).
    void Reset();
    bool HasQueued() const;
    bool Lost() const;

    // Device side: frames in the queue's format. While stopped they are
    // dropped as a real device drops them; while recording with no header
    // queued they are dropped and counted as lost.
    void Deliver(const BYTE* frames, std::size_t count);
    // Device side: the device is gone. Pending headers are returned; later
    // queueing and starting fail with `as` (MMSYSERR_NODRIVER, or
    // WAVERR_NOTANSWERING where the device's sound server stopped answering).
    void Lose(MMRESULT as = MMSYSERR_NODRIVER);
    // Device side: frames lost before they reached Deliver (counted when
    // recording), and overflows the device reported without their size, each
    // counted as the period it came with (`frames` for all of them). The
    // next frames delivered start a block flagged WHDR_AFTERGAP.
    void CountLost(std::size_t frames);
    void CountDeviceReports(unsigned reports, std::size_t frames);
    WAVELOSS Loss() const;

    // Device side: called (outside the queue's lock) just before and just
    // after a header is queued or recording starts: a device that sleeps
    // until its next header is due first brings its clock up to now (what
    // was due before the change is done without it), then looks again. Set
    // before the queue is used.
    void SetOnQueued(std::function<void()> onQueued) { onQueued_ = std::move(onQueued); }
    // Device side: frames until the header being filled is full, or -1 when
    // none will be (stopped, nothing queued, lost).
    std::ptrdiff_t FramesToNextDone() const;

private:
    void ReturnFront();  // under lock
    std::function<void()> onQueued_;

    const PcmFormat format_;
    HeaderDone onDone_;
    std::function<void()> onLost_;
    mutable std::mutex mutex_;
    std::deque<WAVEHDR*> queue_;
    bool running_ = false;
    bool lost_ = false;
    MMRESULT lostAs_ = MMSYSERR_NODRIVER;  // what queueing answers once lost
    bool gap_ = false;  // frames were lost since the last delivered frame
    WAVELOSS loss_{};
};

class PlaybackQueue {
public:
    PlaybackQueue(const PcmFormat& format, HeaderDone onDone, std::function<void()> onLost);

    const PcmFormat& Format() const { return format_; }

    // Queues a prepared header for playing. A header flagged WHDR_BEGINLOOP
    // starts a loop that ends with the header flagged WHDR_ENDLOOP (maybe the
    // same one); the loop is played dwLoops times of the first header
    // (0xFFFFFFFF: until reset or BreakLoop). Headers of a loop are returned
    // when the loop has ended.
    MMRESULT Write(WAVEHDR* header);
    void Pause();
    void Restart();
    // Stops playing and returns every queued header.
    void Reset();
    // The output was cut: headers were still queued at the last reset (or
    // are now), not written again since. A device closed after an output
    // that ended whole plays out what it has taken; a cut one stops at once.
    bool Cut() const;
    // The loop being played ends after its current pass.
    void BreakLoop();
    // The loop (being played, or queued next) ends the next time its pass
    // reaches frame `frame` (at once when it is there now; at the end of a
    // pass for 0 or a frame beyond the pass); the header after it follows
    // without a gap. A caller that queues a tail continuing the loop's
    // waveform from that frame ends the loop at a clean point without
    // waiting for the pass to end.
    void EndLoopAt(std::size_t frame);
    // Frames taken from headers since the open or the last reset, and the
    // frame of the current loop pass the device takes next (0 outside a
    // loop), read together.
    void Position(std::uint64_t* framesTaken, std::size_t* loopFrame) const;
    bool HasQueued() const;
    bool Lost() const;

    // Device side: fills `frames` frames; where no header has data (or while
    // paused) with silence. Returns the frames taken from headers. Silence
    // filled in because the queue ran dry, between two frames of the
    // caller's data, is a gap in what is played: it is counted as lost once
    // the data after it is taken (silence before the first frame, after the
    // last one, after a reset or while paused is not).
    std::size_t Pull(BYTE* out, std::size_t frames);
    // As Pull, but where the queue has run dry between two frames of data
    // it stops there instead of filling in (and counting) silence, so that
    // a caller with enough in hand can wait for the program's next header.
    // Returns the frames written to `out` (data, and silence that is no gap);
    // `data` the frames taken from headers.
    std::size_t PullUntilDry(BYTE* out, std::size_t frames, std::size_t* data);
    // As CaptureQueue::Lose.
    void Lose(MMRESULT as = MMSYSERR_NODRIVER);
    // Device side: frames of silence the device played because the hand-over
    // ran dry, and underflows the device reported without their size, each
    // counted as the period it came with (`frames` for all of them). Only
    // once a frame of data was taken since the open or the last reset: the
    // device's silence before the first frame (while it fills its own
    // buffer at the start) is no gap.
    void CountLost(std::size_t frames);
    void CountDeviceReports(unsigned reports, std::size_t frames);
    // Device side: silence the device played that no frame of data has
    // followed yet, and the underflows it reported in it. They count as
    // lost once a frame of data is taken after them; silence after the
    // last frame (a device held up after the program's data ended) is no
    // gap, nor is silence before the first frame or before a reset.
    void CountLostBeforeNextData(std::size_t frames, unsigned reports);
    WAVELOSS Loss() const;

    // Device side, as for CaptureQueue: called before and after a header is
    // queued, playing restarts or a loop is broken (a queue that ran dry
    // plays its silence up to now before the new header).
    void SetOnQueued(std::function<void()> onQueued) { onQueued_ = std::move(onQueued); }
    // Device side: frames to play until a header comes back done, or -1
    // when none will (paused, nothing queued, an endless loop, lost).
    std::ptrdiff_t FramesToNextDone() const;
    // Frames queued that the device has not taken yet (a loop's headers
    // counted once).
    std::size_t QueuedFrames() const;
    // Whether a loop is queued or playing whose end is not set yet (an
    // endless loop, or one before EndLoopAt).
    bool LoopsWithoutEnd() const;

private:
    std::size_t PullLocked(BYTE* out, std::size_t frames, bool stopWhenDry, std::size_t* data);
    void ReturnFront(std::size_t count);  // under lock
    std::size_t LoopEndIndex() const;     // under lock: the loop's WHDR_ENDLOOP header
    bool LoopEndReached() const;          // under lock
    std::function<void()> onQueued_;

    const PcmFormat format_;
    HeaderDone onDone_;
    std::function<void()> onLost_;
    mutable InheritingMutex mutex_;
    std::deque<WAVEHDR*> queue_;
    std::size_t current_ = 0;     // index in queue_ of the header being played
    std::size_t offset_ = 0;      // bytes played of it
    std::ptrdiff_t loopStart_ = -1;  // index of the loop's first header, -1 outside a loop
    DWORD loopsLeft_ = 0;
    std::size_t loopBytes_ = 0;   // bytes played in the current loop pass
    std::ptrdiff_t loopEnd_ = -1; // bytes of a pass at which the loop ends, -1 when it does not
    std::uint64_t taken_ = 0;     // frames taken since the open or the last reset
    bool paused_ = false;
    bool lost_ = false;
    MMRESULT lostAs_ = MMSYSERR_NODRIVER;  // what queueing answers once lost
    bool played_ = false;            // a frame of data was taken since the open or the last reset
    bool cut_ = false;               // the last reset returned queued headers
    std::size_t drySilence_ = 0;     // silence filled since the last frame of data
    unsigned dryReports_ = 0;        // the device's reports in that silence
    WAVELOSS loss_{};
};

}  // namespace audio
