#include "web/LateAssetsWeb.h"
#include "eng/LateAssets.h"
#include "eng/Log.h"
#include <emscripten.h>

namespace eng::web {

namespace {

EM_JS(int, restComing, (), { return Module.skyvoltRest && !Module.skyvoltRest.here ? 1 : 0; });

EM_JS(void, showHeld, (), {
    if (Module.skyvoltRest) Module.skyvoltRest.held();
});

} // namespace

void watchLateAssets() {
    if (restComing()) late_assets::expect([] { showHeld(); });
}

} // namespace eng::web

// The page has mounted the rest of the files.
extern "C" EMSCRIPTEN_KEEPALIVE void skyvolt_rest_arrived() {
    eng::log("web: the rest of the files are here");
    eng::late_assets::arrived();
}
