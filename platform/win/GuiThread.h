#pragma once
// Marshalling work to the GUI thread (the thread that runs the Qt
// application's event loop).
#include <functional>

namespace gui {

// True on the thread that created the application object.
bool IsGuiThread();

// Runs f on the GUI thread and waits until it has run. On the GUI thread it
// runs inline.
void Invoke(const std::function<void()>& f);

// Queues f to run on the GUI thread and returns at once.
void Post(std::function<void()> f);

}  // namespace gui
