// Debug log and the non-fatal assertion.
#pragma once
#include <functional>
#include <string>

namespace eng {

/// printf-style debug line; goes to stderr and to every sink.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Adds a receiver of every log line (the trace, tests). Returns an id for removeLogSink.
int addLogSink(std::function<void(const std::string&)> sink);
void removeLogSink(int id);
/// Silences stderr (tests and the solver); sinks still receive lines.
void setLogToStderr(bool on);

void assertFailed(const char* message, const char* file, const char* function, int line);

} // namespace eng

/// Programmer error: logs "Assert failed: ..." and a line naming the place, then carries on.
#define ENG_ASSERT(cond, msg)                                                                      \
    do {                                                                                           \
        if (!(cond)) ::eng::assertFailed((msg), __FILE__, __func__, __LINE__);                     \
    } while (0)
