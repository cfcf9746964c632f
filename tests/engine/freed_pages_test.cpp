// Giving freed heap pages back from two threads at the same moment: under the sanitizers two
// first trims raced inside glibc and crashed a launch now and then.
#include "core/FreedPages.h"
#include <atomic>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(FreedPages, TwoThreadsGivingPagesBackAtOnceNeverCrash) {
    // Only a process's first trims race, so each try is a fresh child.
    int crashed = 0;
    for (int i = 0; i < 400; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::atomic<bool> go{false};
            auto trim = [&go] {
                while (!go) std::this_thread::yield();
                eng::giveBackFreedPages();
            };
            std::thread a(trim), b(trim);
            go = true;
            a.join();
            b.join();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        crashed += !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    EXPECT_EQ(crashed, 0);
}

} // namespace
