// The event trace of a run: JSON Lines, one object per event.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Trace {
  public:
    static Trace& getInstance();
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    /// Writes {"frame":F,"type":T, fields...}; values are JSON already (quoted strings etc.).
    void event(const std::string& type,
               const std::vector<std::pair<std::string, std::string>>& fields = {});
    static std::string quote(const std::string& s);

  private:
    FILE* file_ = nullptr;
};

/// Small streaming JSON writer.
class JsonWriter {
  public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray(const char* key = nullptr);
    JsonWriter& endArray();
    JsonWriter& key(const char* k);
    JsonWriter& value(const std::string& s);
    JsonWriter& value(const char* s) { return value(std::string(s)); }
    JsonWriter& value(double d);
    JsonWriter& value(int i) { return value(static_cast<double>(i)); }
    JsonWriter& value(bool b);
    template <class T> JsonWriter& field(const char* k, T v) { return key(k).value(v); }
    const std::string& str() const { return out_; }

  private:
    void comma();
    std::string out_;
    std::vector<bool> first_;
    bool afterKey_ = false;
};

} // namespace eng
