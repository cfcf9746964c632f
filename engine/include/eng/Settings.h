// Named string settings with built-in defaults, overridable by a settings.ini and the command line.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace eng {

class Settings {
  public:
    static Settings& getInstance();
    /// Declares a key and its default. Only declared keys may be set.
    void declare(const std::string& key, const std::string& defaultValue);
    /// False (and *error filled) for an undeclared key.
    bool set(const std::string& key, const std::string& value, std::string* error = nullptr);
    /// "key = value" lines, '#' or ';' comments; false with *error naming the line on a fault.
    bool loadIni(const std::string& text, std::string* error);
    std::string get(const std::string& key) const;
    bool isDeclared(const std::string& key) const { return values_.count(key) > 0; }
    std::vector<std::string> keys() const;

  private:
    std::map<std::string, std::string> values_;
};

} // namespace eng
