// Not a test: a JACK client that holds a process up (SIGSTOP, then SIGCONT)
// while the server takes that process's client in, as a loaded machine or
// a debugger's break holds it up.
//
//   jack_client_stopper PID PREFIX HOLD_MS
//
// On the server JACK_DEFAULT_SERVER names it opens a client that hears
// every client come, then a few idle ones. The server tells a new client
// of each one there before it (in that order) and waits for its answer to
// each: the first time a client whose name starts with PREFIX comes, this
// one hears it first and stops PID at once, so the new client's answers
// about the idle clients come late. It writes "ready" when its clients are
// there and "held NAME" once PID runs again; it ends, continuing PID, when
// its standard input closes.
#include <jack/jack.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

pid_t target = 0;
const char* prefix = "";
int woken[2] = {-1, -1};  // the callback tells the main thread through it
std::atomic<bool> fired{false};
char heldName[256] = {};

void Registered(const char* name, int added, void*) {
    if (added == 0 || std::strncmp(name, prefix, std::strlen(prefix)) != 0 || fired.exchange(true)) return;
    ::kill(target, SIGSTOP);
    std::snprintf(heldName, sizeof heldName, "%s", name);
    const char byte = 1;
    if (::write(woken[1], &byte, 1) != 1) ::kill(target, SIGCONT);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PID PREFIX HOLD_MS\n", argv[0]);
        return 2;
    }
    target = static_cast<pid_t>(std::atol(argv[1]));
    prefix = argv[2];
    const auto hold = std::chrono::milliseconds(std::atol(argv[3]));
    if (::pipe(woken) != 0) return 1;
    jack_status_t status{};
    jack_client_t* watcher = jack_client_open("stopper", JackNoStartServer, &status);
    if (watcher == nullptr) {
        std::fprintf(stderr, "no JACK server (status 0x%x)\n", static_cast<unsigned>(status));
        return 1;
    }
    jack_set_client_registration_callback(watcher, &Registered, nullptr);
    if (jack_activate(watcher) != 0) return 1;
    jack_client_t* idle[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "stopper-idle-" + std::to_string(i);
        idle[i] = jack_client_open(name.c_str(), JackNoStartServer, &status);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    pollfd fds[2] = {{0, POLLIN, 0}, {woken[0], POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents != 0) {
            char byte = 0;
            if (::read(woken[0], &byte, 1) == 1) {
                // The hold is the fault this program makes, not a wait.
                std::this_thread::sleep_for(hold);
                ::kill(target, SIGCONT);
                std::printf("held %s\n", heldName);
                std::fflush(stdout);
            }
        }
        if (fds[0].revents != 0) {
            char buffer[64];
            if (::read(0, buffer, sizeof buffer) <= 0) break;
        }
    }
    ::kill(target, SIGCONT);
    for (jack_client_t* c : idle)
        if (c != nullptr) jack_client_close(c);
    jack_client_close(watcher);
    return 0;
}
