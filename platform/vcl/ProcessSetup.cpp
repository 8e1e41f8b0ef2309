#include "vcl/ProcessSetup.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdio>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace process_setup {
namespace {

int g_pipe[2] = {-1, -1};

void (*g_displayLost)() = nullptr;
QtMessageHandler g_nextHandler = nullptr;
std::atomic<bool> g_displayGone{false};

std::atomic<bool> g_ending{false};
std::atomic<int> g_endStatus{0};

// Registered before every static object the program makes while it runs,
// so it runs after their destructors and before those of the objects made
// before main and the libraries' finalizers, which it skips.
void EndAfterOwnStatics()
{
    if (!g_ending.load())
        return;  // an exit from elsewhere ends as it always did
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    std::_Exit(g_endStatus.load());
}

// The GUI library says so just before it ends the process itself; what
// follows its words is taken over here.
void WatchForDisplayLoss(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The headless platform has no window manager to hand a window's size
    // limits to and says so whenever a form's limits change once it is
    // shown; the limits still hold for the window itself, so it is no news
    // to the user.
    if (type == QtWarningMsg && message == QStringLiteral("This plugin does not support propagateSizeHints()"))
        return;
    if (g_nextHandler)
        g_nextHandler(type, context, message);
    if (type != QtWarningMsg || !message.contains(QStringLiteral("connection broke")))
        return;
    if (g_displayGone.exchange(true))
        return;
    if (g_displayLost)
        g_displayLost();
    std::fflush(nullptr);
    std::_Exit(1);
}

void OnSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    if (g_pipe[1] >= 0)
        [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void PrepareEnvironment()
{
    static const bool endRegistered = std::atexit(&EndAfterOwnStatics) == 0;
    (void)endRegistered;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return;
    const std::string folder = "/tmp/korvelle-runtime-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
        ::chmod(folder.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
}

void EndProcess(int status)
{
    g_endStatus.store(status);
    g_ending.store(true);
    std::exit(status);
}

void InstallQuitSignals(void (*quit)())
{
    if (g_pipe[0] < 0) {
        if (::pipe(g_pipe) != 0)
            return;
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        // A closing terminal or a dropped remote session hangs the program
        // up: it saves and ends as on a logout. A hang-up ignored from the
        // start (the program run under nohup) stays ignored.
        struct sigaction hangup {};
        if (::sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN)
            ::sigaction(SIGHUP, &sa, nullptr);
        ::sigaction(SIGINT, &sa, nullptr);
        // Last: one who sees SIGTERM caught knows every quit signal is served.
        ::sigaction(SIGTERM, &sa, nullptr);
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [quit] {
        char buffer[16];
        [[maybe_unused]] ssize_t n = ::read(g_pipe[0], buffer, sizeof buffer);
        quit();
    });
}

void InstallDisplayLoss(void (*lost)())
{
    g_displayLost = lost;
    if (!g_nextHandler)
        g_nextHandler = qInstallMessageHandler(&WatchForDisplayLoss);
}

}  // namespace process_setup
