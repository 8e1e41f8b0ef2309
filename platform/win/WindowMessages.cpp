/*
 * Keeps a process-wide, mutex-guarded map from window to handler and turns each posted message
 * into a closure queued through gui::Post. The closure looks the handler up when it runs, not when
 * it is posted, so replacing or removing a handler also affects messages already queued.
 */
#include "win/WindowMessages.h"

#include <map>
#include <memory>
#include <mutex>

#include "win/GuiThread.h"

namespace {

struct Registry {
    std::mutex mutex;
    // A handler is shared so that a delivery in progress keeps it alive.
    std::map<HWND, std::shared_ptr<WindowMessageHandler>> handlers;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // never destroyed: deliveries may be queued at exit
    return *registry;
}

}  // namespace

void RegisterWindowMessageHandler(HWND window, WindowMessageHandler handler) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.handlers[window] = std::make_shared<WindowMessageHandler>(std::move(handler));
}

void UnregisterWindowMessageHandler(HWND window) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.handlers.erase(window);
}

BOOL PostMessageW(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (window == nullptr) return FALSE;
    gui::Post([window, msg, wParam, lParam] {
        std::shared_ptr<WindowMessageHandler> handler;
        {
            Registry& r = TheRegistry();
            std::lock_guard lock(r.mutex);
            const auto it = r.handlers.find(window);
            if (it == r.handlers.end()) return;
            // The pointer is copied under the lock and called after its release, so a handler can
            // register or unregister windows without deadlocking on the non-recursive mutex.
            handler = it->second;
        }
        (*handler)(msg, wParam, lParam);
    });
    return TRUE;
}
