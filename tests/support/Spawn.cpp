/*
 * Starts the binary with fork and execv, then reaps it by polling, which lets a wait have a time
 * limit. pid_ is positive only while there is a child to reap; wait() resets it to -1, after which
 * signal() does nothing and a further wait() returns -1.
 */
#include "Spawn.h"
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

Child::Child(const std::vector<std::string>& args, const std::string& outPath,
             const Environment& env) {
    std::vector<std::string> all{SKYVOLT_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must not change before execv.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        int out = open(outPath.empty() ? "/dev/null" : outPath.c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        for (auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers copied from the test
        // process.
        _exit(127);
    }
}

Child::~Child() {
    // With a limit of zero, a child still running at the first check is killed.
    if (pid_ > 0) wait(0);
}

void Child::signal(int sig) const {
    if (pid_ > 0) kill(pid_, sig);
}

int Child::wait(double seconds) {
    if (pid_ <= 0) return -1;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int st = 0;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            // A child ended by SIGKILL (9) gives 137.
            return WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
        }
        if (std::chrono::steady_clock::now() >= until) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void sleepMicros(long us) {
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

} // namespace testing_support
