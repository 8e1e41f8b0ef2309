// Starts the real program headless, asks it to quit the way a desktop
// session does (SIGTERM), and expects a clean exit with nothing on stderr
// and a configuration saved from the whole window: a quit that arrives while
// the window is still being built waits for it, instead of saving the
// half-loaded values over the user's.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// True once the process has a handler for SIGTERM (read from /proc), i.e.
// it is far enough into its start to quit cleanly.
bool CatchesSigterm(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (SIGTERM - 1)) & 1u;
        }
    }
    return false;
}

}  // namespace

TEST(Program, StartsHeadlessAndQuitsCleanlyWithNothingOnStderr)
{
    char errName[] = "/tmp/korvelle-stderr-XXXXXX";
    const int errFd = ::mkstemp(errName);
    ASSERT_GE(errFd, 0);
    char workDir[] = "/tmp/korvelle-cwd-XXXXXX";
    ASSERT_NE(::mkdtemp(workDir), nullptr);
    // The configuration lives beside the program; each run starts without one.
    const std::string config = std::string(KORVELLE_EXE) + ".INI";
    ::unlink(config.c_str());

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(errFd, 2);
        if (::chdir(workDir) != 0)
            ::_exit(126);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(KORVELLE_EXE, KORVELLE_EXE, static_cast<char*>(nullptr));
        ::_exit(127);
    }

    // Poll for readiness; the deadline only bounds a broken start.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool ready = false;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            break;
        if ((ready = CatchesSigterm(pid)))
            break;
        std::this_thread::yield();
    }
    ASSERT_TRUE(ready) << "the program ended or hung before it could be asked to quit";
    ::kill(pid, SIGTERM);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream err(errName);
    const std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "");
    std::ifstream saved(config);
    const std::string values((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(values.find("PulseWidth=500"), std::string::npos) << values;
    ::unlink(config.c_str());
    ::close(errFd);
    ::unlink(errName);
    ::rmdir(workDir);
}
