// A test SQLite file layer over the default one that can lose power, fill up or fail reads.
//
// It remembers, per file, what a disk would keep through a power cut: the contents as of the
// file's last sync (or as found when first opened), and whether the file still exists after a
// delete (only a delete that syncs its folder is kept). At the chosen write the power goes: that
// write and every later operation fail, as if the process's disk were gone; reboot() then puts
// every file back as the disk kept it, optionally with a torn piece of the interrupted write.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>

struct sqlite3_vfs;

namespace testing_support {

class FaultVfs {
  public:
    /// Registered as the default file layer while it lives.
    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    /// The power goes at the nth write (or truncate) from now, 1-based; 0 never. With `tear`
    /// a random leading part of that write reaches the disk.
    void cutAtWrite(long n, bool tear, uint32_t seed);
    bool isCut() const { return cut_; }
    /// After a cut: every file as the disk kept it; tracking starts afresh.
    void reboot();
    /// Time passes and the system writes everything out: what is on the disk now is kept.
    void settle() { kept_.clear(); }
    /// The disk is full from the nth write on (SQLITE_FULL); 0 never.
    void fullFromWrite(long n) { fullFrom_ = n ? writes_ + n : 0; }
    /// Reads fail with an I/O error from the nth read on; 0 never.
    void failReadsFrom(long n) { failReadsFrom_ = n ? reads_ + n : 0; }
    /// Writes and truncates seen so far.
    long writes() const { return writes_; }
    long syncs() const { return syncs_; }

    // For the file methods.
    struct File;
    int write(File* f, const void* buf, int amt, int64_t off);
    int truncate(File* f, int64_t size);
    int sync(File* f, int flags);
    int read(File* f, void* buf, int amt, int64_t off);
    int remove(const char* path, int dirSync);
    void opened(const std::string& path);
    sqlite3_vfs* real() const { return real_; }

  private:
    struct Torn {
        std::string path;
        int64_t offset = 0;
        std::string bytes;
    };
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs* self_ = nullptr;
    std::map<std::string, std::optional<std::string>> kept_; // path -> what the disk keeps
    long writes_ = 0, reads_ = 0, syncs_ = 0;
    long cutAt_ = 0, fullFrom_ = 0, failReadsFrom_ = 0;
    bool cut_ = false, tear_ = false;
    std::mt19937 rng_;
    std::optional<Torn> torn_;
};

} // namespace testing_support
