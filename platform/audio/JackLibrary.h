#pragma once
// Every JACK client open of the process, bounded.
//
// libjack keeps a database in shared memory, one per user, behind a lock
// shared between processes, and opens it with a process's first client. A
// JACK client that died while it held that lock (killed, crashed) leaves
// every later client open of that user blocked for good, in every program,
// whether a server runs or not; a stopped server holds an open the same way
// until it runs again. libjack also opens and closes the clients of a
// process one at a time, so one open that never comes back holds every
// later open and close of the process behind it.
//
// So the process has its own jack_client_open: the dynamic linker binds
// every library's call to it before libjack's (PortAudio's JACK host and
// ALSA's JACK plug-in as well as the program's own clients). It runs
// libjack's open on a thread of its own and waits for it at most
// kJackOpenBound of time the program ran (RunningClock.h: a program stopped
// meanwhile is no silence of the library). An open not back by then is left
// behind: JACK is taken as not answering, the caller gets no client (as with
// no server), and every open after it, or waiting beside it, fails at once
// instead of piling up behind it, until it comes back (it then closes the
// client it got). A later listing (the next start) finds the JACK devices
// again.
#include <jack/jack.h>

#include <chrono>

namespace audio {

inline constexpr std::chrono::milliseconds kJackOpenBound{2000};

// False while an open left behind at its bound has not come back.
bool JackLibraryAnswers();

// Test hook: libjack's client open is replaced by `open` (null: libjack's
// own again). `extra` holds the open's further arguments, as many as its
// options name, in libjack's order.
using JackOpenForTest = jack_client_t* (*)(const char* name, jack_options_t options, jack_status_t* status,
                                           const char* const* extra);
void ReplaceJackOpenForTest(JackOpenForTest open);

}  // namespace audio
