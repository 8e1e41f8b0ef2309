#pragma once
// Process-level set-up that the application object does before the GUI
// starts: a private runtime folder when the session has none (so the GUI
// library has nowhere to complain about), a clean quit on SIGTERM, SIGINT and
// SIGHUP, and an end without a crash when the display goes away.

namespace process_setup {

// Call before the Qt application object is created (it also readies
// EndProcess, which must be set up before the static objects it lets end).
void PrepareEnvironment();

// Call last in main, once the Qt application object and the windows are
// gone: ends the process with `status` after the static objects made since
// PrepareEnvironment are destroyed (the sound library's end among them), but
// before the shared libraries' own finalizers run. The desktop's multimedia
// back-end keeps clients of the sound server whose threads nothing can stop
// (its device monitor), and the sound server's client library frees its
// shared state as it is unloaded: a message from the server handled by such
// a thread at that moment aborted the program at exit. Ending here, no
// library's finalizer runs beside those threads. Under the leak checker the
// leak check that the end of the process would make is made first.
[[noreturn]] void EndProcess(int status);

// Call after the Qt application object exists: SIGTERM, SIGINT and SIGHUP
// then end the event loop through `quit` on the GUI thread, as closing the
// main window would (SIGHUP only when the program was not started with it
// ignored). A signal that arrives before this call is kept.
void InstallQuitSignals(void (*quit)());

// Call after the Qt application object exists: when the GUI library loses
// its display (the X server ended) it ends the process at once, from inside
// its event processing, while the program's threads still run; `lost` is
// called then, once, on the GUI thread, and the process then ends with
// status 1 without destroying its static objects (which those threads may
// still use).
void InstallDisplayLoss(void (*lost)());

}  // namespace process_setup
