// A tiny HTTP/1.0 server on 127.0.0.1 for tests: answers each path with a fixed status and body.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LocalHttpServer {
  public:
    struct Reply {
        int status = 200;
        std::string body;
        int delayMs = 0;
        std::string headers; // more header lines, each ending in "\r\n"
    };
    LocalHttpServer();
    ~LocalHttpServer();
    void set(const std::string& path, Reply r);
    /// "http://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;
    std::vector<std::string> requested() const;

  private:
    void serve();
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mu_;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> requested_;
    std::thread thread_;
};

} // namespace testing_support
