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
#include "XServer.h"

using namespace std::chrono;

TEST(Program, EndsWithoutACrashAndKeepsItsConfigurationWhenItsDisplayGoesAway)
{
    const ProgramCopy copy("korvelle-display");
    ASSERT_EQ(copy.Error(), "");
    const std::string folder = copy.Folder();
    const std::string program = copy.Program();
    const std::string config = copy.Configuration();

    xserver::XServer x;
    if (std::string why = x.Start(); !why.empty())
        GTEST_SKIP() << why;
    const std::string display = x.Display();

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
        if ((shown = xserver::MainWindowShown(display, config)))
            break;
        std::this_thread::sleep_for(milliseconds(50));
    }
    ASSERT_FALSE(ended) << "the program ended before its display did";
    ASSERT_TRUE(shown) << "the main window never showed";

    x.Kill();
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
