#pragma once
// Real sound devices through PortAudio.
//
// PortAudio is started once, on first use, with ALSA's and JACK's own error
// printing silenced, so a start on a machine without a sound card prints
// nothing. Its device list is read then, on a worker thread, and kept: device
// k of a direction is the k-th PortAudio device that has channels in that
// direction, and the devices of a JACK server follow (JackHost.h: PortAudio's
// own JACK host is kept out, since it holds a client for as long as PortAudio
// runs; ours holds one only for the listing and for each open stream).
//
// A sound server that does not answer holds the listing until it does (ALSA's
// PulseAudio plug-in waits minutes). So no call waits for the list beyond
// kListBound from the listing's start. A listing still going two seconds
// before that has the servers asked whether they answer (within kCloseBound); the
// ones that do not are named once to the listing-late notice, and their ALSA
// devices, whose names ALSA's configuration gives without asking the server,
// are listed by name and marked not answering (DeviceInfo::notAnswering;
// opening one fails with WAVERR_NOTANSWERING) until the listing ends. Other
// PortAudio devices are not known before that (the built-in ones always
// are). The list comes complete when the listing ends, with the real devices
// of those servers, as the callers of ListInBackground are told. PulseAudio's
// client library gives up on a silent server after 30 s, and PortAudio then
// leaves its devices out: a listing that found PulseAudio silent and lacks
// its devices reads PortAudio's list again once the server answers, so the
// list comes complete only then (never, should the server have gone).
//
// Every JACK client open is bounded (JackLibrary.h): a JACK library that does
// not answer leaves JACK's devices out of a listing that ends with the rest,
// and its end tells so once (OnJackSilent).
//
// A device on a sound server (PulseAudio, JACK) that fails to open while its
// server does not answer or has gone fails with WAVERR_NOTANSWERING, never as
// a format it refuses.
//
// An output on a PulseAudio device goes to the server through the server's
// own client library (PulseOutput.h), whose requests are served like
// PortAudio's callbacks and which reports each gap the server played, to
// the frame.
//
// A stream's PortAudio callback only copies bytes between the device and a
// lock-free ring of one second and wakes the stream's pump thread, which
// moves them between the ring and the headers (it may lock; the callback
// never does). Frames that do not fit the ring, or are missing from it on
// output, are counted, and so are PortAudio's overflow and underflow flags
// (an underflow as the frames the device's time jumped by, see
// UnderflowFrames) and the output's gaps the device shows unflagged (see
// OutputGapFrames); the queue reports them as the device's loss. An output
// that ended whole is played to its last frame before it closes. A stream that ends by
// itself, or is not served for two seconds of time the program ran
// (RunningClock.h) while its sound server does not answer either (or it has
// none), is reported lost once through the queue's device-lost path, as not
// answering where the server is silent; it is never reopened.
//
// A stream is opened and closed on a worker thread; when it does not come back
// within kOpenBound (kJoinedOpenBound for a JACK stream whose client the
// server took in) or kCloseBound the worker is left behind, and the device
// is unusable until that worker comes back (a close that never does leaves it
// unusable until the program restarts). A format query and a close are given
// kCloseBound, and as long as an open where the device's sound server still
// answers then (slow, on a loaded machine, not hung); a query whose server
// does not answer that question fails as not answering then, kCloseBound
// later, without asking again. The program's later PortAudio calls
// wait at most kCloseBound for the lock a worker left behind may still hold.
#include <atomic>
#include <cstdint>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioBackend.h"
#include "audio/SoundServers.h"

namespace audio {

// Frames an output underflow reported by the device cost: how far the
// device's time of this period's first frame (s) jumped past the end of the
// previous period, rounded to frames at `rate`. The period itself when the
// device gives no times (0) or they went back, since the size is then not
// known.
std::size_t UnderflowFrames(double previousDacTime, unsigned long previousFrames, double dacTime, unsigned rate,
                            unsigned long period);

// A period of an output device: the device's time (s) of its first frame
// and of the call that filled it (0 where the device does not tell), and
// its length.
struct OutputPeriod {
    double dacTime = 0;
    double callTime = 0;
    unsigned long frames = 0;
};

// Frames of silence an output device played on its own before the period
// `now`, as far as it shows them: an underflow it flagged (UnderflowFrames),
// or, unflagged, a device that by its own times had played the previous
// period to its end before the call for `now` though it showed a queue
// before (`showedQueue`): it ran dry (or is still dry after a gap), and the
// jump of its time past the end of the previous period is the gap. What it
// shows queued at `now` does not matter: a sound server counts its own
// latency in. ALSA's PulseAudio plug-in flags a stream that ran dry in the
// server only when nothing was written after the point where it ran dry. 0
// where the device shows no gap, or gives no times for an unflagged one.
std::size_t OutputGapFrames(const OutputPeriod& previous, const OutputPeriod& now, unsigned rate, bool underflow,
                            bool showedQueue);
// Frames an output's ring is filled to: `base` while the device calls
// regularly, plus what the device played from its own buffer since its
// latest call (`sinceCall` seconds ago, at most its `latency` and a second),
// since its call after a hold-up asks for all of that at once; at most
// `capacity`.
std::size_t OutputFillTarget(std::size_t base, double sinceCall, double latency, unsigned rate, std::size_t capacity);
// The frames an output device's unflagged gaps cost, measured across the
// wander of its times: a sound server's reported time wanders by 5-25 ms
// and is off by tens of milliseconds at the call after a hold-up. Each
// period's offset (its device time less the frames handed over before it,
// in seconds) stays put while the device plays on; a gap moves it by its
// length. So a gap (a period OutputGapFrames found one at) counts the move of
// the median offset of the kSpan periods from it on against that of the
// kSpan before it, once those have come. Real-time safe.
class OutputGapCounter {
public:
    static constexpr int kSpan = 8;
    // One period handed to the device: the device's time of its first frame
    // (s), its frames and whether the device ran dry before it (`gap`, the
    // frames OutputGapFrames found, 0 if none). The frames to count now.
    std::size_t Period(double dacTime, unsigned long frames, std::size_t gap, unsigned rate);
    // Forgets what came before (a flagged underflow, whose size the device
    // told, or periods without times).
    void Restart();

private:
    std::size_t Finish(unsigned rate);
    double before_[kSpan] = {};
    int beforeCount_ = 0, beforeNext_ = 0;
    double after_[kSpan] = {};
    int afterCount_ = 0;
    bool pending_ = false;
    std::size_t pendingGap_ = 0;  // what the single period showed: used without a history
    std::uint64_t handed_ = 0;    // frames handed over before this period
};

// Whether the device had frames of ours queued at `period`.
bool OutputQueued(const OutputPeriod& period, unsigned rate);

// Whether a format probe's PortAudio error code says the device did not open
// for it (busy, or a sound server refusing a connection, as one past its
// limit of clients does), which is no answer about the format.
bool DidNotOpen(int paError);
// Which of `count` probes a device answered "taken" (bit k for probe k).
// `probe(k)` asks probe k (a PortAudio error code). A probe the device did
// not open for is asked again after `pause(round)` (rounds 0 to
// kProbeRounds - 1) when the device answered another probe or is on a sound
// server (`onServer`: it opened moments ago to be listed, and a server past
// its limit of clients may refuse every probe of one device); a device of
// its own that opened for none is not there now, and asking it again would
// only hold the listing up.
inline constexpr int kProbeRounds = 3;
unsigned FormatsTaken(int count, bool onServer, const std::function<int(int)>& probe,
                      const std::function<void(int)>& pause);

class PortAudioBackend final : public AudioBackend {
public:
    static PortAudioBackend& Instance();

    // True when PortAudio started (it may still have no devices).
    bool Available();

    // Lists the devices on a worker thread (once per process; probing may
    // take seconds with some servers) and waits at most `wait` for the list.
    // True when it is complete; otherwise `whenListed` runs on the worker once
    // it is, before a wait for the list sees it complete (so what it hands
    // on is already on its way then). The other calls of this class wait for
    // the list until kListBound after the listing's start, and then go on
    // with what is known.
    bool ListInBackground(std::chrono::milliseconds wait, std::function<void()> whenListed);
    // `late` is called once, on a worker, when the listing passed its bound
    // and sound servers do not answer, with their names (ServerName); at once
    // when that happened already.
    void OnListingLate(std::function<void(const std::vector<std::string>&)> late);
    // `silent` is called once, on a worker, when the listing ended without
    // the JACK devices because a JACK client open did not come back within
    // its bound (JackLibrary.h); at once when that happened already.
    void OnJackSilent(std::function<void()> silent);
    // Test hook: the listing (the first in the process) waits, as a slow
    // sound server makes it, until released; what needs the list waits with
    // it up to the listing's bound.
    void HoldListingForTest();
    void ReleaseListingForTest();
    // Test hook: the listing, once a JACK server took its client in, waits
    // there, as a slow listing does, until ReleaseListingForTest.
    void HoldListingAfterJackForTest();
    // Test hook: whether the listing's watch has judged it (in time, or late
    // with its servers asked).
    bool ListingJudgedForTest() const { return listingJudged_.load(); }
    // Test hook: the listing finds the devices of `server` left out, as
    // PortAudio leaves them out when the server held it past its client
    // library's reply time-out.
    void LeaveServerOutOfListingForTest(SoundServer server);
    // Test hook: when the listing began (its bound counts from there); the
    // epoch when none has.
    std::chrono::steady_clock::time_point ListingStartForTest();

    std::size_t DeviceCount(Direction d) override;
    DeviceInfo Device(Direction d, std::size_t index) override;
    std::ptrdiff_t DefaultDevice(Direction d) override;
    MMRESULT Supports(Direction d, std::size_t index, const PcmFormat& format) override;
    MMRESULT OpenCapture(std::size_t index, CaptureQueue& queue, std::unique_ptr<DeviceStream>* stream) override;
    MMRESULT OpenPlayback(std::size_t index, PlaybackQueue& queue, std::unique_ptr<DeviceStream>* stream) override;
    MMRESULT GetVolume(std::size_t outputIndex, DWORD* volume) override;
    MMRESULT SetVolume(std::size_t outputIndex, DWORD volume) override;

    ~PortAudioBackend() override;

    static constexpr std::chrono::milliseconds kCloseBound{1000};
    // An open makes a client of the sound server, its ports and their links;
    // on a loaded machine that alone can take more than a second, and a
    // device refused for it would be refused for nothing.
    static constexpr std::chrono::milliseconds kOpenBound{3000};
    // An open on a JACK device whose client the server took in is slow past
    // kOpenBound (its threads wait for their turn), not hung: it is given up
    // to this in all.
    static constexpr std::chrono::milliseconds kJoinedOpenBound{10000};
    static constexpr std::chrono::milliseconds kListBound{3000};
    // How long before the listing's bound the servers' answer is due: a
    // loaded machine may delay the workers that ask them.
    static constexpr std::chrono::milliseconds kAskMargin{1000};

    // Test hook: while held, the pump threads move nothing, as a pump held
    // up by a loaded machine would; the callbacks keep running.
    void HoldPumpsForTest(bool held);
    // Test hook: how many times the pumps have handed their streams' losses
    // on (a test waits for two more to know a count is final).
    unsigned long PumpPassesForTest();
    // Test hook: the next stream open or format query is held up this long
    // before it talks to the device, as a slow sound server holds it.
    void HoldNextOpenForTest(std::chrono::microseconds hold);
    // Test hook: the next stream close is held up this long before it lets
    // go of the device, as a loaded machine holds it.
    void HoldNextCloseForTest(std::chrono::microseconds hold);
    // Test hook: the next output callback is held up this long before it
    // serves the device, as a loaded machine holds PortAudio's thread.
    void HoldNextOutputCallbackForTest(std::chrono::microseconds hold);
    // Test hook: the next `callbacks` input callbacks drop what they carry and
    // report an overflow, as a device does that lost a period; the frames
    // they dropped so far.
    void ForceOverflowForTest(unsigned callbacks);
    std::size_t ForcedOverflowFramesForTest();

private:
    class Stream;
    struct StreamCore;
    struct Entry {
        int paIndex;  // PortAudio's device; -1 - k for device k of our JACK host
        DeviceInfo info;
        SoundServer server = SoundServer::None;
    };
    struct Listing {
        bool available = false, jackHost = false;
        unsigned jackRate = 0;  // the JACK server's rate at the listing
        bool jackSilent = false;  // a JACK client open was left behind at its bound
        std::vector<Entry> inputs, outputs;
        std::ptrdiff_t defaultInput = -1, defaultOutput = -1;
    };

    PortAudioBackend() = default;
    void StartListing(std::unique_lock<std::mutex>& lock);
    // True when the list is complete; waits for it until the listing's bound.
    bool Listed();
    // The devices of a direction known now: the complete list, or the marked
    // devices of silent servers while the listing waits for them; null when
    // neither (until the listing's bound). Waits like Listed.
    const std::vector<Entry>* Known(Direction d);
    Listing List();  // starts PortAudio and reads its device list
    // `l`, or the list read again once PulseAudio answers where the listing
    // found it silent and PortAudio left its devices out.
    Listing ListAgainOnceAnswered(Listing l);
    void WatchListing();    // names the servers of a listing that is late
    // A failure on a device behind a sound server that does not answer is
    // told as that. `asked`: what the server answered the failed call's own
    // question, when it asked one.
    MMRESULT Failure(const Entry& e, MMRESULT result, std::optional<ServerAnswer> asked = std::nullopt);
    void Terminate();  // ends PortAudio at exit when nothing uses it
    const Entry* Find(Direction d, std::size_t index);
    // Closes the stream of a device on `server` (None for a device of its own).
    MMRESULT CloseBounded(const std::shared_ptr<StreamCore>& core, int paIndex, SoundServer server);
    bool Unusable(int paIndex);
    void MarkUnusable(int paIndex);
    // A call that was left behind and has come back after all: the mark it
    // made is taken away again (others, such as a close still held, stay).
    void MarkAnsweredLate(int paIndex);

    bool available_ = false;
    bool jackHost_ = false;  // PortAudio's JACK host started after all
    unsigned jackRate_ = 0;
    std::mutex listMutex_;
    std::condition_variable listCondition_;
    bool listed_ = false, listing_ = false;
    std::chrono::steady_clock::time_point listDeadline_;
    std::vector<std::function<void()>> whenListed_;
    std::vector<std::function<void(const std::vector<std::string>&)>> whenLate_;
    bool lateTold_ = false;
    std::vector<std::function<void()>> whenJackSilent_;
    bool jackSilent_ = false;  // the listing ended without JACK's answer
    // The listing has its JACK client, or gave up on it: JACK's own bound
    // tells of a JACK that does not answer (the late listing's question does
    // not).
    std::atomic<bool> listingPastJack_{false};
    bool marked_ = false;  // set once, with the marked lists, which then never change
    std::vector<Entry> markedInputs_, markedOutputs_;
    std::vector<std::string> silentServers_;
    bool listingHeld_ = false, listingHeldAfterJack_ = false;
    // The listing's client on the JACK server was taken in: that server
    // answers, however slowly.
    std::atomic<bool> listingJoinedJack_{false};
    std::atomic<bool> listingJudged_{false};
    SoundServer leaveOutForTest_ = SoundServer::None;
    std::vector<Entry> inputs_, outputs_;
    std::ptrdiff_t defaultInput_ = -1, defaultOutput_ = -1;
    std::vector<std::unique_ptr<std::atomic<DWORD>>> volumes_;  // per output
    std::atomic<int> openStreams_{0};
    std::atomic<bool> pumpsHeld_{false};
    std::atomic<unsigned long> pumpPasses_{0};
    std::mutex unusableMutex_;
    std::multiset<int> unusable_;  // PortAudio devices with a call left behind, once per call
};

}  // namespace audio
