// Loaded ahead of libc (LD_PRELOAD, or linked into a test program): host names under
// ".hang.test" take as long to look up as a dead name server makes them, and then fail. Every
// other name goes to the system's resolver. No network is needed to make a lookup hang.
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>

namespace {

// Never destroyed: the process may end while lookups still hang on them.
struct State {
    std::mutex mu;
    std::condition_variable cv;
    int hanging = 0;
    bool released = false;
};
State& g = *new State;

bool hangs(const char* node) {
    static const char kSuffix[] = ".hang.test";
    const size_t n = node ? std::strlen(node) : 0, k = sizeof kSuffix - 1;
    if (n < k) return false;
    for (size_t i = 0; i < k; ++i)
        if (std::tolower(static_cast<unsigned char>(node[n - k + i])) != kSuffix[i]) return false;
    return true;
}

// A line in SKYVOLT_HANG_MARK (when set) for each lookup that starts hanging: how a test sees
// it happen in another process.
void mark(const char* node) {
    const char* path = std::getenv("SKYVOLT_HANG_MARK");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", node);
        std::fclose(f);
    }
}

// SKYVOLT_HANG_SECONDS, 60 by default: far longer than anything a test waits for.
std::chrono::seconds hangTime() {
    const char* s = std::getenv("SKYVOLT_HANG_SECONDS");
    return std::chrono::seconds(s && *s ? std::atol(s) : 60);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int getaddrinfo(const char* node, const char* service,
                                                       const struct addrinfo* hints,
                                                       struct addrinfo** res) {
    if (hangs(node)) {
        mark(node);
        std::unique_lock<std::mutex> lk(g.mu);
        ++g.hanging;
        g.cv.notify_all();
        g.cv.wait_for(lk, hangTime(), [] { return g.released; });
        --g.hanging;
        g.cv.notify_all();
        return EAI_AGAIN;
    }
    using Fn = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real ? real(node, service, hints, res) : EAI_SYSTEM;
}

/// Lookups hanging right now.
__attribute__((visibility("default"))) int skyvolt_hanging_lookups() {
    std::lock_guard<std::mutex> lk(g.mu);
    return g.hanging;
}

/// Waits up to `seconds` for `count` lookups to hang; true when they do.
__attribute__((visibility("default"))) bool skyvolt_wait_for_hanging_lookups(int count,
                                                                             int seconds) {
    std::unique_lock<std::mutex> lk(g.mu);
    return g.cv.wait_for(lk, std::chrono::seconds(seconds), [count] { return g.hanging >= count; });
}

/// Ends every hanging lookup, now and later (the end of a test).
__attribute__((visibility("default"))) void skyvolt_release_hanging_lookups() {
    std::lock_guard<std::mutex> lk(g.mu);
    g.released = true;
    g.cv.notify_all();
}
}
