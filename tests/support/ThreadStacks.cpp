#include "support/ThreadStacks.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

void PrintEveryThreadsStack()
{
    std::fflush(stderr);
    const std::string command = "command -v gdb >/dev/null || { echo '(gdb is not installed)' >&2; exit 0; }; "
                                "gdb -p " + std::to_string(::getpid()) +
                                " -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' </dev/null 1>&2 "
                                "2>/dev/null";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "[ hang     ] gdb could not print them\n");
}
