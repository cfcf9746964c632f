/*
 * Accepts connections on a background thread and discards what they send, without ever replying.
 * The thread alone owns the client descriptors; other threads see only the atomic counters.
 */
#include "StallingServer.h"
#include "Loopback.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

StallingServer::StallingServer() {
    fd_ = listenOnLoopback(64, port_);
    thread_ = std::thread([this] { serve(); });
}

StallingServer::~StallingServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(fd_);
}

std::string StallingServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void StallingServer::serve() {
    std::vector<int> clients;
    while (!stop_) {
        // The poll set is rebuilt each round, with the listener at index 0 and the clients after
        // it. A client accepted below is first polled in the next round.
        std::vector<pollfd> fds{{fd_, POLLIN, 0}};
        for (int c : clients) fds.push_back({c, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 20) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            int c = accept(fd_, nullptr, nullptr);
            if (c >= 0) clients.push_back(c), ++accepted_, ++open_;
        }
        // Requests are read and ignored; a read of nothing is the client hanging up.
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            if (recv(fds[i].fd, buf, sizeof buf, 0) > 0) continue;
            close(fds[i].fd);
            // The loop runs over `fds`, so erasing from `clients` does not disturb its indices.
            std::erase(clients, fds[i].fd);
            --open_;
        }
    }
    // Clients still connected at shutdown are closed here without lowering open_.
    for (int c : clients) close(c);
}

} // namespace testing_support
