#pragma once
// The sound servers some devices go through (PulseAudio through ALSA's
// plug-in, JACK through our own JACK host or ALSA's plug-in), and a
// bounded question to one of them: does it answer now?
//
// A server that is stopped holds whoever talks to it until it runs again, so
// the question is asked on a worker thread and waited for at most `bound`;
// a worker that does not come back is left to finish when the server runs
// again, and while it is out the server is taken for silent at once (no
// second worker piles up behind the first). An answer is kept half a second,
// so that a scan of formats a device refuses one after another asks once.
#include <chrono>
#include <string>

namespace audio {

enum class SoundServer { None, Pulse, Jack };

enum class ServerAnswer {
    Answers,  // a client could connect
    Silent,   // no answer within the bound (the server is stopped or hung)
    Refuses,  // the connection failed (the server has gone)
};

// The server's name for the user: "PulseAudio" or "JACK", with the server's
// address or name when the environment chooses one.
std::string ServerName(SoundServer server);

ServerAnswer AskServer(SoundServer server, std::chrono::milliseconds bound);

}  // namespace audio
