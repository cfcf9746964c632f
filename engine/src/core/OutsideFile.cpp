#include "eng/OutsideFile.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISCHR(mode)) return "is a character device";
    if (S_ISBLK(mode)) return "is a block device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

std::string tooLarge(size_t limit) {
    return "is larger than " + std::to_string(limit) + " bytes";
}

// Opens without blocking (a FIFO with no writer would wait for ever) and checks what it is.
// Returns the descriptor, or -1 with `out` saying why.
int openChecked(const std::string& path, size_t limit, OutsideFile& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        out.status = e == ENOENT ? OutsideFile::Status::Missing : OutsideFile::Status::Refused;
        out.why = std::string("cannot be opened: ") + std::strerror(e);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        out.status = OutsideFile::Status::Refused;
        out.why = kindOf(st.st_mode);
        ::close(fd);
        return -1;
    }
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        out.status = OutsideFile::Status::Refused;
        out.why = tooLarge(limit);
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

OutsideFile readOutsideFile(const std::string& path, size_t limit) {
    OutsideFile out;
    int fd = openChecked(path, limit, out);
    if (fd < 0) return out;
    // A regular file never blocks, but reads are plain from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string data;
    char buf[16384];
    for (;;) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            out.status = OutsideFile::Status::Refused;
            out.why = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return out;
        }
        if (got == 0) break;
        // The size said at open may grow while reading (a file that is still written).
        if (data.size() + static_cast<size_t>(got) > limit) {
            out.status = OutsideFile::Status::Refused;
            out.why = tooLarge(limit);
            ::close(fd);
            return out;
        }
        data.append(buf, static_cast<size_t>(got));
    }
    ::close(fd);
    out.status = OutsideFile::Status::Read;
    out.data = std::move(data);
    return out;
}

std::string outsideFileProblem(const std::string& path, size_t limit) {
    OutsideFile out;
    int fd = openChecked(path, limit, out);
    if (fd >= 0) {
        ::close(fd);
        return "";
    }
    // One that cannot be opened is the library's to report, in its own words.
    return out.why.rfind("cannot be opened", 0) == 0 ? "" : out.why;
}

} // namespace eng
