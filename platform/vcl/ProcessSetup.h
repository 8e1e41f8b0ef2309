#pragma once
// Process-level set-up that the application object does before the GUI
// starts: a private runtime folder when the session has none (so the GUI
// library has nowhere to complain about), a clean quit on SIGTERM/SIGINT, and
// an end without a crash when the display goes away.

namespace process_setup {

// Call before the Qt application object is created.
void PrepareEnvironment();

// Call after the Qt application object exists: SIGTERM and SIGINT then end
// the event loop through `quit` on the GUI thread, as closing the main
// window would. A signal that arrives before this call is kept.
void InstallQuitSignals(void (*quit)());

// Call after the Qt application object exists: when the GUI library loses
// its display (the X server ended) it ends the process at once, from inside
// its event processing, while the program's threads still run; `lost` is
// called then, once, on the GUI thread, and the process then ends with
// status 1 without destroying its static objects (which those threads may
// still use).
void InstallDisplayLoss(void (*lost)());

}  // namespace process_setup
