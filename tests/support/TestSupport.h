// Shared test helpers: temporary folders, captured log lines, a headless game engine, the binary.
#pragma once
#include "Json.h"
#include "eng/Runtime.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

/// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

/// Collects every log line while it lives.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& line) const;
    bool containsPrefix(const std::string& prefix) const;
    size_t count(const std::string& line) const;

  private:
    std::vector<std::string> lines_;
    int id_;
};

struct RunResult {
    int status = -1;
    std::string out, err;
    std::vector<Json> trace;
};

/// Runs the real skyvolt binary with the arguments (a trace file is added when `withTrace`).
RunResult runSkyvolt(const std::vector<std::string>& args, bool withTrace = true);

/// Events of one type, in order.
std::vector<Json> eventsOf(const std::vector<Json>& trace, const std::string& type);

/// A file or folder under tests/fixtures. A missing one is a failure of the calling test that names
/// it.
std::string fixture(const std::string& relative);

std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);

} // namespace testing_support
