// The page's later download of shipped files (platform/web/rest.js), as the engine sees it.
#pragma once

namespace eng::web {

/// Before the launch: when the page is still fetching files, the game waits for them where it
/// needs them, and the page shows its progress while something waits.
void watchLateAssets();

} // namespace eng::web
