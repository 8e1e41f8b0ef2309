#pragma once
// The sound servers some devices go through (PulseAudio through ALSA's
// plug-in, JACK through our own JACK host or ALSA's plug-in), and a
// bounded question to one of them: does it answer now?
//
// A server that is stopped holds whoever talks to it until it runs again, so
// the question is asked on a worker thread and waited for at most `bound` of
// time the program ran (RunningClock.h: a program stopped meanwhile does not
// make the server silent);
// a worker that does not come back is left to finish when the server runs
// again. While it is out, a later question waits for its answer (no second
// worker piles up behind the first), within its own bound: a busy server
// that answers the question out late is not silent, and a stopped one is
// silent to each question after its bound. An answer is kept half a second,
// so that a scan of formats a device refuses one after another asks once.
#include <chrono>
#include <string>
#include <vector>

namespace audio {

enum class SoundServer { None, Pulse, Jack };

enum class ServerAnswer {
    Answers,  // a client could connect
    Silent,   // no answer within the bound (the server is stopped or hung;
              // for JACK, only where a server's socket takes the question)
    Refuses,  // the connection failed (the server has gone)
};

// The server's name for the user: "PulseAudio" or "JACK", with the server's
// address or name when the environment chooses one.
std::string ServerName(SoundServer server);

// `keep` false: the answer is not kept for the next question (a question
// asked ahead of need, whose answer may be stale when a device fails).
ServerAnswer AskServer(SoundServer server, std::chrono::milliseconds bound, bool keep = true);
// Test hook: the next question to `server` is answered only after `hold`,
// as a server on a loaded machine answers.
void HoldNextAskForTest(SoundServer server, std::chrono::milliseconds hold);
// Test hooks: the next question to `server` is held out until released
// (AskHeldForTest: it is held now); how many questions so far waited for the
// answer to one already out.
void HoldNextAskUntilReleasedForTest(SoundServer server);
void ReleaseHeldAskForTest(SoundServer server);
bool AskHeldForTest(SoundServer server);
unsigned long QuestionsJoinedForTest(SoundServer server);

// The names of the ALSA devices that go through the server ("pulse", and
// "default" where PulseAudio's plug-in takes it over; "jack"), as ALSA's
// configuration files define them. The files are read as text, without
// running their hooks: one of those asks the PulseAudio server whether it
// runs, and waits while it is stopped. So this never waits for a server.
std::vector<std::string> ServerDevices(SoundServer server);

}  // namespace audio
