#pragma once
// An X server of one test (Xvfb, no window manager) and what a test reads of
// the windows on it through the X utilities, as another program sees them.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace xserver {

// Starts Xvfb on a free display; its number, or -1.
inline int StartXServer(pid_t* pid)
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
inline bool DisplayAnswers(const std::string& display)
{
    const std::string command = "xwininfo -display " + display + " -root >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// What a command wrote on its standard output.
inline std::string Output(const std::string& command)
{
    std::FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr)
        return "";
    std::string text;
    char line[512];
    while (std::fgets(line, sizeof line, out) != nullptr)
        text += line;
    ::pclose(out);
    return text;
}

// Every window of the display, one a line: id, "title", class, geometry.
inline std::string WindowTree(const std::string& display)
{
    return Output("xwininfo -display " + display + " -root -tree 2>/dev/null");
}

// True once the main window is on the display: its title names the
// configuration file.
inline bool MainWindowShown(const std::string& display, const std::string& config)
{
    return WindowTree(display).find("[Ini = " + config + "]") != std::string::npos;
}

// An Xvfb of the test's own, which a client reaches; ended with the object
// unless the test ended it before.
class XServer {
public:
    // "" when it runs, else why not.
    std::string Start()
    {
        for (int attempt = 0; attempt < 5 && number_ < 0; ++attempt) {
            number_ = StartXServer(&pid_);
            if (number_ >= 0 && !DisplayAnswers(":" + std::to_string(number_))) {
                Kill();
                number_ = -1;
            }
        }
        if (number_ < 0) {
            Kill();
            return "Xvfb did not start";
        }
        return "";
    }
    ~XServer() { Kill(); }
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Running() const { return pid_ > 0; }
    std::string Display() const { return ":" + std::to_string(number_); }
    // Ends it at once (SIGKILL), as a session's X server that crashes.
    void Kill()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    int number_ = -1;
};

}  // namespace xserver
