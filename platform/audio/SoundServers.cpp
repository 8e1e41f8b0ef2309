#include "audio/SoundServers.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "audio/AlsaMixerBackend.h"
#include "audio/JackHost.h"
#include "audio/JackLibrary.h"
#include "audio/RunningClock.h"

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
    SetUpJack();
    jack_status_t status{};
    jack_client_t* client = jack_client_open("korvelle-probe", JackNoStartServer, &status);
    if (client == nullptr) return false;
    jack_client_close(client);
    return true;
}

// The server the environment chooses (PULSE_SERVER, JACK_DEFAULT_SERVER), or
// "" for the default one.
std::string ChosenServer(SoundServer server) {
    const char* chosen = std::getenv(server == SoundServer::Pulse ? "PULSE_SERVER" : "JACK_DEFAULT_SERVER");
    return chosen != nullptr ? chosen : "";
}

// Whether a process listens at the JACK server's socket: a stopped server's
// socket still takes a connection (the kernel queues it for the server), one
// that is not there has no socket, or one nobody listens at (a killed
// server's). The socket's name is libjack's: its folder, the server's name
// (JACK_DEFAULT_SERVER, else "default") with path separators made "_", the
// user's id unless the server is shared by every user, and channel 0. True
// where it cannot tell.
bool JackServerListens() {
    std::string name = ChosenServer(SoundServer::Jack);
    if (name.empty()) name = "default";
    std::replace_if(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\'; }, '_');
    const bool everyUser = std::getenv("JACK_PROMISCUOUS_SERVER") != nullptr;
    const std::string path =
        "/dev/shm/jack_" + name + (everyUser ? "" : "_" + std::to_string(::geteuid())) + "_0";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return true;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    const int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    ::close(fd);
    // A full queue (EAGAIN) has a listener too.
    return connected == 0 || (error != ENOENT && error != ECONNREFUSED);
}

// One question to a server, shared by all who wait for its answer.
struct Question {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false, connected = false;
};

struct Asked {
    // The question still out, if any: a later one waits for its answer
    // rather than piling a second worker up behind it on a stopped server.
    std::mutex mutex;
    std::shared_ptr<Question> out;
    // When it last answered (steady-clock nanoseconds): a scan of formats
    // that a device refuses one after another asks its server once.
    std::atomic<std::int64_t> answeredAt{0};
    std::atomic<unsigned long> joined{0};  // questions that waited for one already out
};

Asked& AskedOf(SoundServer server) {
    // Never destroyed: a worker left behind on a stopped server may still
    // clear its question while the program exits.
    static auto* asked = new Asked[3];
    return asked[static_cast<int>(server)];
}

// Test hook: the next question's worker waits here until released, as a
// loaded machine or a busy server keeps a question out.
struct HeldAsk {
    std::mutex mutex;
    std::condition_variable released;
    bool armed = false, closed = false, waiting = false;
};

HeldAsk& HeldAskOf(SoundServer server) {
    static auto* held = new HeldAsk[3];  // never destroyed, as above
    return held[static_cast<int>(server)];
}

std::atomic<long> heldAskMs[3] = {};

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::int64_t kAnswerKept = 500'000'000;  // ns

using Definitions = std::vector<std::pair<std::string, std::string>>;  // device name, type

// The files one entry of a hook's "files" names: "~/" is the home folder,
// "a|||b" the first of them that is there, and a folder its ".conf" files
// by name.
std::vector<std::string> FilesNamed(std::string entry) {
    for (std::size_t start = 0;;) {
        const std::size_t bar = entry.find("|||", start);
        std::string path = entry.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (path.rfind("~/", 0) == 0) {
            const char* home = std::getenv("HOME");
            path = std::string(home != nullptr ? home : "") + path.substr(1);
        }
        if (DIR* dir = ::opendir(path.c_str())) {
            std::vector<std::string> files;
            while (const dirent* e = ::readdir(dir)) {
                const std::string name = e->d_name;
                if (name.size() > 5 && name.compare(name.size() - 5, 5, ".conf") == 0) files.push_back(path + "/" + name);
            }
            ::closedir(dir);
            std::sort(files.begin(), files.end());
            return files;
        }
        if (::access(path.c_str(), R_OK) == 0 || bar == std::string::npos) return {path};
        start = bar + 3;
    }
}

// Reads the devices an ALSA configuration file defines, in its order, and
// then the files its hooks name, as if they loaded them (a hook's function
// is never run: the PulseAudio one loads its files only while the server
// answers, and the devices asked for are those of a server that runs, only
// silent). `depth` bounds files that name each other.
void ReadAlsaFile(const std::string& path, Definitions* devices, int depth = 0) {
    snd_input_t* in = nullptr;
    if (depth > 4 || snd_input_stdio_open(&in, path.c_str(), "r") < 0) return;
    snd_config_t* top = nullptr;
    if (snd_config_top(&top) < 0) {
        snd_input_close(in);
        return;
    }
    const bool loaded = snd_config_load(top, in) >= 0;
    snd_input_close(in);
    const auto compound = [](snd_config_t* c) { return snd_config_get_type(c) == SND_CONFIG_TYPE_COMPOUND; };
    snd_config_t* pcm = nullptr;
    if (loaded && snd_config_search(top, "pcm", &pcm) >= 0 && compound(pcm)) {
        snd_config_iterator_t i, next;
        snd_config_for_each(i, next, pcm) {
            snd_config_t* device = snd_config_iterator_entry(i);
            snd_config_t* type = nullptr;
            const char* id = nullptr;
            const char* typeName = nullptr;
            if (snd_config_get_id(device, &id) >= 0 && snd_config_search(device, "type", &type) >= 0 &&
                snd_config_get_string(type, &typeName) >= 0)
                devices->emplace_back(id, typeName);
        }
    }
    std::vector<std::string> hooked;
    snd_config_t* hooks = nullptr;
    if (loaded && snd_config_search(top, "@hooks", &hooks) >= 0 && compound(hooks)) {
        snd_config_iterator_t i, next;
        snd_config_for_each(i, next, hooks) {
            snd_config_t* files = nullptr;
            if (snd_config_search(snd_config_iterator_entry(i), "files", &files) < 0 || !compound(files)) continue;
            snd_config_iterator_t j, after;
            snd_config_for_each(j, after, files) {
                const char* file = nullptr;
                if (snd_config_get_string(snd_config_iterator_entry(j), &file) >= 0) {
                    hooked.emplace_back(file);
                } else if (compound(snd_config_iterator_entry(j))) {
                    // ALSA's own file names the user's XDG one by a function.
                    const char* xdg = std::getenv("XDG_CONFIG_HOME");
                    hooked.push_back((xdg != nullptr && *xdg != '\0' ? std::string(xdg) : "~/.config") + "/alsa/asoundrc");
                }
            }
        }
    }
    snd_config_delete(top);
    for (const std::string& entry : hooked)
        for (const std::string& file : FilesNamed(entry)) ReadAlsaFile(file, devices, depth + 1);
}

}  // namespace

std::string ServerName(SoundServer server) {
    const std::string chosen = ChosenServer(server);
    return std::string(server == SoundServer::Pulse ? "PulseAudio" : "JACK") +
           (chosen.empty() ? "" : " (" + chosen + ")");
}

std::vector<std::string> ServerDevices(SoundServer server) {
    if (server == SoundServer::None) return {};
    // ALSA's top file (ALSA_CONFIG_PATH may name others), which names the
    // rest through its hooks; a later definition of a name wins.
    Definitions devices;
    const char* top = std::getenv("ALSA_CONFIG_PATH");
    std::string paths = top != nullptr && *top != '\0' ? top : "/usr/share/alsa/alsa.conf";
    for (std::size_t start = 0; start <= paths.size();) {
        const std::size_t colon = std::min(paths.find(':', start), paths.size());
        if (colon > start) ReadAlsaFile(paths.substr(start, colon - start), &devices);
        start = colon + 1;
    }
    const char* wanted = server == SoundServer::Pulse ? "pulse" : "jack";
    std::vector<std::string> names;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const std::string& name = devices[i].first;
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        // The last definition of the name decides its type.
        std::string type;
        for (const auto& [id, t] : devices)
            if (id == name) type = t;
        if (type == wanted) names.push_back(name);
    }
    return names;
}

namespace {

ServerAnswer AskServerWithin(SoundServer server, std::chrono::milliseconds bound, bool keep) {
    if (server == SoundServer::None) return ServerAnswer::Answers;
    Asked& asked = AskedOf(server);
    const std::int64_t answeredAt = asked.answeredAt.load();
    if (answeredAt != 0 && Now() - answeredAt < kAnswerKept) return ServerAnswer::Answers;
    std::shared_ptr<Question> question;
    bool ask = false;
    {
        std::lock_guard lock(asked.mutex);
        if (!asked.out) {
            asked.out = std::make_shared<Question>();
            ask = true;
        }
        question = asked.out;
    }
    if (ask) {
        std::thread([question, server, keep, &asked] {
            if (const long hold = heldAskMs[static_cast<int>(server)].exchange(0); hold > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(hold));
            {
                HeldAsk& held = HeldAskOf(server);
                std::unique_lock lock(held.mutex);
                if (std::exchange(held.armed, false)) {
                    held.waiting = true;
                    held.released.wait(lock, [&] { return !held.closed; });
                    held.waiting = false;
                }
            }
            const bool connected = Connect(server);
            asked.answeredAt.store(connected && keep ? Now() : 0);
            {
                std::lock_guard lock(asked.mutex);
                asked.out.reset();
            }
            std::lock_guard lock(question->mutex);
            question->done = true;
            question->connected = connected;
            question->answered.notify_all();
        }).detach();
    } else {
        // A question still out is no answer yet: a busy server answers it
        // late, and one that answers within this question's bound answers
        // this one too. Only no answer within the bound is silence.
        asked.joined.fetch_add(1);
    }
    std::unique_lock lock(question->mutex);
    // A program stopped while it asks is no silence of the server.
    if (!WaitWhileRunning(question->answered, lock, bound, [&] { return question->done; }))
        return ServerAnswer::Silent;
    return question->connected ? ServerAnswer::Answers : ServerAnswer::Refuses;
}

}  // namespace

ServerAnswer AskServer(SoundServer server, std::chrono::milliseconds bound, bool keep) {
    ServerAnswer answer = AskServerWithin(server, bound, keep);
    // A client open refused because an earlier one has not come back from
    // libjack (JackLibrary.h) is no answer of the server.
    if (answer == ServerAnswer::Refuses && server == SoundServer::Jack && !JackLibraryAnswers())
        answer = ServerAnswer::Silent;
    // A question that a loaded machine kept past its bound, on a machine
    // where no JACK server runs (libjack's first client sets up its shared
    // state, which takes a loaded machine that long), met no silent server:
    // a late listing called JACK "not answering" where there was none.
    if (answer == ServerAnswer::Silent && server == SoundServer::Jack && !JackServerListens())
        return ServerAnswer::Refuses;
    return answer;
}

void HoldNextAskForTest(SoundServer server, std::chrono::milliseconds hold) {
    heldAskMs[static_cast<int>(server)].store(static_cast<long>(hold.count()));
}

void HoldNextAskUntilReleasedForTest(SoundServer server) {
    HeldAsk& held = HeldAskOf(server);
    std::lock_guard lock(held.mutex);
    held.armed = held.closed = true;
}

void ReleaseHeldAskForTest(SoundServer server) {
    HeldAsk& held = HeldAskOf(server);
    {
        std::lock_guard lock(held.mutex);
        held.armed = held.closed = false;
    }
    held.released.notify_all();
}

bool AskHeldForTest(SoundServer server) {
    HeldAsk& held = HeldAskOf(server);
    std::lock_guard lock(held.mutex);
    return held.waiting;
}

unsigned long QuestionsJoinedForTest(SoundServer server) { return AskedOf(server).joined.load(); }

}  // namespace audio
