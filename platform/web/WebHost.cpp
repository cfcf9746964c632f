#include "WebHost.h"
#include "eng/FileUtils.h"
#include "eng/LateAssets.h"
#include "eng/Log.h"
#include "eng/Settings.h"
#include <emscripten.h>

namespace {

// The opened page gets no handle back on the game's page. (With "noopener" window.open always
// answers null, so a blocked pop-up could not be told from an opened one.)
EM_JS(int, openTab, (const char* url), {
    var w = window.open(UTF8ToString(url), "_blank");
    if (!w) return 0;
    w.opener = null;
    return 1;
});

// The share sheet where the browser has one, with the picture where it takes files; otherwise
// the share page in a new tab.
EM_JS(void, shareText, (const char* text, const char* picture, const char* fallback), {
    var t = UTF8ToString(text);
    var data = {text : t};
    try {
        var path = UTF8ToString(picture);
        if (path && navigator.canShare) {
            var file = new File([FS.readFile(path)], path.split("/").pop(), {type : "image/png"});
            if (navigator.canShare({files : [file]})) data.files = [file];
        }
    } catch (e) {
    }
    var page = UTF8ToString(fallback) + encodeURIComponent(t);
    function viaPage() {
        if (page.startsWith("https:") || page.startsWith("http:")) {
            var w = window.open(page, "_blank");
            if (w) w.opener = null;
        }
    }
    if (navigator.share) {
        navigator.share(data).catch(function(e) {
            if (!e || e.name != "AbortError") viaPage();
        });
    } else {
        viaPage();
    }
});

// The page lays the game out again: above the strip while it shows.
EM_JS(void, showStrip, (int on), {
    var el = document.getElementById("banner-strip");
    if (el) el.hidden = !on;
    var page = Module.skyvoltPage;
    if (page && page.layout) page.layout();
});

// A share sheet or a new tab opens only shortly after the player's tap.
EM_JS(int, tapStillCounts, (),
      { return !navigator.userActivation || navigator.userActivation.isActive ? 1 : 0; });

EM_JS(void, sayOnTitle, (const char* text), {
    var page = Module.skyvoltPage;
    if (page && page.notice) page.notice(UTF8ToString(text), false, true);
});

bool shareWaiting = false; // one share waits at a time: the sheet takes no second one meanwhile

void sendShare(const std::string& text, const std::string& picture) {
    // The picture is named from the asset root ("Retina/twitter_title.png").
    const std::string path =
        picture.empty() ? "" : eng::FileUtils::getInstance().fullPathForFilename(picture);
    shareText(text.c_str(), path.c_str(),
              eng::Settings::getInstance().get("share_intent_url").c_str());
}

bool isWebAddress(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

} // namespace

void WebHost::openPage(const std::string& url) {
    // Only web pages: a javascript: or data: address would run in the game's page.
    if (!isWebAddress(url))
        eng::log("host: not a web address, not opened");
    else if (!openTab(url.c_str()))
        eng::log("host: the browser refused a new tab");
}

void WebHost::share(const std::string& text, const std::string& picture) {
    // A picture among the files that come after the first frame: the share waits for them (the
    // page says so), as the message goes with its picture.
    if (picture.empty() || eng::late_assets::allHere() ||
        eng::FileUtils::getInstance().isFileExist(picture))
        return sendShare(text, picture);
    if (shareWaiting) return;
    shareWaiting = true;
    eng::late_assets::holdUntilAllHere([text, picture] {
        shareWaiting = false;
        if (tapStillCounts()) return sendShare(text, picture);
        eng::log("host: the share's picture came after the tap had expired, not shared");
        sayOnTitle("もう一度シェアを押してください");
    });
}

void WebHost::showExtraViews() {
    showStrip(1);
}
void WebHost::hideExtraViews() {
    showStrip(0);
}
