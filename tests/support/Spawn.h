// The real binary as a child process that a test can signal, kill and wait for.
#pragma once
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace testing_support {

class Child {
  public:
    using Environment = std::vector<std::pair<std::string, std::string>>;
    /// Starts the skyvolt binary with the arguments; stdout and stderr go to `outPath`
    /// (or are dropped when it is empty). `env` is set on top of the test's own environment.
    explicit Child(const std::vector<std::string>& args, const std::string& outPath = "",
                   const Environment& env = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t pid() const { return pid_; }
    void signal(int sig) const;
    /// Waits at most `seconds`; the exit status, 128 + signal when killed, -1 on time-out
    /// (the child is then killed).
    int wait(double seconds);

  private:
    pid_t pid_ = -1;
};

/// Sleeps for this many microseconds.
void sleepMicros(long us);

} // namespace testing_support
