#pragma once
// Devices on a JACK server, reached through clients of the program's own
// that exist only while they are used: the listing opens one, reads the
// server's ports and closes it again, and a stream on a JACK device has one
// from its open to its close. An idle client would still be woken by the
// server at every period, for nothing.
//
// A device is a client of the server that has audio ports, named as that
// client is ("system" for the server's own driver), in the order the server
// gives its ports; it captures from that client's output ports and plays to
// its input ports, the first ones first.
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "audio/PcmFormat.h"

namespace audio {

struct JackDevice {
    std::string name;
    unsigned inputs = 0;   // channels it captures
    unsigned outputs = 0;  // channels it plays
};

struct JackListing {
    unsigned rate = 0;  // the server's sampling rate; 0 when no server answered
    std::vector<JackDevice> devices;
};

// The client of a listing, connected from its creation to its end to the
// server that JACK_DEFAULT_SERVER names (or the default one), never starting
// one; a stopped server, or a JACK library that does not answer, holds the
// creation up to kJackOpenBound (JackLibrary.h), and the lister then has no
// client. libjack sets
// up its shared state with a process's first client and tears it down with
// its last (100-200 ms together here), and ALSA's JACK plug-in opens a
// client of its own for every format probed on its device: while the
// lister lives, those are quick.
// A server that refused a client of ours because this process answered it
// late (a loaded machine, a stop) is asked again, up to this many times in
// all: the listing's client and a stream's.
inline constexpr int kClientAttempts = 4;

class JackLister {
public:
    JackLister();
    ~JackLister();
    JackLister(const JackLister&) = delete;
    JackLister& operator=(const JackLister&) = delete;
    // The server's devices; none when no server answered.
    JackListing List() const;
    // Whether the server took the lister's client in.
    bool Joined() const { return client_ != nullptr; }

private:
    jack_client_t* client_ = nullptr;
};

// Sets libjack up for the whole process, before its first client: its own
// messages (a server that is not running, a connection that broke) kept off
// stderr, and each thread it starts waited for until it runs, however long
// a loaded machine takes to give it its first turn (libjack's own wait gives
// up after about a second).
void SetUpJack();

// A client carrying one stream on a JACK device. Each period of the server
// is handed over in PCM frames of the stream's format, interleaved, in
// pieces of at most kPieceFrames: on input `period` receives them, on
// output it fills them. `missed` is the count of frames lost just before
// the piece (0: none): the server's periods this client did not run in (the
// process was held up: a debugger's break, a stop, a loaded machine), by
// the server's frame clock, or else a period for an xrun the server told
// of. The server's end (it was killed or stopped us) is told to `gone`
// once, on a thread of libjack's.
class JackStreamClient {
public:
    using Period = void (*)(void* user, void* pcm, unsigned long frames, std::size_t missed);
    using Gone = void (*)(void* user);
    static constexpr unsigned kPieceFrames = 1024;

    JackStreamClient() = default;
    ~JackStreamClient() { Close(); }
    JackStreamClient(const JackStreamClient&) = delete;
    JackStreamClient& operator=(const JackStreamClient&) = delete;

    // Connects a client, gives it a port per channel, starts it and joins
    // its ports to the device's, or, where the last stream of this device
    // and direction in this process closed with its port joined to other
    // ports (the user's connections), to those that are still there; the
    // ports of another stream client of ours count by their direction and
    // channel, whatever name the server gave that client.
    // A refusal for this process answering late is asked again, as the
    // listing's is (kClientAttempts).
    // MMSYSERR_NODRIVER when no server answers or the device has no ports
    // of that direction any more, WAVERR_BADFORMAT for a rate other than
    // the server's or more channels than the device has, MMSYSERR_ERROR
    // when the server refuses a port or a connection to the device's own.
    MMRESULT Open(const std::string& device, bool input, const PcmFormat& format, Period period, Gone gone,
                  void* user);
    bool IsOpen() const { return client_ != nullptr; }
    // Whether the server has taken the client of the open under way (or
    // done) in; any thread.
    bool Joined() const { return joined_.load(); }
    bool Input() const { return input_; }
    // Lets go of the client; waits for a server that is stopped.
    void Close();
    // Test hook: the thread of the next activation runs only after `hold`,
    // as a loaded machine holds a new thread.
    static void HoldNextActivationThreadForTest(std::chrono::microseconds hold);

private:
    static int OnProcess(jack_nframes_t frames, void* self);
    // The frames lost before the period of `frames` that begins at the
    // server's frame `start` (see Period); the process thread's.
    std::size_t Missed(jack_nframes_t start, jack_nframes_t frames);
    static int OnXrun(void* self);
    static void OnShutdown(jack_status_t, const char*, void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* ports_[2] = {};
    bool input_ = true;
    PcmFormat format_;
    Period period_ = nullptr;
    Gone gone_ = nullptr;
    void* user_ = nullptr;
    std::atomic<bool> xrun_{false};
    // The process thread's: the server's frame where this client's next
    // period begins when it misses none, whether it has run a period since
    // the open, and where the latest run of periods it missed ended.
    jack_nframes_t nextFrame_ = 0;
    bool ran_ = false, missedAny_ = false;
    jack_nframes_t missedUpTo_ = 0;
    std::atomic<bool> serverGone_{false};
    std::atomic<bool> joined_{false};
    std::string device_;  // while open
    std::vector<unsigned char> piece_;  // one piece of PCM frames
};

}  // namespace audio
