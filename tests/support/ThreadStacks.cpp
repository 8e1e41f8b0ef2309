/*
 * Has a shell run gdb on this very process and waits for it, with the result going to the stream
 * asked for.
 */
#include "support/ThreadStacks.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

void PrintEveryThreadsStack(std::FILE* to)
{
    // Text still buffered here would otherwise appear after what the child writes.
    std::fflush(to);
    const std::string into = to == stdout ? "" : " 1>&2";
    const std::string command = "command -v gdb >/dev/null || { echo '(gdb is not installed)'" + into + "; exit 0; }; "
                                "gdb -p " + std::to_string(::getpid()) +
                                " -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' </dev/null" + into +
                                " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        std::fprintf(to, "[ hang     ] gdb could not print them\n");
}
