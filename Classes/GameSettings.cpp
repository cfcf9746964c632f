/*
 * Registers a built-in default for each row of one table with the shared eng::Settings instance; a
 * new setting needs just another row.
 */
#include "GameSettings.h"
#include "eng/Settings.h"

namespace {
// Both pointers refer to string literals, which last for the whole run, so the table owns nothing.
struct Default {
    const char* key;
    const char* value;
};

const Default kDefaults[] = {
    {"icon_list_url", "https://apps.skyvolt-games.example/icon/txt/list_android.txt"},
    {"store_app_url", "https://play.example.com/store/apps/details"},
    {"package_prefix", "com.skyvoltgames."},
    {"developer_page_url", "https://play.example.com/store/apps/developer?id=Skyvolt+Games&hl=ja"},
    {"share_url", "https://skyvolt-games.example/skyvolt/"},
    {"share_intent_url", "https://share.example.com/intent?text="},
    {"host_class", "com/skyvoltgames/skyvolt/AppActivity"},
    // Empty: the system's CA bundle only.
    {"tls_ca_file", ""},
};
} // namespace

void declareSettings() {
    eng::Settings& s = eng::Settings::getInstance();
    for (const Default& d : kDefaults) s.declare(d.key, d.value);
}
