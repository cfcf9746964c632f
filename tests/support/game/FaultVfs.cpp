/*
 * Registers an SQLite VFS that hands file work to the real one but can imitate a power cut, a full
 * disk or failing reads. For each named file, kept_ holds what would survive a cut: the content
 * when the file was first seen, replaced after each successful sync. Once the cut happens, reads,
 * writes, truncates, syncs and deletes fail until reboot() puts the kept content back on the disk.
 * File callbacks reach the instance through g_active, so connections must be opened and closed
 * within its lifetime.
 */
#include "FaultVfs.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {
// The io callbacks receive only the file, which has no link to its VFS, so they find the instance
// here.
FaultVfs* g_active = nullptr;

// An empty optional means the file could not be opened, which differs from an existing empty file:
// reboot() removes the first and writes the second with no bytes.
std::optional<std::string> fileOnDisk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

// SQLite allocates szOsFile bytes per open file: this struct, then the real VFS's own file object
// right behind it, where real() finds it. `base` must stay the first member because SQLite's
// pointer is cast straight to File.
struct FaultVfs::File {
    sqlite3_file base;
    std::string* path; // null for SQLite's nameless temporary files
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

namespace {
using File = FaultVfs::File;
File* asFile(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}

int fClose(sqlite3_file* f) {
    File* s = asFile(f);
    int rc = s->real()->pMethods ? s->real()->pMethods->xClose(s->real()) : SQLITE_OK;
    // The File owns the string made in vOpen; for a nameless file this deletes null, which does
    // nothing.
    delete s->path;
    s->path = nullptr;
    return rc;
}
int fRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    return g_active->read(asFile(f), buf, amt, off);
}
int fWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    return g_active->write(asFile(f), buf, amt, off);
}
int fTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return g_active->truncate(asFile(f), size);
}
int fSync(sqlite3_file* f, int flags) {
    return g_active->sync(asFile(f), flags);
}
int fFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return asFile(f)->real()->pMethods->xFileSize(asFile(f)->real(), size);
}
int fLock(sqlite3_file* f, int lock) {
    return asFile(f)->real()->pMethods->xLock(asFile(f)->real(), lock);
}
int fUnlock(sqlite3_file* f, int lock) {
    return asFile(f)->real()->pMethods->xUnlock(asFile(f)->real(), lock);
}
int fCheckReserved(sqlite3_file* f, int* out) {
    return asFile(f)->real()->pMethods->xCheckReservedLock(asFile(f)->real(), out);
}
int fFileControl(sqlite3_file* f, int op, void* arg) {
    return asFile(f)->real()->pMethods->xFileControl(asFile(f)->real(), op, arg);
}
int fSectorSize(sqlite3_file* f) {
    return asFile(f)->real()->pMethods->xSectorSize(asFile(f)->real());
}
int fDeviceCharacteristics(sqlite3_file* f) {
    return asFile(f)->real()->pMethods->xDeviceCharacteristics(asFile(f)->real());
}

// Version 1: no shared memory, so only rollback journals (what the save uses) are possible.
const sqlite3_io_methods kMethods = {1,
                                     fClose,
                                     fRead,
                                     fWrite,
                                     fTruncate,
                                     fSync,
                                     fFileSize,
                                     fLock,
                                     fUnlock,
                                     fCheckReserved,
                                     fFileControl,
                                     fSectorSize,
                                     fDeviceCharacteristics};

int vOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* self = static_cast<FaultVfs*>(vfs->pAppData);
    File* s = asFile(f);
    s->base.pMethods = nullptr;
    s->path = nullptr;
    // Zeroing the real file object makes its pMethods null, so the check after a failed open can
    // tell whether the real VFS set it.
    std::memset(s->real(), 0, static_cast<size_t>(self->real()->szOsFile));
    // The snapshot comes before xOpen, which may create the file; a new file is thus recorded as
    // absent until its first sync.
    if (name) self->opened(name);
    int rc = self->real()->xOpen(self->real(), name, s->real(), flags, outFlags);
    if (rc != SQLITE_OK) {
        // SQLite calls xClose only when pMethods is set; the real file may need closing.
        if (s->real()->pMethods) s->real()->pMethods->xClose(s->real());
        return rc;
    }
    if (name) s->path = new std::string(name);
    s->base.pMethods = &kMethods;
    return SQLITE_OK;
}
int vDelete(sqlite3_vfs* vfs, const char* path, int dirSync) {
    return static_cast<FaultVfs*>(vfs->pAppData)->remove(path, dirSync);
}
sqlite3_vfs* realOf(sqlite3_vfs* vfs) {
    return static_cast<FaultVfs*>(vfs->pAppData)->real();
}
int vAccess(sqlite3_vfs* v, const char* p, int flags, int* out) {
    return realOf(v)->xAccess(realOf(v), p, flags, out);
}
int vFullPathname(sqlite3_vfs* v, const char* p, int n, char* out) {
    return realOf(v)->xFullPathname(realOf(v), p, n, out);
}
int vRandomness(sqlite3_vfs* v, int n, char* out) {
    return realOf(v)->xRandomness(realOf(v), n, out);
}
int vSleep(sqlite3_vfs* v, int us) {
    return realOf(v)->xSleep(realOf(v), us);
}
int vCurrentTime(sqlite3_vfs* v, double* out) {
    return realOf(v)->xCurrentTime(realOf(v), out);
}
int vGetLastError(sqlite3_vfs* v, int n, char* out) {
    return realOf(v)->xGetLastError ? realOf(v)->xGetLastError(realOf(v), n, out) : 0;
}
int vCurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out) {
    return realOf(v)->xCurrentTimeInt64(realOf(v), out);
}
} // namespace

FaultVfs::FaultVfs() {
    if (g_active) throw std::logic_error("one FaultVfs at a time");
    real_ = sqlite3_vfs_find(nullptr);
    self_ = new sqlite3_vfs{};
    // Version 2 of the struct adds xCurrentTimeInt64; the system call hooks come only with version
    // 3.
    self_->iVersion = 2;
    self_->szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    self_->mxPathname = real_->mxPathname;
    self_->zName = "skyvolt-fault";
    self_->pAppData = this;
    self_->xOpen = vOpen;
    self_->xDelete = vDelete;
    self_->xAccess = vAccess;
    self_->xFullPathname = vFullPathname;
    self_->xDlOpen = real_->xDlOpen;
    self_->xDlError = real_->xDlError;
    self_->xDlSym = real_->xDlSym;
    self_->xDlClose = real_->xDlClose;
    self_->xRandomness = vRandomness;
    self_->xSleep = vSleep;
    self_->xCurrentTime = vCurrentTime;
    self_->xGetLastError = vGetLastError;
    self_->xCurrentTimeInt64 = vCurrentTimeInt64;
    g_active = this;
    // The 1 makes this the default VFS, so connections opened without naming a VFS use it.
    sqlite3_vfs_register(self_, 1);
}

FaultVfs::~FaultVfs() {
    sqlite3_vfs_unregister(self_);
    // Registering the real VFS again with 1 makes it the default once more.
    sqlite3_vfs_register(real_, 1);
    delete self_;
    g_active = nullptr;
}

void FaultVfs::cutAtWrite(long n, bool tear, uint32_t seed) {
    // `n` counts from now: with writes_ at 7 and n = 3, cutAt_ becomes 10 and the third write from
    // here is the one cut. Zero disarms the cut.
    cutAt_ = n ? writes_ + n : 0;
    tear_ = tear;
    rng_.seed(seed);
}

// Only the first sighting of a path is recorded; opening it again must not replace the last synced
// content with unsynced bytes.
void FaultVfs::opened(const std::string& path) {
    // What is on the disk when tracking starts has been there long enough to be kept.
    if (!kept_.count(path)) kept_[path] = fileOnDisk(path);
}

int FaultVfs::write(File* f, const void* buf, int amt, int64_t off) {
    if (cut_) return SQLITE_IOERR_WRITE;
    ++writes_;
    if (cutAt_ && writes_ == cutAt_) {
        cut_ = true;
        if (tear_ && f->path && amt > 1) {
            // A 4096-byte write leaves between 1 and 4095 bytes, so a torn write is neither empty
            // nor whole. The piece is only remembered here; reboot() puts it on the disk.
            int part = std::uniform_int_distribution<int>(1, amt - 1)(rng_);
            torn_ = Torn{*f->path, off, std::string(static_cast<const char*>(buf), part)};
        }
        return SQLITE_IOERR_WRITE;
    }
    // Unlike a cut, this refuses only writes; truncates and syncs still reach the real file.
    if (fullFrom_ && writes_ >= fullFrom_) return SQLITE_FULL;
    return f->real()->pMethods->xWrite(f->real(), buf, amt, off);
}

int FaultVfs::truncate(File* f, int64_t size) {
    if (cut_) return SQLITE_IOERR_TRUNCATE;
    // Truncates share the counter with writes, so a cut can fall on one; it then leaves no torn
    // piece.
    ++writes_;
    if (cutAt_ && writes_ == cutAt_) {
        cut_ = true;
        return SQLITE_IOERR_TRUNCATE;
    }
    return f->real()->pMethods->xTruncate(f->real(), size);
}

int FaultVfs::sync(File* f, int flags) {
    if (cut_) return SQLITE_IOERR_FSYNC;
    int rc = f->real()->pMethods->xSync(f->real(), flags);
    // The whole file is read back only after the real sync succeeds; a failed sync leaves the
    // older snapshot in force. Nameless files are neither counted nor kept.
    if (rc == SQLITE_OK && f->path) {
        ++syncs_;
        kept_[*f->path] = fileOnDisk(*f->path);
    }
    return rc;
}

int FaultVfs::read(File* f, void* buf, int amt, int64_t off) {
    if (cut_) return SQLITE_IOERR_READ;
    ++reads_;
    if (failReadsFrom_ && reads_ >= failReadsFrom_) return SQLITE_IOERR_READ;
    return f->real()->pMethods->xRead(f->real(), buf, amt, off);
}

int FaultVfs::remove(const char* path, int dirSync) {
    if (cut_) return SQLITE_IOERR_DELETE;
    // A file deleted without having been opened here needs its content recorded first, so that
    // reboot() can bring it back if the folder was not synced.
    opened(path);
    int rc = real_->xDelete(real_, path, dirSync);
    // Without a sync of its folder the file may come back after a cut.
    if (rc == SQLITE_OK && dirSync) kept_[path] = std::nullopt;
    return rc;
}

// Rewrites each tracked file to its kept state, so data written but not synced is lost. A torn
// piece is laid over the last synced content; if the file is kept as absent, the piece is dropped
// with it.
void FaultVfs::reboot() {
    for (auto& [path, kept] : kept_) {
        std::error_code ec;
        if (!kept) {
            std::filesystem::remove(path, ec);
            continue;
        }
        std::string bytes = *kept;
        if (torn_ && torn_->path == path) {
            // With 4096 kept bytes and a 100-byte piece at offset 8192, `end` is 8292: the gap is
            // filled with zeros and the last 100 bytes come from the piece.
            size_t end = static_cast<size_t>(torn_->offset) + torn_->bytes.size();
            if (bytes.size() < end) bytes.resize(end, '\0');
            bytes.replace(static_cast<size_t>(torn_->offset), torn_->bytes.size(), torn_->bytes);
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // With the map empty, the next open of each file records the restored content as its new
    // starting point. writes_ is not reset, which is why cutAtWrite() adds to its current value.
    kept_.clear();
    torn_.reset();
    cut_ = false;
    cutAt_ = 0;
}

} // namespace testing_support
