#pragma once
// Every thread's stack of this process, printed to the error output by gdb
// where the machine has it: what a test that hangs was waiting on. Not for
// a signal handler (it starts a shell and waits for it).
void PrintEveryThreadsStack();
