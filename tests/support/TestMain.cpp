// Shared main of every test program: a headless Qt application on the
// offscreen platform, so that forms, canvases and timers work without a
// display, and a scripted dialog responder, so that no test ever waits on a
// real modal box. It ends the process as the program does (EndProcess).
#include <QApplication>
#include <gtest/gtest.h>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/Repeats.h"
#include "support/ScriptedDialogs.h"
#include "support/ThreadStacks.h"
#include "vcl/ProcessSetup.h"

namespace {

const char* KindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::MessageBox: return "message box";
    case DialogKind::OpenFile: return "open dialog";
    case DialogKind::SaveFile: return "save dialog";
    case DialogKind::Print: return "print dialog";
    }
    return "dialog";
}

// Starts every test with an empty script and lists, after it, the boxes it
// raised that no answer was queued for.
class DialogScriptReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ScriptedDialogs().Clear(); }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        for (const auto& box : ScriptedDialogs().Unexpected())
            std::printf("[ dialogs  ] %s.%s: unanswered %s \"%s\": \"%s\"\n", info.test_suite_name(), info.name(),
                        KindName(box.kind), box.caption.c_str(),
                        box.kind == DialogKind::MessageBox ? box.text.c_str() : box.file.title.c_str());
    }
};

// A test that hangs is killed at its time-out, and nothing would say where
// it waited. KORVELLE_TEST_STACKS_AFTER (seconds, set a minute short of the
// time-out where the tests are declared) has every thread's stack printed
// then, by gdb where the machine has it. Only a guard: a test that ends
// sooner never meets it, and one that runs on after it is not stopped.
void PrintStacksIfStillRunning()
{
    const char* after = std::getenv("KORVELLE_TEST_STACKS_AFTER");
    const long seconds = after != nullptr ? std::atol(after) : 0;
    if (seconds <= 0)
        return;
    std::thread([seconds] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        std::fprintf(stderr, "[ hang     ] still running after %ld s; the stacks of its threads:\n", seconds);
        PrintEveryThreadsStack();
    }).detach();
}

// A test that crashes (a rare one under load) would say only "SEGFAULT".
// Outside the sanitizers, which report a crash themselves, a fatal signal
// has gdb print every thread's stack before the process ends by it. The
// handler only forks, runs gdb and waits, all of it safe in a handler. It
// writes to the error output the process started with: the device listing
// points it elsewhere for a while, to quiet the sound libraries.
char crashedPid[24];
int crashOutput = STDERR_FILENO;

void PrintStacksAndEnd(int sig)
{
    const char notice[] = "[ crash    ] a fatal signal; the stack of the thread it hit:\n";
    (void)!::write(crashOutput, notice, sizeof notice - 1);
    // First what needs no other process (a crash has ended before gdb could
    // attach): the return addresses, as module and offset.
    void* frames[64];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), crashOutput);
    const char others[] = "[ crash    ] every thread's stack, by gdb:\n";
    (void)!::write(crashOutput, others, sizeof others - 1);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(crashOutput, STDOUT_FILENO);
        ::dup2(crashOutput, STDERR_FILENO);
        ::execlp("gdb", "gdb", "-p", crashedPid, "-batch", "-nx", "-ex", "set pagination off", "-ex",
                 "thread apply all bt", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::raise(sig);  // the handler was reset: the signal's own action now
}

void PrintStacksOnCrash()
{
    if (UnderSanitizers)
        return;
    std::snprintf(crashedPid, sizeof crashedPid, "%ld", static_cast<long>(::getpid()));
    if (const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3); saved >= 0)
        crashOutput = saved;
    // The first backtrace loads the unwinder, which a handler must not.
    void* frames[4];
    ::backtrace(frames, 4);
    struct sigaction action {};
    action.sa_handler = &PrintStacksAndEnd;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE})
        ::sigaction(sig, &action, nullptr);
}

// The leak check at exit stops every thread to read its stack, and its
// tracer has crashed on a thread that was ending meanwhile: the threads of
// Qt and of the sound servers' clients end as the application goes. Under
// the sanitizers the exit waits until the process's threads have stayed the
// same for a fifth of a second (three seconds at the most).
void LetThreadsSettleBeforeTheLeakCheck()
{
    if (!UnderSanitizers)
        return;
    const auto count = [] {
        std::error_code error;
        std::size_t n = 0;
        for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
             it.increment(error))
            ++n;
        return n;
    };
    std::size_t last = count();
    for (int steady = 0, step = 0; steady < 10 && step < 150; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::size_t now = count();
        steady = now == last ? steady + 1 : 0;
        last = now;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    process_setup::PrepareEnvironment();
    // Where the kernel lets only a process's ancestors trace it, gdb (a
    // child) may still attach to print the stacks.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    PrintStacksIfStillRunning();
    PrintStacksOnCrash();
    int result = 0;
    {
        QApplication app(argc, argv);
        SetDialogResponder(ScriptedDialogsPtr());
        ::testing::UnitTest::GetInstance()->listeners().Append(new DialogScriptReset);
        result = RUN_ALL_TESTS();
        SetDialogResponder(nullptr);
    }
    LetThreadsSettleBeforeTheLeakCheck();
    // As the program does: the multimedia back-end's sound-server clients
    // may still run, so the libraries are not finalized beside them.
    process_setup::EndProcess(result);
}
