/*
 * Serves canned HTTP replies from one background thread, one connection at a time. The constructor
 * opens the listening socket before it starts the thread, so the port is known as soon as the
 * object exists. The reply table and the list of requested paths are shared with that thread under
 * one mutex.
 */
#include "LocalHttpServer.h"
#include "Loopback.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

LocalHttpServer::LocalHttpServer() {
    fd_ = listenOnLoopback(16, port_);
    thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    // The thread sees the flag only between connections, and an idle poll ends after 50 ms.
    // Closing after the join keeps the descriptor valid while the thread uses it.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(fd_);
}

void LocalHttpServer::set(const std::string& path, Reply r) {
    std::lock_guard<std::mutex> lk(mu_);
    replies_[path] = std::move(r);
}

std::string LocalHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LocalHttpServer::requested() const {
    std::lock_guard<std::mutex> lk(mu_);
    return requested_;
}

void LocalHttpServer::serve() {
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        int c = accept(fd_, nullptr, nullptr);
        if (c < 0) continue;
        std::string req;
        char buf[2048];
        while (req.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, static_cast<size_t>(n));
        }
        std::string path;
        auto sp = req.find(' ');
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so this takes 2 characters from index
        // 4: "/a".
        if (sp != std::string::npos) path = req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
        Reply r{404, "not found"};
        {
            // The reply is copied out under the lock, so the delay and the send do not hold up
            // set() or requested().
            std::lock_guard<std::mutex> lk(mu_);
            requested_.push_back(path);
            auto it = replies_.find(path);
            if (it != replies_.end()) r = it->second;
        }
        if (r.delayMs) usleep(static_cast<useconds_t>(r.delayMs) * 1000);
        std::string out = "HTTP/1.0 " + std::to_string(r.status) +
                          " X\r\nContent-Length: " + std::to_string(r.body.size()) +
                          "\r\nConnection: close\r\n" + r.headers + "\r\n" + r.body;
        send(c, out.data(), out.size(), MSG_NOSIGNAL);
        close(c);
    }
}

} // namespace testing_support
