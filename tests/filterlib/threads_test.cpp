#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "filterlib/filterlib.h"

namespace wex::filterlib {
namespace {

// By default the library runs as many threads as the process has processors
// to run on, not as many as the machine has: a copy of this program held to
// one processor, as taskset holds it, runs this same test and expects one.
TEST(FilterLibraryThreads, DefaultIsTheProcessorsTheProcessMayRunOn) {
    if (std::getenv("OMP_NUM_THREADS")) GTEST_SKIP() << "OMP_NUM_THREADS chooses the count";
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    const int processors = CPU_COUNT(&mine);
    setThreadCount(0);
    EXPECT_EQ(threadCount(), processors);
    setThreadCount(3);
    EXPECT_EQ(threadCount(), 3);
    setThreadCount(0);
    if (processors < 2) return;

    int first = 0;
    while (!CPU_ISSET(first, &mine))
        ++first;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0)
            execl("/proc/self/exe", "filterlib_test",
                  "--gtest_filter=FilterLibraryThreads.DefaultIsTheProcessorsTheProcessMayRunOn",
                  static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the copy held to processor " << first;
}

}  // namespace
}  // namespace wex::filterlib
