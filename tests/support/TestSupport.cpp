/*
 * Provides the helpers tests use to run the binary, capture log lines and handle files. A run goes
 * through the shell with its output and trace sent to a temporary folder, and the results are read
 * into memory before that folder is removed.
 */
#include "TestSupport.h"
#include "eng/Engine.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "skyvolt-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer.
    char* p = mkdtemp(tmpl.data());
    path_ = p ? p : tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal through `ec` instead of throwing from the
    // destructor.
    fs::remove_all(path_, ec);
}

LogCapture::LogCapture() {
    // The sink holds `this`, so the object must stay at its address until the destructor removes
    // the sink.
    id_ = eng::addLogSink([this](const std::string& l) { lines_.push_back(l); });
}
LogCapture::~LogCapture() {
    eng::removeLogSink(id_);
}

bool LogCapture::contains(const std::string& line) const {
    return count(line) > 0;
}

bool LogCapture::containsPrefix(const std::string& prefix) const {
    // rfind limited to position 0 can match only at the start of the line.
    for (auto& l : lines_)
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}

size_t LogCapture::count(const std::string& line) const {
    size_t n = 0;
    for (auto& l : lines_) n += l == line;
    return n;
}

RunResult runSkyvolt(const std::vector<std::string>& args, bool withTrace) {
    TempDir io;
    std::string tracePath = io.file("trace.jsonl");
    std::string cmd = std::string("'") + SKYVOLT_BINARY + "'";
    // Single quotes keep spaces and `$` in an argument from the shell; the argument itself must
    // not contain a single quote.
    for (auto& a : args) cmd += " '" + a + "'";
    if (withTrace) cmd += " --trace '" + tracePath + "'";
    cmd += " >'" + io.file("out") + "' 2>'" + io.file("err") + "' </dev/null";
    RunResult r;
    int st = std::system(cmd.c_str());
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = readText(io.file("out"));
    r.err = readText(io.file("err"));
    // A run that wrote no trace file leaves `trace` empty rather than failing here.
    if (withTrace && fs::exists(tracePath)) r.trace = readJsonLines(tracePath);
    return r;
}

std::vector<Json> eventsOf(const std::vector<Json>& trace, const std::string& type) {
    std::vector<Json> out;
    for (auto& e : trace)
        if (e["type"].str() == type) out.push_back(e);
    return out;
}

std::string fixture(const std::string& relative) {
    std::string path = std::string(SKYVOLT_FIXTURES) + "/" + relative;
    // ADD_FAILURE marks the test as failed but lets it go on, so the path is still returned.
    if (!fs::exists(path)) ADD_FAILURE() << "missing test fixture " << path;
    return path;
}

std::string readText(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace testing_support
