// The save's read path: a database file of any bytes opened through the real UserTable. The
// game must read values in range (or its defaults), and a launch's save must not fault.
#include "DBWrapper.h"
#include "UserTable.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Ref.h"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
std::string g_folder;

void removeFolder() {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
}

std::string folder() {
    // tmpfs where there is one: the save syncs on every write, which a disk makes slow.
    const char* base = std::getenv("SKYVOLT_FUZZ_SCRATCH");
    std::string tmpl = std::string(base && *base ? base : "/dev/shm") + "/skyvolt-fuzz-save-XXXXXX";
    const char* dir = mkdtemp(tmpl.data());
    if (!dir) std::abort();
    g_folder = dir;
    // libFuzzer ends a run with exit(): the folder goes with it.
    std::atexit(removeFolder);
    return g_folder + "/";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        eng::setLogToStderr(false);
        std::string d = folder();
        eng::FileUtils::getInstance().setWritablePath(d);
        return d;
    }();
    const std::string path = dir + "tavuro.db";
    for (const char* extra : {"", "-journal"}) std::remove((path + extra).c_str());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    {
        UserTable* u = UserTable::create();
        if (!u) std::abort();
        if (u->getNo() < 1 || u->getNo() > 21 || u->getVisitCnt() < 0) std::abort();
        u->setVisitCnt(u->getVisitCnt() == INT32_MAX ? INT32_MAX : u->getVisitCnt() + 1);
        u->save();
    }
    eng::AutoreleasePool::current().clear();
    return 0;
}
