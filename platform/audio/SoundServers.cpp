#include "audio/SoundServers.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "audio/AlsaMixerBackend.h"
#include "audio/JackHost.h"

namespace audio {

namespace {

// Connects one client and lets go of it again. True when it connected.
bool Connect(SoundServer server) {
    if (server == SoundServer::Pulse) {
        SilenceAlsaErrors();
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open(&pcm, "pulse", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) return false;
        snd_pcm_close(pcm);
        return true;
    }
    // libjack reports a missing server on stderr by itself.
    QuietJack();
    jack_status_t status{};
    jack_client_t* client = jack_client_open("korvelle-probe", JackNoStartServer, &status);
    if (client == nullptr) return false;
    jack_client_close(client);
    return true;
}

struct Asked {
    std::atomic<bool> asking{false};
    // When it last answered (steady-clock nanoseconds): a scan of formats
    // that a device refuses one after another asks its server once.
    std::atomic<std::int64_t> answeredAt{0};
};

Asked& AskedOf(SoundServer server) {
    // Never destroyed: a worker left behind on a stopped server may still
    // clear its flag while the program exits.
    static auto* asked = new Asked[3];
    return asked[static_cast<int>(server)];
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::int64_t kAnswerKept = 500'000'000;  // ns

}  // namespace

std::string ServerName(SoundServer server) {
    const char* variable = server == SoundServer::Pulse ? "PULSE_SERVER" : "JACK_DEFAULT_SERVER";
    const char* chosen = std::getenv(variable);
    std::string name = server == SoundServer::Pulse ? "PulseAudio" : "JACK";
    if (chosen != nullptr && *chosen != '\0') name += std::string(" (") + chosen + ")";
    return name;
}

ServerAnswer AskServer(SoundServer server, std::chrono::milliseconds bound) {
    if (server == SoundServer::None) return ServerAnswer::Answers;
    Asked& asked = AskedOf(server);
    const std::int64_t answeredAt = asked.answeredAt.load();
    if (answeredAt != 0 && Now() - answeredAt < kAnswerKept) return ServerAnswer::Answers;
    if (asked.asking.exchange(true)) return ServerAnswer::Silent;  // the last question is still out
    struct State {
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false, connected = false;
    };
    auto state = std::make_shared<State>();
    std::thread([state, server, &asked] {
        const bool connected = Connect(server);
        asked.answeredAt.store(connected ? Now() : 0);
        asked.asking.store(false);
        std::lock_guard lock(state->mutex);
        state->done = true;
        state->connected = connected;
        state->answered.notify_all();
    }).detach();
    std::unique_lock lock(state->mutex);
    if (!state->answered.wait_for(lock, bound, [&] { return state->done; })) return ServerAnswer::Silent;
    return state->connected ? ServerAnswer::Answers : ServerAnswer::Refuses;
}

}  // namespace audio
