#include "LocalHttpsServer.h"
#include "Loopback.h"
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

namespace {

int freePort() {
    int port = 0;
    close(listenOnLoopback(1, port));
    return port;
}

bool accepting(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool up = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return up;
}

} // namespace

LocalHttpsServer::LocalHttpsServer(Mode mode) {
    std::filesystem::create_directories(dir_.file("www"));
    // An EC key is made in milliseconds; curl checks the address against the IP entry.
    std::string make = "cd '" + dir_.path() +
                       "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1"
                       " -nodes -keyout key.pem -out cert.pem -days 1 -subj /CN=127.0.0.1"
                       " -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) return;
    int port = freePort();
    std::string accept = "127.0.0.1:" + std::to_string(port);
    std::string cert = dir_.file("cert.pem"), key = dir_.file("key.pem"), www = dir_.file("www");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(www.c_str()) != 0) _exit(127);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0), dup2(devnull, 1), dup2(devnull, 2);
        // Nothing else of the test's: a server left behind by a killed test must not keep its
        // files open (a lock held by whoever ran the tests, among them).
        closefrom(3);
        execlp("openssl", "openssl", "s_server", mode == Mode::Files ? "-WWW" : "-HTTP", "-quiet",
               "-accept", accept.c_str(), "-cert", cert.c_str(), "-key", key.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return;
    pid_ = pid;
    // Readiness only: the tests never judge by time.
    for (int i = 0; i < 500 && !accepting(port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (accepting(port)) port_ = port;
}

LocalHttpsServer::~LocalHttpsServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

void LocalHttpsServer::put(const std::string& path, const std::string& bytes) {
    std::filesystem::path file = dir_.file("www") + path;
    std::filesystem::create_directories(file.parent_path());
    writeText(file.string(), bytes);
}

std::string LocalHttpsServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

} // namespace testing_support
