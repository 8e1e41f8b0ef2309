#pragma once
// The capture thread: waits for the wave-input device to finish buffers,
// loads each finished buffer into the spectrum engines by channel mode, has
// the owner's per-block pass run on the GUI thread, and queues the buffer
// again. It also keeps the block watchdog that notices a device which
// stopped delivering, serves the simulated source, and carries out the
// one-block "Auto zero dB" request.
//
// The thread never touches a window. What it reads of the settings comes
// from a CaptureSettingsSnapshot that the GUI thread keeps current; whatever
// must happen on the GUI thread (the pass, the timing readout, the window
// steps of "Auto zero dB", the hardware message) goes through Synchronize,
// so it has taken effect before the next buffer is loaded.
#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/Global_var.h"
#include "vcl/Thread.h"
#include "win/WinTypes.h"

class Fft;
class Recorder;

// One auto-reset event, closed with the object.
class Event {
public:
    Event();
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE Handle() const { return handle_; }
    HANDLE* HandleAddress() { return &handle_; }
    void Signal();

private:
    HANDLE handle_ = nullptr;
};

// The settings the capture thread reads while it loads a buffer, written by
// the GUI thread whenever the controls may have changed.
struct CaptureSettingsSnapshot {
    std::atomic<bool> MonteCarlo{false};  // the simulated source is chosen
    std::atomic<bool> NoFilterA{true};    // channel A's input filter is "none"
    std::atomic<bool> NoFilterB{true};
    std::atomic<bool> HalfWaveA{false};   // "Diode"
    std::atomic<bool> HalfWaveB{false};
    std::atomic<bool> DcRemovalA{false};
    std::atomic<bool> DcRemovalB{false};
    std::atomic<bool> InvertedA{false};
    std::atomic<bool> InvertedB{false};
    std::atomic<std::int32_t> ChannelMode{0};
    std::atomic<std::int64_t> BufferTimeMs{0};
};

// Everything the capture thread works on, fixed for its lifetime (the owner
// stops the thread before it rebuilds any of it). The GUI-thread hooks may
// be empty.
struct CaptureLinks {
    Fft* EngineA = nullptr;
    Fft* EngineB = nullptr;
    SampleCursor* Cursor = nullptr;
    CaptureSettingsSnapshot* Settings = nullptr;
    std::atomic<std::int32_t>* Watchdog = nullptr;       // the owner's block watchdog
    std::atomic<std::int32_t>* AutoZeroState = nullptr;  // 0 idle, 1 requested, 2 running
    // GUI thread, through Synchronize:
    // The per-block pass, with the channel mode the block was loaded in.
    std::function<void(std::int32_t loadedMode)> BlockPass;
    // lostFrames: what the input device lost since the start (frames that
    // reached no buffer, plus one per overflow the device reported).
    std::function<void(std::int64_t used, std::int64_t wait, std::uint64_t lostFrames)> ShowTiming;
    std::function<void()> AutoZeroBegin;  // window "None" for one block
    std::function<void()> AutoZeroEnd;    // previous window back, spectrum reference
    std::function<void()> HardwareFault;  // the hardware/timing message
    // Capture thread: copies the loaded input into the generator's output.
    std::function<void()> PassThrough;
};

// The load step of one finished buffer (the recorder's current header):
// channel A's and/or B's samples into their engines by the snapshot's
// channel mode, with its conditioning flags. Returns the mode it loaded by.
std::int32_t LoadByChannelMode(Recorder& recorder, SampleCursor& cursor, Fft* engineA, Fft* engineB,
                               const CaptureSettingsSnapshot& settings);

// The hardware/timing message of a silent device.
extern const char* const HardwareFaultText;

class GetData : public TThread {
public:
    // Unfinished buffers examined in a row, below which a device counts as
    // silent.
    static constexpr std::int32_t WatchdogLimit = -80;
    // The limit the thread goes by. The count runs on real time (each
    // timed-out wait examines the queued buffers again), so a test whose
    // device runs on a clock of its own, moved by the test, sets it out of
    // reach: real time passing between two moves of that clock is no
    // silence of the device, and how fast the machine runs must not decide.
    static inline std::atomic<std::int32_t> SilenceLimit{WatchdogLimit};
    // A device may take this long to deliver its first buffer (a sound
    // server wakes an idle source): until then unfinished buffers are not
    // counted against it.
    static constexpr std::uint64_t StartToleranceMs = 1000;

    GetData(bool createSuspended, const CaptureLinks& links);
    ~GetData() override;

    // Opens the recorder on the thread's event (ten buffers queued). The
    // thread runs the simulated source only when the recorder is one of the
    // simulated readers. The recorder must outlive the thread: the
    // destructor closes its device, which signals the thread's event.
    bool Attach(Recorder* recorder);
    // Asks the thread to end and wakes it from its wait.
    void RequestStop();

    void RunBlockPass();
    void ShowTiming();

    // True when the attached recorder is a simulated reader: only then does
    // "Monte Carlo" switch the thread to the simulated source.
    bool SimulatedReader() const { return simulatedReader_; }
    // Set when the watchdog ended the thread.
    bool StoppedBySilence() const { return silence_.load(); }
    // Blocks whose pass has run since the start (counted on the GUI thread
    // as the pass ends).
    std::uint64_t BlocksHandled() const { return blocks_.load(); }
    // Blocks after a gap in the input, whose averaging started anew.
    std::uint64_t GapsSeen() const { return gaps_.load(); }
    // Frames the device lost since the start, as last read.
    std::uint64_t LostFrames() const { return lostFrames_.load(); }
    // Set when the device went away (a buffer could not be queued again).
    bool StoppedByDeviceLoss() const { return deviceLost_.load(); }

    Event CaptureEvent;
    std::uint32_t Timeout = 1;  // ms, at least 1
    std::uint64_t CycleStart = 0;
    std::uint64_t WaitEnd = 0;
    std::uint64_t WaitTime = 10;
    std::uint64_t LastTick = 0;
    bool Opened = false;
    Recorder* DrivenRecorder = nullptr;

protected:
    void Execute() override;

private:
    void HandleBlock(std::int32_t index, bool simulated);
    void Requeue(std::int32_t index, bool simulated);
    void RunOnGui(const std::function<void()>& f);
    void ReadLoss();
    void DeviceFault();

    CaptureLinks links_;
    bool simulatedReader_ = false;
    std::int32_t loadedMode_ = -1;  // the mode of the block being handled
    std::atomic<bool> silence_{false};
    std::atomic<std::uint64_t> blocks_{0};
    std::atomic<std::uint64_t> gaps_{0};
    std::atomic<std::uint64_t> lostFrames_{0};
    std::atomic<bool> deviceLost_{false};
};
