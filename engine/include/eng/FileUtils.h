// Finding and reading asset files, and the writable folder.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class FileUtils {
  public:
    static FileUtils& getInstance();
    /// The folder that holds the shipped assets (set by the runtime).
    void setAssetRoot(const std::string& dir);
    const std::string& getAssetRoot() const { return root_; }
    /// Folders, relative to the asset root, searched in order; the root itself comes last.
    void setSearchPaths(const std::vector<std::string>& paths) { searchPaths_ = paths; }
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    /// Sub-folders tried inside each search path before the path itself.
    void setSearchResolutionsOrder(const std::vector<std::string>& r) { resolutions_ = r; }
    const std::vector<std::string>& getSearchResolutionsOrder() const { return resolutions_; }
    /// Absolute path of a file name, or "" when nothing is found. Absolute names pass through.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    /// Whole file as text; "" if missing or unreadable.
    std::string getStringFromFile(const std::string& name) const;
    /// Whole file; nullopt if missing or unreadable.
    std::optional<std::string> getDataFromFile(const std::string& name) const;
    /// Always ends with '/'.
    std::string getWritablePath() const { return writable_; }
    void setWritablePath(const std::string& dir);
    /// Called after a save: where the writable folder is only a copy in memory (a browser's),
    /// the runtime's hook writes it through to lasting storage. Nothing to do elsewhere.
    void persistWritable() const {
        if (persist_) persist_();
    }
    void setPersistHook(std::function<void()> hook) { persist_ = std::move(hook); }

  private:
    std::string root_;
    std::string writable_ = "./";
    std::vector<std::string> searchPaths_, resolutions_;
    std::function<void()> persist_;
};

} // namespace eng
