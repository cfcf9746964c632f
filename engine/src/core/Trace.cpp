/*
 * Writes trace events as one JSON object per line, and builds JSON text through a chained writer;
 * both quote strings with the same function. Event values go in as given, so a caller must pass
 * finished JSON. The writer keeps a flag for each open object or array to place the commas, and
 * needs every begin matched by its end.
 */
#include "eng/Trace.h"
#include "eng/Director.h"
#include "eng/SafeText.h"
#include <cmath>
#include <cstdio>

namespace eng {

Trace& Trace::getInstance() {
    static Trace t;
    return t;
}

bool Trace::open(const std::string& path) {
    // Lets a second open switch files without leaking the first handle.
    close();
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Trace::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Trace::event(const std::string& type,
                  const std::vector<std::pair<std::string, std::string>>& fields) {
    if (!file_) return;
    Director* d = Director::existing();
    // Without a director the event is stamped with frame 0.
    std::string line =
        "{\"frame\":" + std::to_string(d ? d->getTotalFrames() : 0) + ",\"type\":" + quote(type);
    for (auto& [k, v] : fields) line += "," + quote(k) + ":" + v;
    line += "}\n";
    std::fputs(line.c_str(), file_);
    // Flushed per event, so the lines so far survive a crash.
    std::fflush(file_);
}

std::string Trace::quote(const std::string& text) {
    // Invalid UTF-8 would make the line invalid JSON: it is replaced first.
    const std::string s = validUtf8(text);
    std::string o = "\"";
    // Unsigned, because bytes from 0x80 up could be negative as plain char and be escaped as
    // control characters.
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            o += "\\\"";
            break;
        case '\\':
            o += "\\\\";
            break;
        case '\n':
            o += "\\n";
            break;
        case '\r':
            o += "\\r";
            break;
        case '\t':
            o += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                o += buf;
            } else {
                o += static_cast<char>(c);
            }
        }
    }
    return o + "\"";
}

// Called before each key, value and opening bracket. A value right after its key takes no comma,
// nor does the first item of a container: in {"a":1,"b":2} the one comma comes from key("b").
void JsonWriter::comma() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
}

JsonWriter& JsonWriter::beginObject() {
    comma();
    out_ += '{';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray(const char* k) {
    if (k) key(k);
    comma();
    out_ += '[';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(const char* k) {
    comma();
    out_ += Trace::quote(k) + ":";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(const std::string& s) {
    comma();
    out_ += Trace::quote(s);
    return *this;
}

JsonWriter& JsonWriter::value(double d) {
    comma();
    // JSON has no NaN or infinity.
    if (!std::isfinite(d)) {
        out_ += "null";
        return *this;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", d);
    out_ += buf;
    return *this;
}

JsonWriter& JsonWriter::value(bool b) {
    comma();
    out_ += b ? "true" : "false";
    return *this;
}

} // namespace eng
