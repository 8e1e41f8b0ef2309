#pragma once
// A JACK client of a test's own beside the program's: it sees every client
// come and go, feeds two constants from its outputs (kLeft, kRight), hears
// what reaches its inputs, and joins and parts ports as a user would.
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include "SoundServer.h"

namespace jackprobe {

inline constexpr float kLeft = 0.5f, kRight = -0.25f;

class Probe {
public:
    Probe() {
        jack_status_t status{};
        client_ = jack_client_open("probe", JackNoStartServer, &status);
        if (client_ == nullptr) return;
        for (int c = 0; c < 2; ++c) {
            const std::string out = "out_" + std::to_string(c + 1), in = "in_" + std::to_string(c + 1);
            out_[c] = jack_port_register(client_, out.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            in_[c] = jack_port_register(client_, in.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }
        jack_set_client_registration_callback(client_, &Registered, this);
        jack_set_process_callback(client_, &Process, this);
        jack_activate(client_);
    }
    ~Probe() {
        if (client_ != nullptr) jack_client_close(client_);
    }
    bool Running() const { return client_ != nullptr; }
    std::string Name() const { return jack_get_client_name(client_); }

    // The clients that came after the probe and are still there, and how
    // many came at all.
    std::set<std::string> Others() {
        std::lock_guard lock(mutex_);
        return others_;
    }
    int Came() {
        std::lock_guard lock(mutex_);
        return came_;
    }
    float Heard(int channel) const { return heard_[channel].load(); }
    int Connect(const std::string& from, const std::string& to) { return jack_connect(client_, from.c_str(), to.c_str()); }
    int Disconnect(const std::string& from, const std::string& to) {
        return jack_disconnect(client_, from.c_str(), to.c_str());
    }
    // The ports `port` is joined to, by their full names.
    std::set<std::string> Joins(const std::string& port) {
        std::set<std::string> names;
        const jack_port_t* p = jack_port_by_name(client_, port.c_str());
        if (p == nullptr) return names;
        if (const char** joined = jack_port_get_all_connections(client_, p)) {
            for (const char** n = joined; *n != nullptr; ++n) names.insert(*n);
            jack_free(joined);
        }
        return names;
    }
    // Which of the clients that came after the probe has the port `port`
    // ("in_1": our capture's), or "".
    std::string OwnerOf(const std::string& port) {
        for (const std::string& name : Others())
            if (jack_port_by_name(client_, (name + ":" + port).c_str()) != nullptr) return name;
        return "";
    }

private:
    static void Registered(const char* name, int added, void* self) {
        auto* me = static_cast<Probe*>(self);
        std::lock_guard lock(me->mutex_);
        if (added) {
            me->others_.insert(name);
            ++me->came_;
        } else {
            me->others_.erase(name);
        }
    }
    static int Process(jack_nframes_t frames, void* self) {
        auto* me = static_cast<Probe*>(self);
        for (int c = 0; c < 2; ++c) {
            auto* out = static_cast<float*>(jack_port_get_buffer(me->out_[c], frames));
            std::fill(out, out + frames, c == 0 ? kLeft : kRight);
            const auto* in = static_cast<const float*>(jack_port_get_buffer(me->in_[c], frames));
            me->heard_[c].store(in[frames - 1]);
        }
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* out_[2] = {};
    jack_port_t* in_[2] = {};
    std::mutex mutex_;
    std::set<std::string> others_;
    int came_ = 0;
    std::atomic<float> heard_[2] = {};
};

inline constexpr int kBound = 10000;  // ms; only a guard

// Our one client while a stream is open: its name once it is the only one.
inline std::string OnlyClient(Probe& probe) {
    std::string name;
    soundserver::Serve([&] {
        const auto others = probe.Others();
        name = others.size() == 1 ? *others.begin() : "";
        return !name.empty();
    }, kBound);
    return name;
}

inline bool NoClientLeft(Probe& probe) { return soundserver::Serve([&] { return probe.Others().empty(); }, kBound); }

}  // namespace jackprobe
