// Opening an optional library on first use and looking its calls up by name (desktop builds;
// the phone and the page link their libraries).
#pragma once
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace eng::shared_library {

/// Opens the library named by the environment variable `override` when it is set (tests point
/// it at a file that does not exist), else `name`. Lazy binding: only the calls made are ever
/// resolved. It stays loaded until close() or the process ends. Null on failure, with "cannot load
/// WHO: reason" in `why` (WHO defaults to the file).
inline void* open(const char* override, const char* name, const char* who, std::string& why) {
    const char* chosen = override ? std::getenv(override) : nullptr;
    if (!chosen || !*chosen) chosen = name;
    void* lib = dlopen(chosen, RTLD_LAZY | RTLD_LOCAL);
    if (!lib) {
        const char* err = dlerror();
        why = std::string("cannot load ") + (who ? who : chosen) + ": " + (err ? err : "unknown");
    }
    return lib;
}

/// Unloads what open() loaded (null: nothing). Only once nothing of it runs or is used any more:
/// no call under way, no thread of its own, nothing it made left to free. Libraries that run
/// exit handlers may pin themselves; they stay, which is harmless.
inline void close(void* lib) {
    if (lib) dlclose(lib);
}

/// Looks up one call; false when the library lacks it.
template <typename F> bool bind(void* lib, const char* symbol, F& fn) {
    fn = reinterpret_cast<F>(dlsym(lib, symbol));
    return fn != nullptr;
}

} // namespace eng::shared_library
