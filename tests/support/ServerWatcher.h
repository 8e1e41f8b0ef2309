#pragma once
// A watcher that ends a test's own sound server with the test process
// however that ends: a test that crashed, or was killed at its time-out,
// would otherwise leave its server behind (stopped, where the test had
// stopped it) to hold every client that meets it later.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

namespace soundserver {

// Starts the watcher of the server `pid` whose files lie in `dir`, stopped
// by `script stop dir`. It waits on a pipe that only this process holds
// open; returns the pipe's write end (close it once the server is stopped
// and its folder removed: the watcher then finds the folder gone and ends),
// or -1 when no watcher could start.
inline int WatchServer(const std::string& dir, pid_t pid, const std::string& script)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    const std::string command = "read _; [ -d '" + dir + "' ] || exit 0; kill -CONT " + std::to_string(pid) + "; " +
                                script + " stop '" + dir + "'; rm -rf '" + dir + "'";
    const pid_t child = ::fork();
    if (child == 0) {
        // Its own process group: a signal to the test's group (a time-out)
        // ends the test, not the watcher that cleans up after it.
        ::setpgid(0, 0);
        ::dup2(ends[0], 0);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[0]);
    if (child < 0) {
        ::close(ends[1]);
        return -1;
    }
    return ends[1];
}

}  // namespace soundserver
