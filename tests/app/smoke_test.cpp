// Starts the real program headless, asks it to quit the ways a person's
// session does (SIGTERM at a logout, SIGINT from Ctrl-C, SIGHUP when its
// terminal closes), and expects a clean exit with nothing on stderr and a
// configuration saved from the whole window: a quit that arrives while the
// window is still being built waits for it, instead of saving the
// half-loaded values over the user's.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ProgramCopy.h"

namespace {

// The signals of the process in one of the masks of /proc/<pid>/status
// ("SigCgt", "SigIgn"); 0 when it cannot be read.
unsigned long long SignalMask(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    return 0;
}

bool InMask(unsigned long long mask, int signal) { return (mask >> (signal - 1)) & 1u; }

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct QuitCase {
    const char* name;
    int signal;
    // Started as under nohup: a hang-up then passes the program by, and the
    // signal that follows it ends the program.
    bool hangUpIgnored;
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

const QuitCase QuitCases[] = {
    {"Logout", SIGTERM, false},
    {"CtrlC", SIGINT, false},
    {"TerminalClosed", SIGHUP, false},
    {"TerminalClosedUnderNohup", SIGTERM, true},
};

class QuitSignal : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitSignal, EndsCleanlyWithNothingOnStderrAndTheConfigurationSaved)
{
    const QuitCase& c = GetParam();
    const ProgramCopy copy("korvelle-quit");
    ASSERT_EQ(copy.Error(), "");
    const std::string program = copy.Program();
    const std::string errName = copy.Folder() + "/stderr";
    const std::string workDir = copy.Folder() + "/cwd";
    std::filesystem::create_directory(workDir);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (!std::freopen(errName.c_str(), "w", stderr) || ::chdir(workDir.c_str()) != 0)
            ::_exit(126);
        std::signal(SIGHUP, c.hangUpIgnored ? SIG_IGN : SIG_DFL);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }

    // Poll until SIGTERM is caught, which the program sets up after the
    // other quit signals; the deadline only bounds a broken start.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool ready = false;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            break;
        if ((ready = InMask(SignalMask(pid, "SigCgt"), SIGTERM)))
            break;
        std::this_thread::yield();
    }
    ASSERT_TRUE(ready) << "the program ended or hung before it could be asked to quit";
    if (c.hangUpIgnored) {
        EXPECT_TRUE(InMask(SignalMask(pid, "SigIgn"), SIGHUP));
        EXPECT_FALSE(InMask(SignalMask(pid, "SigCgt"), SIGHUP));
        ::kill(pid, SIGHUP);
    }
    ::kill(pid, c.signal);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(ReadAll(errName), "");
    const std::string values = ReadAll(copy.Configuration());
    EXPECT_NE(values.find("PulseWidth=500"), std::string::npos) << "configuration not saved: " << values;
}

INSTANTIATE_TEST_SUITE_P(Program, QuitSignal, ::testing::ValuesIn(QuitCases),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

}  // namespace
