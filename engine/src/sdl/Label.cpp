#include "eng/Label.h"
#include "sdl/FontLib.h"
#ifdef __ANDROID__
#include "android/AndroidFonts.h"
#endif
#include "sdl/SdlHandles.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "eng/SafeText.h"
#include "eng/View.h"
#ifdef __EMSCRIPTEN__
#include "web/BrowserText.h"
#endif
#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

namespace {

struct FontFile {
    std::string path;
    int index = 0;
};

// What labels know of fonts: names resolved once for the whole process, fonts open until
// releaseFonts closes them. The state itself is never freed, so a warm-up or a release still
// running at exit touches nothing that is gone. Only one thread at a time works on it: the
// warm-up, or the main thread once the warm-up is idle.
struct FontState {
    std::map<std::string, FontFile> resolved; // font name -> file
    bool fallbackKnown = false;
    FontFile fallback;
    std::map<std::pair<std::string, int>, TTF_Font*> open;
    std::map<std::string, bool> told;
    std::vector<std::string> notes; // log lines from the warm-up, written on the main thread
};

FontState& state() {
    static auto& s = *new FontState;
    return s;
}

// Font work started ahead on a thread of its own; a label waits until it is idle. The thread is
// made once and waits for work: one made while another thread loads a library waits for the
// whole load.
class FontWarmUp {
  public:
    void start() {
        std::lock_guard<std::mutex> lock(mutex_);
        startLocked();
    }
    void post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(job));
            startLocked();
        }
        wake_.notify_one();
    }
    void waitIdle() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }
    // Drops the queued work and ends the thread once the job under way is done: a thread left
    // running at exit could be inside a library that the exit is tearing down.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!thread_.joinable()) return;
            quit_ = true;
            jobs_.clear();
        }
        wake_.notify_one();
        thread_.join();
    }

  private:
    void startLocked() {
        if (thread_.joinable() && !quit_) return;
        if (thread_.joinable()) {
            // Stopped while busy: wait for it before a second thread touches the fonts.
            mutex_.unlock();
            thread_.join();
            mutex_.lock();
        }
        quit_ = false;
        thread_ = std::thread([this] { run(); });
    }
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
            if (quit_) break;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            if (jobs_.empty()) idle_.notify_all();
        }
        lock.unlock();
        SDL_TLSCleanup(); // a font error left SDL's message in this thread's storage
    }
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false, quit_ = false;
    std::thread thread_;
};

FontWarmUp& warmUp() {
    static auto& w = *new FontWarmUp;
    return w;
}

// Every font call goes through here: the warm-up is done first, and what it had to say is said
// now, from the main thread.
const FontLib* fonts() {
    warmUp().waitIdle();
    FontState& st = state();
    for (const std::string& line : st.notes) log("%s", line.c_str());
    st.notes.clear();
    const FontLib* lib = fontLib();
    if (!lib && !st.told["#lib"]) {
        st.told["#lib"] = true;
        log("label: %s; labels stay empty", fontLibFailure().c_str());
    }
    return lib;
}

#ifdef __ANDROID__
// A phone has no fontconfig: a bold sans-serif face, the Japanese one when asked for, found as
// Android documents it. One lookup of each a run.
FontFile matchFont(const std::string& pattern) {
    const bool ja = pattern.find("lang=ja") != std::string::npos;
    static std::map<bool, FontFile> found;
    if (auto it = found.find(ja); it != found.end()) return it->second;
    const android_fonts::FoundFont f = android_fonts::findFont(ja);
    state().notes.push_back(std::string("label: ") + (ja ? "Japanese" : "Latin") + " font " +
                            (f.path.empty() ? "not found" : f.path + " from " + f.how));
    return found[ja] = FontFile{f.path, f.index};
}
#elif defined(__EMSCRIPTEN__)
// The web page ships two fonts in its data file: a Latin bold face, and a Japanese bold face cut
// down to the characters the game shows.
FontFile matchFont(const std::string& pattern) {
    const bool ja = pattern.find("lang=ja") != std::string::npos;
    for (const char* path :
         {ja ? "/fonts/ja-bold.otf" : "/fonts/latin-bold.ttf", "/fonts/ja-bold.otf"}) {
        if (SDL_RWops* rw = SDL_RWFromFile(path, "rb")) {
            SDL_RWclose(rw);
            return {path, 0};
        }
    }
    return {};
}
#else
FontFile matchFont(const std::string& pattern) {
    FontFile out;
    const FontLib* fc = fontLib();
    if (!fc || !fc->fcInit()) return out;
    FcPattern* pat = fc->fcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return out;
    fc->fcConfigSubstitute(nullptr, pat, FcMatchPattern);
    fc->fcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = fc->fcFontMatch(nullptr, pat, &res);
    if (m) {
        FcChar8* file = nullptr;
        if (fc->fcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch)
            out.path = reinterpret_cast<char*>(file);
        fc->fcPatternGetInteger(m, FC_INDEX, 0, &out.index);
        fc->fcPatternDestroy(m);
    }
    fc->fcPatternDestroy(pat);
    return out;
}
#endif

// "Arial-BoldMT" is a PostScript name: family before the dash, style after it.
std::string fontconfigPattern(const std::string& name) {
    std::string family = name, style;
    auto dash = name.find('-');
    if (dash != std::string::npos) family = name.substr(0, dash), style = name.substr(dash + 1);
    std::string p = family;
    if (style.find("Bold") != std::string::npos) p += ":bold";
    if (style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos)
        p += ":italic";
    return p;
}

FontFile resolve(const std::string& name) {
    auto& cache = state().resolved;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    FontFile f = matchFont(fontconfigPattern(name));
    return cache[name] = f;
}

FontFile fallbackFont() {
    FontState& st = state();
    if (!st.fallbackKnown) st.fallback = matchFont("sans-serif:bold:lang=ja");
    st.fallbackKnown = true;
    return st.fallback;
}

TTF_Font* openFont(const FontLib& ttf, const FontFile& f, int px) {
    if (f.path.empty()) return nullptr;
    if (!ttf.wasInit() && ttf.init() != 0) return nullptr;
    auto& fonts = state().open;
    auto key = std::make_pair(f.path + "#" + std::to_string(f.index), px);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* font = ttf.openFontIndex(f.path.c_str(), px, f.index);
    if (!font) state().notes.push_back("label: cannot open font " + f.path);
    return fonts[key] = font;
}

// Closes every open font and forgets it, and unloads the font libraries; the resolved file
// names stay, so opening again needs no fontconfig match. A font that could not be opened stays
// known as such (said once).
void closeFonts() {
    auto& fonts = state().open;
    for (auto it = fonts.begin(); it != fonts.end();) {
        if (!it->second) {
            ++it;
            continue;
        }
        fontLib()->closeFont(it->second); // loaded, as the font was opened through it
        it = fonts.erase(it);
    }
    // The pages freed here are given back by the main thread's next trim (the texture cache's,
    // as a screen goes): trimming here too did not lower the trips' peak, and two trims at
    // once are not safe under the sanitizers.
    unloadFontLib();
}

// Frame pixels per design pixel: glyphs rendered at that size are drawn one texel to a pixel,
// where the content scale (the picture set's) would leave them stretched.
float drawScale() {
    Director* d = Director::getInstance();
    const View* view = d->getOpenGLView();
    const float scale = view ? view->getScale() : 0;
    return scale > 0 && std::isfinite(scale) ? scale : d->getContentScaleFactor();
}

int pixelSize(float size) {
    return std::max(1, static_cast<int>(std::lround(size * drawScale())));
}

bool coversText(const FontLib& ttf, TTF_Font* font, const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t n = utf8SequenceAt(text, i, cp);
        if (n == 0) return false; // broken text: leave it to the fallback font
        i += n;
        if (cp == '\n' || cp == '\r') continue;
        if (!ttf.glyphIsProvided32(font, cp)) return false;
    }
    return true;
}

// The font that draws `text` at `px` pixels: the named one, or the fallback where the named one
// lacks a glyph. Null when neither opens.
TTF_Font* fontFor(const FontLib& ttf, const std::string& name, const std::string& text, int px,
                  FontFile& file) {
    file = resolve(name);
    TTF_Font* f = openFont(ttf, file, px);
    if (!f || !coversText(ttf, f, text)) {
        file = fallbackFont();
        f = openFont(ttf, file, px);
    }
    return f;
}

// Marks, joiners, variation selectors and skin tones belong to the character before them.
bool joinsPrevious(uint32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
           (cp >= 0x20D0 && cp <= 0x20FF) || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0xFE20 && cp <= 0xFE2F) || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
           (cp >= 0xE0020 && cp <= 0xE007F) || (cp >= 0xE0100 && cp <= 0xE01EF) || cp == 0x3099 ||
           cp == 0x309A;
}

// Byte offsets after which the text may be cut, in order (a broken byte counts as a character).
std::vector<size_t> cutPoints(const std::string& text) {
    std::vector<size_t> cuts;
    bool afterJoiner = false;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t n = utf8SequenceAt(text, i, cp);
        if (n == 0) n = 1, cp = 0xFFFD;
        if (i > 0 && !joinsPrevious(cp) && !afterJoiner) cuts.push_back(i);
        afterJoiner = cp == 0x200D;
        i += n;
    }
    return cuts;
}

std::string withEllipsis(const std::string& text, size_t end) {
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return text.substr(0, end) + "\u2026";
}

Texture* textTexture(const FontLib& ttf, TTF_Font* font, const std::string& text, int align,
                     Uint32 wrap) {
    ttf.setFontWrappedAlign(font, align);
    SDL_Surface* s =
        ttf.renderUtf8BlendedWrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, wrap);
    if (!s) return nullptr;
    Texture* t = Texture::createWithPixels(backend::handle(s));
    SDL_FreeSurface(s);
    return t;
}

} // namespace

void Label::startFontThread() {
#ifndef __EMSCRIPTEN__
    warmUp().start();
#endif
}

void Label::loadFontLibraries(std::function<void()> then) {
#ifdef __EMSCRIPTEN__
    if (then) then();
#else
    // The longest part of the font work, and it needs no font names.
    warmUp().post([then = std::move(then)] {
        fontLib();
        if (then) then();
    });
#endif
}

void Label::stopFontThread() {
#ifndef __EMSCRIPTEN__
    warmUp().stop();
#endif
}

void Label::prepareFonts(const std::vector<std::pair<std::string, float>>& uses) {
#ifdef __EMSCRIPTEN__
    // A page has no threads: its fonts are opened when the first label needs them.
    (void)uses;
#else
    std::vector<std::pair<std::string, int>> wanted;
    for (auto& [name, size] : uses) wanted.emplace_back(name, pixelSize(size));
    warmUp().post([wanted] {
        const FontLib* ttf = fontLib();
        if (!ttf) return;
        for (auto& [name, px] : wanted) {
            openFont(*ttf, resolve(name), px);
            openFont(*ttf, fallbackFont(), px);
        }
    });
#endif
}

void Label::releaseFonts() {
#ifdef __EMSCRIPTEN__
    closeFonts();
#else
    warmUp().post(closeFonts);
#endif
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size,
                                   const Size& dimensions, TextHAlign h, TextVAlign) {
    auto* l = new (std::nothrow) Label();
    if (!l || !l->Sprite::init()) {
        delete l;
        return nullptr;
    }
    l->font_ = font;
    l->size_ = size;
    l->dimensions_ = dimensions;
    l->hAlign_ = h;
    l->setString(text);
    l->autorelease();
    return l;
}

void Label::setString(const std::string& text) {
    text_ = text;
    render();
}

void Label::render() {
    texture_.reset();
    setContentSize(Size());
    const float scale = drawScale();
    renderedScale_ = scale; // a label that cannot render is not tried again every frame
    if (text_.empty()) return;
    const FontLib* ttf = fonts();
    if (!ttf) return; // said once, in fonts()
    int px = pixelSize(size_);
    FontFile file;
    TTF_Font* f = fontFor(*ttf, font_, text_, px, file);
    fonts(); // what opening said
#ifdef __EMSCRIPTEN__
    // The page ships fonts cut to the game's own texts; the browser's fonts show the rest.
    if (!f || !coversText(*ttf, f, text_)) return renderWithBrowser();
#endif
    if (!f) {
        // Once per font name: a label without a font shows no text, and the game goes on.
        std::map<std::string, bool>& told = state().told;
        if (!told[font_]) log("label: no font for %s", font_.c_str());
        told[font_] = true;
        return;
    }
    fontFile_ = file.path;
    const int align = wrappedAlign();
    const auto wrap = static_cast<Uint32>(dimensions_.width * scale);
    Texture* t = textTexture(*ttf, f, text_, align, wrap);
    if (!t) return;
    // Lost with the renderer's textures: the same text is rendered again.
    t->setSource([file, px, text = text_, align, wrap]() -> Texture* {
        const FontLib* lib = fonts();
        TTF_Font* font = lib ? openFont(*lib, file, px) : nullptr;
        fonts(); // what opening said
        return font ? textTexture(*lib, font, text, align, wrap) : nullptr;
    });
    show(t);
}

int Label::wrappedAlign() const {
    return hAlign_ == TextHAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
           : hAlign_ == TextHAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                          : TTF_WRAPPED_ALIGN_LEFT;
}

void Label::show(Texture* t) {
    t->setPixelScale(renderedScale_);
    texture_.reset(t);
    Size natural = t->getContentSize();
    setContentSize(dimensions_.width > 0 || dimensions_.height > 0
                       ? Size(dimensions_.width > 0 ? dimensions_.width : natural.width,
                              dimensions_.height > 0 ? dimensions_.height : natural.height)
                       : natural);
}

#ifdef __EMSCRIPTEN__
void Label::renderWithBrowser() {
    const float scale = renderedScale_;
    const int px = pixelSize(size_), align = wrappedAlign();
    const int wrap = static_cast<int>(dimensions_.width * scale);
    const bool bold = font_.find("Bold") != std::string::npos;
    auto draw = [px, align, wrap, bold](const std::string& text) -> Texture* {
        SDL_Surface* s = web::renderWithBrowserFonts(text, px, bold, wrap, align);
        if (!s) return nullptr;
        Texture* t = Texture::createWithPixels(backend::handle(s));
        SDL_FreeSurface(s);
        return t;
    };
    Texture* t = draw(text_);
    if (!t) return;
    t->setSource([draw, text = text_]() { return draw(text); });
    fontFile_ = "browser";
    show(t);
}
#endif

void Label::visit(Renderer& r, const Affine& parentToWorld, uint8_t parentOpacity) {
    // The frame's scale changed (a resized window, the strip shown): glyphs again at the new
    // size, before the node's transform reads the content size.
    if (visible_ && !text_.empty() && renderedScale_ != drawScale()) render();
    Sprite::visit(r, parentToWorld, parentOpacity);
}

bool Label::fitWidth(float maxWidth, float minSize) {
    if (text_.empty() || getContentSize().width <= maxWidth) return false;
    const FontLib* ttf = fonts();
    if (!ttf) return false;
    const float scale = drawScale();
    const int limit = static_cast<int>(std::floor(maxWidth * scale));
    // Widths as the text will be drawn: its own font or the fallback, at that pixel size.
    auto width = [&](const std::string& text, int px) {
        FontFile file;
        TTF_Font* f = fontFor(*ttf, font_, text, px, file);
#ifdef __EMSCRIPTEN__
        // As render() draws it: with the browser's fonts what the shipped ones lack.
        if (!f || !coversText(*ttf, f, text))
            return web::browserTextWidth(text, px, font_.find("Bold") != std::string::npos);
#endif
        int w = 0, h = 0;
        if (!f || ttf->sizeUtf8(f, text.c_str(), &w, &h) != 0) return INT_MAX;
        return w;
    };
    int px = pixelSize(size_);
    const int floorPx = std::min(px, pixelSize(minSize));
    int w = width(text_, px);
    // Glyph widths are not quite proportional to the size: step down until it fits.
    while (w > limit && px > floorPx && w != INT_MAX) {
        px = std::clamp(static_cast<int>(static_cast<long long>(px) * limit / w), floorPx, px - 1);
        w = width(text_, px);
    }
    size_ = static_cast<float>(px) / scale;
    bool cut = false;
    if (w > limit) {
        // The longest head of the text that fits with the ellipsis after it, cut only where a
        // character starts that does not belong to the one before it.
        const std::vector<size_t> cuts = cutPoints(text_);
        size_t lo = 0, hi = cuts.size(); // cuts[0..lo) fit
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (width(withEllipsis(text_, cuts[mid]), px) <= limit)
                lo = mid + 1;
            else
                hi = mid;
        }
        text_ = withEllipsis(text_, lo > 0 ? cuts[lo - 1] : 0);
        cut = true;
    }
    render();
    return cut;
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile,
                               float itemWidth, float itemHeight, int startChar) {
    Texture* t = TextureCache::getInstance().addImage(charMapFile);
    if (!t || itemWidth <= 0 || itemHeight <= 0) return nullptr;
    auto* l = new (std::nothrow) LabelAtlas();
    if (!l) return nullptr;
    l->texture_.reset(t);
    l->itemW_ = itemWidth;
    l->itemH_ = itemHeight;
    l->startChar_ = startChar;
    l->anchor_ = {0, 0};
    l->setString(text);
    l->autorelease();
    return l;
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    setContentSize(Size(itemW_ * static_cast<float>(text.size()), itemH_));
}

std::string LabelAtlas::imageName() const {
    return texture_ ? texture_->getFileName() : "";
}

void LabelAtlas::draw(Renderer& r, const Affine& toWorld, uint8_t opacity) {
    if (!texture_ || opacity == 0) return;
    Size ts = texture_->getContentSize();
    int cols = std::max(1, static_cast<int>(ts.width / itemW_));
    for (size_t i = 0; i < text_.size(); ++i) {
        int cell = static_cast<unsigned char>(text_[i]) - startChar_;
        if (cell < 0) continue;
        int col = cell % cols, row = cell / cols;
        float x0 = itemW_ * static_cast<float>(i);
        Vec2 q[4] = {toWorld.apply({x0, 0}), toWorld.apply({x0 + itemW_, 0}),
                     toWorld.apply({x0, itemH_}), toWorld.apply({x0 + itemW_, itemH_})};
        Rect uv(col * itemW_ / ts.width, row * itemH_ / ts.height, itemW_ / ts.width,
                itemH_ / ts.height);
        r.drawQuad(texture_.get(), q, uv, Color4B{color_.r, color_.g, color_.b, opacity},
                   Blend::Alpha);
    }
}

} // namespace eng
