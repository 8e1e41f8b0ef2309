#pragma once
#include <cstdio>

// Every thread's stack of this process, printed to the error output by gdb
// where the machine has it: what a test that hangs was waiting on. Not for
// a signal handler (it starts a shell and waits for it). `to` is stderr or
// stdout: the sound back-end sends the error output to nowhere while it
// lists the devices, so a listing held up is reported on stdout.
void PrintEveryThreadsStack(std::FILE* to = stderr);
