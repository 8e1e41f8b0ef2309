#pragma once
// Process-level set-up that the application object does before the GUI
// starts: a private runtime folder when the session has none (so the GUI
// library has nowhere to complain about), and a clean quit on SIGTERM/SIGINT.

namespace process_setup {

// Call before the Qt application object is created.
void PrepareEnvironment();

// Call after the Qt application object exists: SIGTERM and SIGINT then end
// the event loop through `quit` on the GUI thread, as closing the main
// window would. A signal that arrives before this call is kept.
void InstallQuitSignals(void (*quit)());

}  // namespace process_setup
