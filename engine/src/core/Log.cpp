#include "eng/Log.h"
#include "core/Platform.h"
#include "eng/SafeText.h"
#include <cstdarg>
#include <cstdio>
#include <map>

namespace eng {

namespace {
std::map<int, std::function<void(const std::string&)>>& sinks() {
    static std::map<int, std::function<void(const std::string&)>> s;
    return s;
}
int g_nextSink = 1;
bool g_stderr = true;

void emit(const std::string& line) {
    // Lines carry text from outside: a terminal must show it, never obey it, and a megabyte
    // from a server or a file must not flood it.
    if (g_stderr) platform::writeLogLine(terminalLine(line));
    auto copy = sinks();
    for (auto& [id, fn] : copy) fn(line);
}
} // namespace

void log(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(s.data(), s.size() + 1, format, ap2);
    va_end(ap2);
    emit(s);
}

int addLogSink(std::function<void(const std::string&)> sink) {
    int id = g_nextSink++;
    sinks()[id] = std::move(sink);
    return id;
}

void removeLogSink(int id) {
    sinks().erase(id);
}
void setLogToStderr(bool on) {
    g_stderr = on;
}

void assertFailed(const char* message, const char* file, const char* function, int line) {
    log("Assert failed: %s", message ? message : "");
    std::string f = file ? file : "";
    // Name the file from the source tree's top folder on, not the build machine's path.
    for (const char* top : {"Classes/", "engine/", "platform/", "tests/", "tools/"}) {
        auto p = f.rfind(top);
        if (p != std::string::npos) {
            f = f.substr(p);
            break;
        }
    }
    log("[error] %s function:%s line:%d", f.c_str(), function ? function : "", line);
}

} // namespace eng
