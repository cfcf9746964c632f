/*
 * Keeps the program's settings as strings, looked up by key. A key must be declared before set()
 * or loadIni() may change it, so a misspelt name is reported instead of stored.
 */
#include "eng/Settings.h"
#include <sstream>

namespace eng {

Settings& Settings::getInstance() {
    static Settings s;
    return s;
}

// Declaring a key again puts its value back to the default given.
void Settings::declare(const std::string& key, const std::string& defaultValue) {
    values_[key] = defaultValue;
}

bool Settings::set(const std::string& key, const std::string& value, std::string* error) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        if (error) *error = "unknown setting '" + key + "'";
        return false;
    }
    it->second = value;
    return true;
}

namespace {
std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}
} // namespace

// Stops at the first bad line; values from the lines before it stay set.
bool Settings::loadIni(const std::string& text, std::string* error) {
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    std::istringstream in(bom ? text.substr(3) : text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::string t = trim(line);
        // Section headings are skipped like comments, so the same key under two headings is one
        // setting and the later line wins.
        if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[') continue;
        auto eq = t.find('=');
        std::string err;
        if (eq == std::string::npos)
            err = "expected key = value";
        else if (!set(trim(t.substr(0, eq)), trim(t.substr(eq + 1)), &err)) {
        }
        if (!err.empty()) {
            if (error) *error = "settings.ini line " + std::to_string(n) + ": " + err;
            return false;
        }
    }
    return true;
}

// An undeclared key reads as an empty string, the same as a setting whose value is empty.
std::string Settings::get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? "" : it->second;
}

std::vector<std::string> Settings::keys() const {
    std::vector<std::string> k;
    for (auto& [key, v] : values_) k.push_back(key);
    return k;
}

} // namespace eng
