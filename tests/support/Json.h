// A small JSON reader for traces and dumps.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool b = false;
    double n = 0;
    std::string s;
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    /// Throws std::runtime_error on malformed text.
    static Json parse(const std::string& text);
    const Json& operator[](const std::string& key) const;
    const Json& operator[](size_t i) const { return items.at(i); }
    bool has(const std::string& key) const { return fields.count(key) > 0; }
    std::string str() const { return s; }
    double num() const { return n; }
};

/// Every line of a JSON Lines file.
std::vector<Json> readJsonLines(const std::string& path);

} // namespace testing_support
