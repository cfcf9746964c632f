// Files that come from outside the app (the settings, a script, the save folder): only a regular
// file of bounded size is read, and opening one never blocks (a FIFO, a device, a folder).
#pragma once
#include <cstddef>
#include <string>

namespace eng {

struct OutsideFile {
    enum class Status { Read, Missing, Refused };
    Status status = Status::Missing;
    std::string data; // the whole file when Read
    std::string why;  // when Refused: what is wrong with it, as a phrase ("is a FIFO")
};

/// Reads the whole file at `path` if it is a regular file (a link to one counts) of at most
/// `limit` bytes. A missing file is Missing; anything else that is not such a file is Refused.
OutsideFile readOutsideFile(const std::string& path, size_t limit);

/// For a file that a library opens itself (SQLite's save): what is wrong with what is at `path`
/// (not a regular file, or larger than `limit`), or "" (also when it cannot be opened at all:
/// the library says why in its own words).
std::string outsideFileProblem(const std::string& path, size_t limit);

} // namespace eng
