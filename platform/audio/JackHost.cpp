#include "audio/JackHost.h"

#include <jack/thread.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>

namespace audio {

namespace {

// The name the server shows for the program's clients (it adds a number
// when the name is taken).
constexpr const char* kClientName = "Korvelle";

void NoJackMessage(const char*) {}

// Test hook: how long (µs) the thread of the next activation is held before
// it runs, as a loaded machine holds a new thread; and, on the thread that
// activates, the hold for the next thread it makes.
std::atomic<long> heldActivationThreadUs{0};
thread_local long holdNextThreadUs = 0;

// libjack starts each of its threads (a client's process thread, the
// process's message thread) and waits for it to begin, but only for a
// thousand sleeps of a millisecond, and then gives up on a thread that
// still begins later: the activation fails (a stream's open gave "device
// not present"), and the thread, once it runs, finds its object freed (the
// process crashed). Beside stress-ng a new thread waited up to 0.9 s for
// its first turn. So libjack's threads are made here, and their maker
// returns only once the thread runs: a slow machine makes a slow open, not
// a failed one.
struct ThreadStart {
    void* (*function)(void*);
    void* arg;
    long holdUs;
    std::mutex mutex;
    std::condition_variable began;
    bool running = false;
};

void* BeginThread(void* p) {
    std::shared_ptr<ThreadStart> start = std::move(*static_cast<std::shared_ptr<ThreadStart>*>(p));
    delete static_cast<std::shared_ptr<ThreadStart>*>(p);
    if (start->holdUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(start->holdUs));
    void* (*const function)(void*) = start->function;
    void* const arg = start->arg;
    {
        std::lock_guard lock(start->mutex);
        start->running = true;
    }
    start->began.notify_one();
    start.reset();
    return function(arg);
}

int MakeRunningThread(pthread_t* thread, const pthread_attr_t* attributes, void* (*function)(void*), void* arg) {
    auto start = std::make_shared<ThreadStart>();
    start->function = function;
    start->arg = arg;
    start->holdUs = std::exchange(holdNextThreadUs, 0);
    auto* handOver = new std::shared_ptr<ThreadStart>(start);
    if (const int e = pthread_create(thread, attributes, &BeginThread, handOver); e != 0) {
        delete handOver;
        return e;
    }
    // No bound: the thread exists and gets its turn; a bound here would be
    // libjack's own again.
    std::unique_lock lock(start->mutex);
    start->began.wait(lock, [&] { return start->running; });
    return 0;
}

// The audio ports of the client `device` with the given flag, in the
// server's order.
std::vector<std::string> PortsOf(jack_client_t* client, const std::string& device, unsigned long flag) {
    std::vector<std::string> names;
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flag);
    if (ports == nullptr) return names;
    const std::string prefix = device + ":";
    for (const char** p = ports; *p != nullptr; ++p)
        if (std::strncmp(*p, prefix.c_str(), prefix.size()) == 0) names.emplace_back(*p);
    jack_free(ports);
    return names;
}

// What the ports of our stream clients were joined to when they closed,
// kept while the program runs: a stream opened again on the device (a
// capture restarted for a change of averaging or a measurement) joins its
// ports to those, so the connections the user made stay; only a port that
// had none is joined to the device's own. A port of another of our clients
// is kept by its direction and short name, since that client's name is the
// server's choice at each open ("Korvelle", "Korvelle-01").
struct Peer {
    std::string port;  // a full name, or the short name of a port of ours
    bool ours = false;
    bool oursInput = false;  // which of our clients, when ours
};
using PortKey = std::tuple<std::string, bool, unsigned>;  // device, input, channel

struct Joins {
    std::mutex mutex;
    std::map<PortKey, std::vector<Peer>> kept;
    std::vector<std::pair<std::string, bool>> open;  // our open clients' names and directions
};

Joins& JoinsOf() {
    // Never destroyed: a close left behind on a stopped server may still
    // record its ports while the program exits.
    static auto* joins = new Joins;
    return *joins;
}

// The short name of our port of a channel.
std::string PortName(bool input, unsigned channel) { return (input ? "in_" : "out_") + std::to_string(channel + 1); }

// The full names `peers` stand for now (ports of ours only while that
// client is open); a port gone since is left out. Call with the lock held.
std::vector<std::string> Resolve(jack_client_t* client, const Joins& joins, const std::vector<Peer>& peers) {
    std::vector<std::string> names;
    for (const Peer& p : peers) {
        if (!p.ours) {
            if (jack_port_by_name(client, p.port.c_str()) != nullptr) names.push_back(p.port);
            continue;
        }
        for (const auto& [name, input] : joins.open)
            if (input == p.oursInput) names.push_back(name + ":" + p.port);
    }
    return names;
}

// Between JACK's floating-point samples and the stream's PCM, with the
// scales the program always had for these devices (full scale maps to the
// largest positive value; beyond it is clipped).
void FromFloat(const float* in, unsigned char* pcm, std::size_t frames, unsigned channel, const PcmFormat& f) {
    const std::size_t step = f.channels;
    switch (f.containerBits) {
    case 8:
        for (std::size_t i = 0; i < frames; ++i)
            pcm[i * step + channel] =
                static_cast<unsigned char>(std::clamp(static_cast<int>(in[i] * 127.0f), -128, 127) + 128);
        break;
    case 16: {
        auto* out = reinterpret_cast<std::int16_t*>(pcm);
        for (std::size_t i = 0; i < frames; ++i)
            out[i * step + channel] = static_cast<std::int16_t>(std::clamp(static_cast<int>(in[i] * 32767.0f), -32768, 32767));
        break;
    }
    default: {
        auto* out = reinterpret_cast<std::int32_t*>(pcm);
        for (std::size_t i = 0; i < frames; ++i)
            out[i * step + channel] =
                static_cast<std::int32_t>(std::clamp(static_cast<double>(in[i]) * 2147483647.0, -2147483648.0, 2147483647.0));
    }
    }
}

void ToFloat(const unsigned char* pcm, float* out, std::size_t frames, unsigned channel, const PcmFormat& f) {
    const std::size_t step = f.channels;
    switch (f.containerBits) {
    case 8:
        for (std::size_t i = 0; i < frames; ++i) out[i] = (static_cast<int>(pcm[i * step + channel]) - 128) / 128.0f;
        break;
    case 16: {
        const auto* in = reinterpret_cast<const std::int16_t*>(pcm);
        for (std::size_t i = 0; i < frames; ++i) out[i] = in[i * step + channel] / 32768.0f;
        break;
    }
    default: {
        const auto* in = reinterpret_cast<const std::int32_t*>(pcm);
        for (std::size_t i = 0; i < frames; ++i) out[i] = static_cast<float>(in[i * step + channel] / 2147483648.0);
    }
    }
}

// Keeps what the ports of our client on `device` are joined to now, as it
// closes (no longer among the open ones). Call with the lock held.
void KeepJoins(jack_client_t* client, jack_port_t* const (&ports)[2], const std::string& device, bool input,
               Joins& joins) {
    const auto oursOpen = [&joins](bool direction) {
        return std::any_of(joins.open.begin(), joins.open.end(),
                           [direction](const auto& o) { return o.second == direction; });
    };
    for (unsigned c = 0; c < 2 && ports[c] != nullptr; ++c) {
        std::vector<Peer> peers;
        if (const char** names = jack_port_get_all_connections(client, ports[c])) {
            for (const char** n = names; *n != nullptr; ++n) {
                const std::string name = *n;
                const std::string owner = name.substr(0, name.find(':'));
                const auto open = std::find_if(joins.open.begin(), joins.open.end(),
                                               [&owner](const auto& o) { return o.first == owner; });
                peers.push_back(open != joins.open.end() ? Peer{name.substr(owner.size() + 1), true, open->second}
                                                         : Peer{name});
            }
            jack_free(names);
        }
        // The joins to this port that a client of ours closed before it
        // took along: that client keeps them, and so does this port, so
        // that whichever opens first does not take the device's own.
        const std::string mine = jack_port_short_name(ports[c]);
        for (const auto& [key, kept] : joins.kept) {
            const bool theirInput = std::get<1>(key);
            if (theirInput == input || oursOpen(theirInput)) continue;
            for (const Peer& p : kept)
                if (p.ours && p.oursInput == input && p.port == mine)
                    peers.push_back(Peer{PortName(theirInput, std::get<2>(key)), true, theirInput});
        }
        joins.kept[PortKey{device, input, c}] = std::move(peers);
    }
}

}  // namespace

void SetUpJack() {
    jack_set_error_function(&NoJackMessage);
    jack_set_info_function(&NoJackMessage);
    jack_set_thread_creator(&MakeRunningThread);
}

namespace {

// A client of ours on the server. The server refuses a new client that does
// not answer its first messages within two seconds (its own bound), with a
// server error: the server runs and answers, it is this process that was
// held up (a loaded machine, a stop). Such a refusal says nothing about the
// server or its devices, so the client is asked for again; one that cannot
// reach the server at all is not. The tries are few, for a server that
// refuses for another reason (its table of clients is full).
jack_client_t* OpenClient() {
    SetUpJack();
    jack_client_t* client = nullptr;
    for (int attempt = 0; attempt < kClientAttempts && client == nullptr; ++attempt) {
        jack_status_t status{};
        client = jack_client_open(kClientName, JackNoStartServer, &status);
        if ((status & JackServerError) == 0) break;
    }
    return client;
}

}  // namespace

JackLister::JackLister() : client_(OpenClient()) {}

JackLister::~JackLister() {
    if (client_ != nullptr) jack_client_close(client_);
}

JackListing JackLister::List() const {
    JackListing listing;
    if (client_ == nullptr) return listing;
    listing.rate = jack_get_sample_rate(client_);
    const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, 0);
    if (ports == nullptr) return listing;
    for (const char** p = ports; *p != nullptr; ++p) {
        const std::string name = *p;
        const std::string owner = name.substr(0, name.find(':'));
        const jack_port_t* port = jack_port_by_name(client_, *p);
        if (port == nullptr) continue;
        const int flags = jack_port_flags(port);
        auto device = std::find_if(listing.devices.begin(), listing.devices.end(),
                                   [&](const JackDevice& d) { return d.name == owner; });
        if (device == listing.devices.end()) device = listing.devices.insert(device, JackDevice{owner});
        if (flags & JackPortIsOutput) ++device->inputs;
        if (flags & JackPortIsInput) ++device->outputs;
    }
    jack_free(ports);
    return listing;
}

MMRESULT JackStreamClient::Open(const std::string& device, bool input, const PcmFormat& format, Period period,
                                Gone gone, void* user) {
    Close();
    input_ = input;
    format_ = format;
    period_ = period;
    gone_ = gone;
    user_ = user;
    piece_.assign(static_cast<std::size_t>(kPieceFrames) * format.BlockAlign(), 0);
    serverGone_.store(false);
    xrun_.store(false);
    ran_ = missedAny_ = false;
    client_ = OpenClient();
    if (client_ == nullptr) return MMSYSERR_NODRIVER;
    joined_.store(true);
    const std::vector<std::string> theirs = PortsOf(client_, device, input ? JackPortIsOutput : JackPortIsInput);
    MMRESULT result = MMSYSERR_NOERROR;
    if (theirs.empty())
        result = MMSYSERR_NODRIVER;
    else if (jack_get_sample_rate(client_) != format.sampleRate || theirs.size() < format.channels || format.channels > 2)
        result = WAVERR_BADFORMAT;
    for (unsigned c = 0; result == MMSYSERR_NOERROR && c < format.channels; ++c) {
        const std::string name = PortName(input, c);
        ports_[c] = jack_port_register(client_, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                       input ? JackPortIsInput : JackPortIsOutput, 0);
        if (ports_[c] == nullptr) result = MMSYSERR_ERROR;
    }
    if (result == MMSYSERR_NOERROR) {
        jack_set_process_callback(client_, &OnProcess, this);
        jack_set_xrun_callback(client_, &OnXrun, this);
        jack_on_info_shutdown(client_, &OnShutdown, this);
        holdNextThreadUs = heldActivationThreadUs.exchange(0, std::memory_order_relaxed);
        if (jack_activate(client_) != 0) result = MMSYSERR_NODRIVER;
        holdNextThreadUs = 0;
    }
    // The ports are joined to what they were joined to when this device's
    // stream last closed, outside the lock: joining waits for the server.
    std::vector<std::string> peers[2];
    if (result == MMSYSERR_NOERROR) {
        Joins& joins = JoinsOf();
        std::lock_guard lock(joins.mutex);
        for (unsigned c = 0; c < format.channels; ++c) {
            const std::vector<Peer>& kept = joins.kept[PortKey{device, input, c}];
            peers[c] = Resolve(client_, joins, kept);
            // A port of a client of ours that is closed now is joined when
            // that client opens again.
            const bool waitsForOurs = std::any_of(kept.begin(), kept.end(), [](const Peer& p) { return p.ours; });
            if (peers[c].empty() && !waitsForOurs) peers[c].push_back(theirs[c]);
        }
    }
    for (unsigned c = 0; result == MMSYSERR_NOERROR && c < format.channels; ++c) {
        const char* ours = jack_port_name(ports_[c]);
        for (const std::string& peer : peers[c]) {
            const int e = input ? jack_connect(client_, peer.c_str(), ours) : jack_connect(client_, ours, peer.c_str());
            // A kept port may have gone since it was looked up; only the
            // device's own must be joined.
            if (e != 0 && e != EEXIST && peer == theirs[c]) result = MMSYSERR_ERROR;
        }
    }
    if (result != MMSYSERR_NOERROR) {
        Close();
        return result;
    }
    device_ = device;
    Joins& joins = JoinsOf();
    std::lock_guard lock(joins.mutex);
    joins.open.emplace_back(jack_get_client_name(client_), input);
    return result;
}

void JackStreamClient::Close() {
    if (client_ == nullptr) return;
    if (!device_.empty()) {
        Joins& joins = JoinsOf();
        std::lock_guard lock(joins.mutex);
        const std::string self = jack_get_client_name(client_);
        joins.open.erase(std::remove(joins.open.begin(), joins.open.end(), std::pair{self, input_}), joins.open.end());
        // A server that has gone took the joins with it.
        if (!serverGone_.load()) KeepJoins(client_, ports_, device_, input_, joins);
    }
    device_.clear();
    jack_client_close(client_);
    client_ = nullptr;
    joined_.store(false);
    ports_[0] = ports_[1] = nullptr;
}

void JackStreamClient::HoldNextActivationThreadForTest(std::chrono::microseconds hold) {
    heldActivationThreadUs.store(static_cast<long>(hold.count()));
}

// Real-time: converts and hands over only.
int JackStreamClient::OnProcess(jack_nframes_t frames, void* self) {
    auto* me = static_cast<JackStreamClient*>(self);
    const PcmFormat& f = me->format_;
    float* buffers[2] = {};
    for (unsigned c = 0; c < f.channels; ++c)
        buffers[c] = static_cast<float*>(jack_port_get_buffer(me->ports_[c], frames));
    std::size_t missed = me->Missed(jack_last_frame_time(me->client_), frames);
    for (jack_nframes_t done = 0; done < frames;) {
        const std::size_t n = std::min<std::size_t>(frames - done, kPieceFrames);
        unsigned char* pcm = me->piece_.data();
        if (me->input_) {
            for (unsigned c = 0; c < f.channels; ++c) FromFloat(buffers[c] + done, pcm, n, c, f);
            me->period_(me->user_, pcm, n, missed);
        } else {
            me->period_(me->user_, pcm, n, missed);
            for (unsigned c = 0; c < f.channels; ++c) ToFloat(pcm, buffers[c] + done, n, c, f);
        }
        missed = 0;
        done += static_cast<jack_nframes_t>(n);
    }
    return 0;
}

std::size_t JackStreamClient::Missed(jack_nframes_t start, jack_nframes_t frames) {
    const bool xrun = xrun_.exchange(false, std::memory_order_relaxed);
    // The frame clock wraps: differences are taken modulo its range, and
    // one of more than half of it is the clock going back, no gap.
    const auto after = [](jack_nframes_t a, jack_nframes_t b) {
        const jack_nframes_t d = a - b;
        return d != 0 && d < (jack_nframes_t{1} << 31) ? d : jack_nframes_t{0};
    };
    std::size_t missed = 0;
    if (ran_) missed = after(start, nextFrame_);
    if (missed > 0) {
        missedAny_ = true;
        missedUpTo_ = start;
    }
    ran_ = true;
    nextFrame_ = start + frames;
    if (missed > 0 || !xrun) return missed;
    // The server tells of the periods this client missed by xruns, which
    // reach it only after it runs again: within a second of the gap they
    // are those periods, counted already. Any other xrun counts as the
    // period it came with (it tells no size).
    const bool ofTheGap = missedAny_ && start - missedUpTo_ < format_.sampleRate;
    return ofTheGap ? 0 : frames;
}

int JackStreamClient::OnXrun(void* self) {
    static_cast<JackStreamClient*>(self)->xrun_.store(true, std::memory_order_relaxed);
    return 0;
}

void JackStreamClient::OnShutdown(jack_status_t, const char*, void* self) {
    auto* me = static_cast<JackStreamClient*>(self);
    me->serverGone_.store(true);
    me->gone_(me->user_);
}

}  // namespace audio

// libjack ends a client's message thread by cancelling it at once, wherever
// it is. When a server refuses a client of ours (this process answered it
// late: a loaded machine, a stop), that thread has just read the end of its
// socket and is looking up the text of the error, which the C library finds
// in its message catalogues under locks of its own. Cancelled there, the
// thread left one of those locks taken for good, and the next thread that
// needed it waited forever: PulseAudio binding its messages as ALSA's
// "pulse" device first opened (holding ALSA's own lock, so every later
// device open hung with it), libjack's port search loading the locale's
// character conversion; the device listing hung with either. The texts
// of errors here are those of the program's own language, English, so the
// process takes them from the C library's fixed table, which no lock
// guards. It is the process's strerror: the sound libraries look it up
// before the C library's.
extern "C" __attribute__((visibility("default"))) char* strerror(int error) noexcept {
    const char* text = strerrordesc_np(error);
    return const_cast<char*>(text != nullptr ? text : "Unknown error");
}
