// The real program on an X server of its own, which then ends under it (as
// when a remote session drops): the program ends by itself without a crash
// and has saved its configuration.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ProgramCopy.h"

namespace {

using namespace std::chrono;

// Starts Xvfb on a free display; its number, or -1.
int StartXServer(pid_t* pid)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    *pid = ::fork();
    if (*pid == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x1024x24",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    char text[16] = {};
    const ssize_t n = ::read(fds[0], text, sizeof text - 1);
    ::close(fds[0]);
    return n > 0 ? std::atoi(text) : -1;
}

// True when a client can reach the display: with many X servers starting
// and ending beside one another, a number that one server announced may be
// taken from it again before a client reaches it.
bool DisplayAnswers(const std::string& display)
{
    const std::string command = "xwininfo -display " + display + " -root >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// True once the main window is on the display: its title names the
// configuration file.
bool MainWindowShown(const std::string& display, const std::string& config)
{
    const std::string command = "xwininfo -display " + display + " -root -tree 2>/dev/null";
    std::FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr)
        return false;
    std::string text;
    char line[512];
    while (std::fgets(line, sizeof line, out) != nullptr)
        text += line;
    ::pclose(out);
    return text.find("[Ini = " + config + "]") != std::string::npos;
}

}  // namespace

TEST(Program, EndsWithoutACrashAndKeepsItsConfigurationWhenItsDisplayGoesAway)
{
    const ProgramCopy copy("korvelle-display");
    ASSERT_EQ(copy.Error(), "");
    const std::string folder = copy.Folder();
    const std::string program = copy.Program();
    const std::string config = copy.Configuration();

    pid_t xserver = 0;
    int number = -1;
    for (int attempt = 0; attempt < 5 && number < 0; ++attempt) {
        number = StartXServer(&xserver);
        if (number >= 0 && !DisplayAnswers(":" + std::to_string(number))) {
            ::kill(xserver, SIGKILL);
            ::waitpid(xserver, nullptr, 0);
            xserver = 0;
            number = -1;
        }
    }
    if (number < 0) {
        if (xserver > 0) {
            ::kill(xserver, SIGKILL);
            ::waitpid(xserver, nullptr, 0);
        }
        GTEST_SKIP() << "Xvfb did not start";
    }
    const std::string display = ":" + std::to_string(number);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }

    // The deadline only bounds a broken start.
    const auto deadline = steady_clock::now() + seconds(90);
    int status = 0;
    bool shown = false, ended = false;
    while (steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        if ((shown = MainWindowShown(display, config)))
            break;
        std::this_thread::sleep_for(milliseconds(50));
    }
    ASSERT_FALSE(ended) << "the program ended before its display did";
    ASSERT_TRUE(shown) << "the main window never showed";

    ::kill(xserver, SIGKILL);
    ::waitpid(xserver, nullptr, 0);
    // The program notices at its next look at the connection.
    const auto endBy = steady_clock::now() + seconds(60);
    while (!ended && steady_clock::now() < endBy) {
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!ended)
            std::this_thread::sleep_for(milliseconds(20));
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "the program did not end when its display went away";
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status));

    std::ifstream saved(config);
    const std::string values((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(values.find("PulseWidth=500"), std::string::npos) << "configuration not saved: " << values;
}
