#pragma once
// "Korvelle Loopback": a virtual sound device that is always there, so the
// program runs (and is tested) without a sound card.
//
// What is played on its output arrives at its input, left to left and right
// to right: bit-exact when both sides use the same rate and format; otherwise
// converted (see PcmFormat.h for the sample scaling; mono input of a stereo
// signal is the average of the channels, stereo input of a mono signal has it
// on both) and resampled by linear interpolation. Several outputs are summed
// (saturating); several inputs each get the whole signal. Silence when
// nothing plays.
//
// Rule for formats: every PCM format of PcmFormat.h at any rate from 1000 to
// 384000 Hz, inclusive. Others are refused with WAVERR_BADFORMAT.
//
// Timing: all streams follow one clock. Stream positions sit on a grid per
// rate (frame n of rate r is at time n / r since the clock's zero), which is
// what keeps same-rate transfers bit-exact whenever each side was opened.
// By default a background thread moves the clock in real time while a stream
// is open, waking only when a header of an open stream is due to come back
// (and not at all while no header is queued); UseManualClock() stops it, and
// then only Advance* moves time.
//
// Faults for tests: refuse formats, stall (nothing moves, no header
// completes), and disconnect (the device is lost: open streams return their
// headers and fail further calls, new opens fail until Reconnect).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "audio/AudioBackend.h"

namespace audio {

// A test jig between the loopback's output and input, for checking an
// impedance measurement end to end: the right input gets the right output,
// the left input the right output through H = Z / (Rref + Z), the divider of
// a reference resistor and a part Z. The part is R, L and C in series or in
// parallel, made digital by the bilinear transform prewarped at the match
// frequency, where the digital filter equals the circuit exactly. An
// optional skew of the left input (a gain, and a phase lag at the match
// frequency made by a first-order all-pass) stands for a sound card whose
// channels differ. The left output is not heard while a jig is set.
struct JigCircuit {
    enum Kind { None, Series, Parallel, Open, Short };
    Kind Type = None;
    // Ohm, henry, farad. In series a 0 leaves the element out (a capacitor
    // left out is a short); in parallel too (a resistor left out is open).
    double R = 0, L = 0, C = 0;
    double Rref = 1000;
    double MatchHz = 1000;
    double SkewGain = 1;
    double SkewLagDegrees = 0;  // 0 .. below 180

    static JigCircuit Resistor(double r, double rref) { return {Series, r, 0, 0, rref}; }
    static JigCircuit Capacitor(double c, double rref) { return {Parallel, 0, 0, c, rref}; }
    static JigCircuit Inductor(double l, double seriesR, double rref) { return {Series, seriesR, l, 0, rref}; }
    static JigCircuit SeriesRC(double r, double c, double rref) { return {Series, r, 0, c, rref}; }
    static JigCircuit ParallelRC(double r, double c, double rref) { return {Parallel, r, 0, c, rref}; }
    static JigCircuit OpenLeads(double rref) { return {Open, 0, 0, 0, rref}; }
    static JigCircuit ShortedLeads(double rref) { return {Short, 0, 0, 0, rref}; }
};

// The jig's digital filter for one sampling rate: H of the divider (up to a
// biquad) followed by the skew's all-pass and gain.
struct JigFilter {
    // Direct form coefficients, a0 = 1; order 0, 1 or 2.
    long double B[3] = {0, 0, 0}, A[3] = {1, 0, 0};
    int Order = 0;
    long double SkewB[2] = {1, 0}, SkewA[2] = {1, 0};
    bool Skewed = false;
    long double Gain = 1;

    static JigFilter Design(const JigCircuit& circuit, double sampleRate);
    // H of the divider part at f (Hz), from the digital coefficients.
    void Response(double f, double sampleRate, long double& re, long double& im) const;
};

// The running state of one output stream through the jig.
struct JigState {
    long double x1 = 0, x2 = 0, y1 = 0, y2 = 0;  // divider
    long double sx1 = 0, sy1 = 0;                // skew all-pass
    long double Step(const JigFilter& f, long double x);
};

class VirtualLoopback final : public AudioBackend {
public:
    static constexpr const char* kName = "Korvelle Loopback";
    static constexpr unsigned kMinRate = 1000;
    static constexpr unsigned kMaxRate = 384000;

    static VirtualLoopback& Instance();

    // AudioBackend: one input and one output device.
    std::size_t DeviceCount(Direction d) override;
    DeviceInfo Device(Direction d, std::size_t index) override;
    std::ptrdiff_t DefaultDevice(Direction d) override;
    MMRESULT Supports(Direction d, std::size_t index, const PcmFormat& format) override;
    MMRESULT OpenCapture(std::size_t index, CaptureQueue& queue, std::unique_ptr<DeviceStream>* stream) override;
    MMRESULT OpenPlayback(std::size_t index, PlaybackQueue& queue, std::unique_ptr<DeviceStream>* stream) override;
    MMRESULT GetVolume(std::size_t outputIndex, DWORD* volume) override;
    MMRESULT SetVolume(std::size_t outputIndex, DWORD volume) override;

    // Clock.
    void UseManualClock();
    void UseRealTimeClock();
    // Moves the clock so that exactly `frames` more frames of the given rate
    // are due (default rate: the first open input's, else the first open
    // output's, else 48000 Hz).
    void AdvanceFrames(std::uint64_t frames);
    void AdvanceFrames(std::uint64_t frames, unsigned rate);
    void AdvanceMilliseconds(std::uint64_t milliseconds);
    // Sets the clock back to zero, so that every rate's grid starts together
    // again; refused (false) while a stream is open.
    bool RestartClock();

    // Faults.
    void RefuseNextOpens(int count = 1);  // format queries count as opens
    // Formats for which accept() is false are refused (nullptr: none).
    void SetFormatFilter(std::function<bool(Direction, const PcmFormat&)> accept);
    void SetStalled(bool stalled);
    void Disconnect();
    void Reconnect();
    bool Disconnected() const;
    // Streams open on the device now (inputs plus outputs).
    std::size_t OpenStreamCount() const;

    // Frames queued on the open outputs that they have not taken yet, the
    // least of them (0 when no output is open): the clock can be moved that
    // far without an output running dry.
    std::size_t QueuedOutputFrames() const;
    // Whether an open output plays or holds a loop whose end is not set:
    // its queued frames then count one pass, not what it will play.
    bool OutputLoopsWithoutEnd() const;

    // Frames of silence filled into open outputs because no queued header
    // had data for them (underruns), since the last reset.
    std::uint64_t SilentOutputFrames() const;
    void ResetSilentOutputFrames();

    // Back to the initial state: no faults, connected, volume full, no jig.
    void ClearFaults();

    // Places a jig (JigCircuit::None removes it). Takes effect at the next
    // frames while streams run; each output stream keeps its own filter
    // state, which a new jig starts from rest.
    void SetJig(const JigCircuit& circuit);
    JigCircuit Jig() const;
    // Rref H / (1 - H) of the jig's digital divider at f for a sampling rate:
    // what a perfect meter reads there (at the match frequency, the part).
    void ImpedanceAt(double f, double sampleRate, long double& re, long double& im) const;

    ~VirtualLoopback() override;

private:
    struct Playback;
    struct Capture;
    class Stream;

    VirtualLoopback() = default;
    void Detach(const void* endpoint);
    void AdvanceToLocked(std::uint64_t nanoseconds);
    void StepLocked();
    unsigned DefaultRateLocked() const;
    void StartClockIfNeeded();
    void StopClock(bool force = false);
    void ClockThread();
    // Has the clock thread look at the streams again (a header was queued).
    void WakeClock();
    // The queues' hook: on the real-time clock, moves the clock up to now
    // (so that an output that ran dry plays its silence before the header
    // being queued), then wakes the clock thread if the header is due
    // before the time it sleeps until.
    void CatchUpAndWake();
    void CatchUpLocked();
    // Clock time (ns) at which the next header of an open stream is due.
    std::optional<std::uint64_t> NextDueLocked() const;

    mutable std::mutex mutex_;
    std::uint64_t now_ = 0;  // nanoseconds since the clock's zero
    std::list<Playback> playbacks_;
    // Closed outputs that ended whole, until the frames they had taken
    // ahead of the clock are heard (as a device plays out its buffer).
    std::list<Playback> tails_;
    std::list<Capture> captures_;
    bool realTime_ = false;  // the clock thread runs; clockLast_ is its time of now_
    // The clock time the clock thread sleeps until (none: until woken).
    std::optional<std::uint64_t> clockPlanned_;
    std::chrono::steady_clock::time_point clockLast_{};
    DWORD volume_ = 0xFFFFFFFFu;
    int refuseCount_ = 0;
    std::function<bool(Direction, const PcmFormat&)> filter_;
    bool stalled_ = false;
    bool disconnected_ = false;
    std::uint64_t silentOutputFrames_ = 0;
    JigCircuit jig_;
    std::uint64_t jigGeneration_ = 0;

    // The real-time clock thread, started when a stream opens.
    std::mutex clockControlMutex_;  // serialises starting and stopping the thread
    std::mutex clockMutex_;
    std::condition_variable clockWake_;
    std::thread clockThread_;
    bool clockStop_ = false;
    bool clockKicked_ = false;
    bool manual_ = false;
};

}  // namespace audio
