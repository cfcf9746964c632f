// A server on 127.0.0.1 that accepts every connection and never answers, as a hung or hostile
// server does. It counts the connections the client still holds open.
#pragma once
#include <atomic>
#include <string>
#include <thread>

namespace testing_support {

class StallingServer {
  public:
    StallingServer();
    ~StallingServer();
    StallingServer(const StallingServer&) = delete;
    StallingServer& operator=(const StallingServer&) = delete;
    /// "http://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;
    /// Connections accepted so far.
    int accepted() const { return accepted_; }
    /// Connections the client has not closed yet.
    int open() const { return open_; }

  private:
    void serve();
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0}, open_{0};
    std::thread thread_;
};

} // namespace testing_support
