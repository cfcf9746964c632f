/*
 * Names the pictures of each screen and hands them to the texture cache ahead of need. Each list
 * is a function-local static, built on the first call and kept until the program ends, so callers
 * may hold references to it. preloadSoon() waits, then calls preload(), which uses whenHere() to
 * load the files already present at once and the others after the late assets have arrived.
 */
#include "ScreenPictures.h"
#include "eng/FileUtils.h"
#include "eng/LateAssets.h"
#include "eng/Node.h"
#include "eng/Texture.h"

namespace screen_pictures {

const std::vector<std::string>& help() {
    static const std::vector<std::string> p = {"help_back.png"};
    return p;
}

const std::vector<std::string>& title() {
    static const std::vector<std::string> p = {
        "title_back.png", "title_btn_start.png", "title_btn_help.png", "title_btn_other.png",
        "title_btn_tweete.png", "icon_back.png",
        // the promotion strip's own icons, shown when its list cannot be fetched
        "hoshi_catch.png", "kumo_jump.png", "sakana_swim.png", "yuki_run.png", "icon_new.png"};
    return p;
}

const std::vector<std::string>& select() {
    static const std::vector<std::string> p = {"select_back.png",    "select_btn_blue.png",
                                               "select_btn_red.png", "select_btn_key.png",
                                               "number_25_40.png",   "btn_back.png"};
    return p;
}

// Largest first: the background takes longest to decode. Only its lower half: the upper one is
// decoded ahead by the background itself, on stages that climb that far.
const std::vector<std::string>& game() {
    static const std::vector<std::string> p = {
        "game_back_all.png",  "game_btn_back.png", "game_jimen.png",   "waku_left.png",
        "waku_right.png",     "pause_base.png",    "pause_btn_no.png", "pause_btn_yes.png",
        "pause_btn_stop.png", "game_btn_push.png", "game_goal.png",    "moji_goal.png",
        "moji_miss.png",      "player_none.png",   "player_jump.png",  "player_bomb.png",
        "player_fire.png",    "fire.png",          "fire_2.png",       "game_energy_1.png",
        "game_energy_2.png",  "game_energy_3.png"};
    return p;
}

const std::vector<std::string>& result() {
    static const std::vector<std::string> p = {"result_back.png", "result_btn_no.png",
                                               "result_btn_yes.png"};
    return p;
}

// Lists may overlap: the four player pictures are also in game().
const std::vector<std::string>& clear() {
    static const std::vector<std::string> p = {
        "clear_back.png",        "clear_msg.png",     "clear_btn_title.png",
        "clear_btn_twitter.png", "game_energy_4.png", "player_none.png",
        "player_jump.png",       "player_bomb.png",   "player_fire.png"};
    return p;
}

void whenHere(const std::vector<std::string>& files,
              const std::function<void(const std::vector<std::string>&)>& fn) {
    // With everything present, fn gets the whole list in one call, even an empty one, and no file
    // is looked up.
    if (eng::late_assets::allHere()) return fn(files);
    std::vector<std::string> here, later;
    // Each file goes to one of the two lists, in its original order. If "title_back.png" is
    // present and "icon_new.png" is not, fn runs now with the first and again later with the
    // second, so fn must cope with two calls.
    for (const std::string& f : files)
        (eng::FileUtils::getInstance().isFileExist(f) ? here : later).push_back(f);
    if (!here.empty()) fn(here);
    // Both captures are copies, because the local list and the caller's function may be gone when
    // the callback runs.
    if (!later.empty()) eng::late_assets::whenAllHere([fn, later] { fn(later); });
}

void preload(const std::vector<std::string>& pictures) {
    whenHere(pictures, [](const std::vector<std::string>& p) {
        eng::TextureCache::getInstance().preload(p);
    });
}

void preloadSoon(eng::Node* screen, const std::vector<std::string>& pictures) {
    constexpr float kAfter = 0.3f; // s
    // The list is captured by reference and read only after the delay, so it must outlive this
    // call. The static lists above do; a temporary vector would dangle.
    screen->scheduleOnce([&pictures](float) { preload(pictures); }, kAfter, "preloadNext");
}

} // namespace screen_pictures
