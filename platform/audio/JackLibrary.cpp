#include "audio/JackLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "audio/RunningClock.h"

namespace audio {

namespace {

using LibjackOpen = jack_client_t* (*)(const char*, jack_options_t, jack_status_t*, ...);

// The next definition in the lookup order: libjack's (or one preloaded in
// front of it).
LibjackOpen NextOpen() {
    static const auto next = reinterpret_cast<LibjackOpen>(::dlsym(RTLD_NEXT, "jack_client_open"));
    return next;
}

std::atomic<JackOpenForTest> replacedOpen{nullptr};

// Opens left behind at their bound that have not come back.
std::atomic<unsigned> leftBehind{0};

constexpr int kExtraArguments = 4;  // server name, load name, load init, session id

// One open on its thread; the caller may have gone when it comes back, so
// it owns copies of the caller's strings.
struct Open {
    std::optional<std::string> name;
    jack_options_t options{};
    int extraCount = 0;
    std::optional<std::string> extra[kExtraArguments];

    std::mutex mutex;
    std::condition_variable done;
    bool finished = false, abandoned = false;
    jack_client_t* client = nullptr;
    jack_status_t status{};
};

const char* Text(const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; }

jack_client_t* CallLibjack(Open& o, jack_status_t* status) {
    const char* extra[kExtraArguments] = {};
    for (int i = 0; i < o.extraCount; ++i) extra[i] = Text(o.extra[i]);
    if (const JackOpenForTest open = replacedOpen.load()) return open(Text(o.name), o.options, status, extra);
    const LibjackOpen open = NextOpen();
    if (open == nullptr) {
        *status = static_cast<jack_status_t>(JackFailure | JackServerFailed);
        return nullptr;
    }
    // libjack reads only as many of them as the options name.
    return open(Text(o.name), o.options, status, extra[0], extra[1], extra[2], extra[3]);
}

jack_client_t* Refused(jack_status_t* status) {
    *status = static_cast<jack_status_t>(JackFailure | JackServerFailed);
    return nullptr;
}

jack_client_t* BoundedOpen(const std::shared_ptr<Open>& open, jack_status_t* status) {
    if (leftBehind.load() > 0) return Refused(status);
    std::thread([open] {
        jack_status_t got{};
        jack_client_t* client = CallLibjack(*open, &got);
        bool abandoned = false;
        {
            std::lock_guard lock(open->mutex);
            open->finished = true;
            open->client = client;
            open->status = got;
            abandoned = open->abandoned;
        }
        open->done.notify_all();
        if (!abandoned) return;
        // Nobody took the client: it is let go of again.
        if (client != nullptr) jack_client_close(client);
        leftBehind.fetch_sub(1);
    }).detach();
    std::unique_lock lock(open->mutex);
    // An open beside one that was left behind waits behind it in libjack.
    if (WaitWhileRunning(open->done, lock, kJackOpenBound, [&] { return open->finished || leftBehind.load() > 0; }) &&
        open->finished) {
        *status = open->status;
        return open->client;
    }
    open->abandoned = true;
    leftBehind.fetch_add(1);
    return Refused(status);
}

}  // namespace

bool JackLibraryAnswers() { return leftBehind.load() == 0; }

void ReplaceJackOpenForTest(JackOpenForTest open) { replacedOpen.store(open); }

}  // namespace audio

// The process's client open (see JackLibrary.h). Its further arguments are
// read as libjack reads them: one string for each of these options, in this
// order.
extern "C" __attribute__((visibility("default"))) jack_client_t* jack_client_open(const char* name,
                                                                                   jack_options_t options,
                                                                                   jack_status_t* status, ...) {
    auto open = std::make_shared<audio::Open>();
    if (name != nullptr) open->name = name;
    open->options = options;
    va_list arguments;
    va_start(arguments, status);
    for (const int option : {JackServerName, JackLoadName, JackLoadInit, JackSessionID}) {
        if ((options & option) == 0) continue;
        const char* text = va_arg(arguments, const char*);
        if (text != nullptr) open->extra[open->extraCount] = text;
        ++open->extraCount;
    }
    va_end(arguments);
    jack_status_t unused{};
    return audio::BoundedOpen(open, status != nullptr ? status : &unused);
}
