// The end of the process (process_setup::EndProcess): the static objects
// the program made while it ran are destroyed, those made before main are
// not (nor are the libraries finalized, which come after them), the status
// is the one given, and what was printed reaches its reader. The test runs
// this program once more as the child that ends so.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "vcl/ProcessSetup.h"

namespace {

constexpr const char* kChildVariable = "KORVELLE_PROCESS_END_CHILD";

struct Announce {
    const char* word;
    ~Announce() { std::printf("[%s]", word); }
};

// Made before main, as the libraries' own objects are.
Announce madeBeforeMain{"before main"};

TEST(ProcessEnd, ChildEndsWithItsStatus)
{
    if (std::getenv(kChildVariable) == nullptr)
        GTEST_SKIP() << "only as the child of ProcessEnd.OwnStaticsEndThenTheProcessWithoutTheLibraries";
    static Announce madeWhileRunning{"while running"};
    std::printf("[unflushed]");
    process_setup::EndProcess(7);
}

TEST(ProcessEnd, OwnStaticsEndThenTheProcessWithoutTheLibraries)
{
    std::ostringstream command;
    command << kChildVariable << "=1 /proc/" << ::getpid() << "/exe --gtest_filter=ProcessEnd.ChildEndsWithItsStatus 2>&1";
    std::FILE* child = ::popen(command.str().c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string printed;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, child)) > 0;)
        printed.append(buffer, n);
    const int status = ::pclose(child);
    ASSERT_TRUE(WIFEXITED(status)) << printed;
    EXPECT_EQ(WEXITSTATUS(status), 7) << printed;
    const std::size_t unflushed = printed.find("[unflushed]");
    const std::size_t whileRunning = printed.find("[while running]");
    ASSERT_NE(unflushed, std::string::npos) << printed;
    ASSERT_NE(whileRunning, std::string::npos) << printed;
    EXPECT_LT(unflushed, whileRunning) << printed;
    EXPECT_EQ(printed.find("[before main]"), std::string::npos) << printed;
}

}  // namespace
