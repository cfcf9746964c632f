/*
 * Turns text into something drawable in two ways. `Label` finds a font file for a font name, opens
 * it at the device pixel size, and renders the whole text into a texture each time the string is
 * set. If that font cannot be opened or lacks a character, a Japanese sans-serif face takes over
 * for the whole text. `LabelAtlas` instead draws one quad per byte from a grid of equal cells in a
 * picture. Font matches and opened fonts are cached and shared between labels.
 */
#include "eng/Label.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "backend/SdlHandles.h"
#include <SDL_ttf.h>
#include <cmath>
#include <map>
#include <vector>
#if !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#include <fontconfig/fontconfig.h>
#endif

namespace eng {

namespace {

// A font file and the face within it, for collections that hold several. An empty path means no
// font was found.
struct FontFile {
    std::string path;
    int index = 0;
};

#ifdef __ANDROID__
// A phone has no fontconfig: the system's own fonts, the Japanese one when asked for.
FontFile matchFont(const std::string& pattern) {
    static const std::vector<std::string> latin = {"/system/fonts/Roboto-Bold.ttf",
                                                   "/system/fonts/Roboto-Regular.ttf"};
    static const std::vector<std::string> japanese = {"/system/fonts/NotoSansCJK-Regular.ttc",
                                                      "/system/fonts/NotoSansJP-Regular.otf",
                                                      "/system/fonts/DroidSansFallback.ttf"};
    const bool ja = pattern.find("lang=ja") != std::string::npos;
    // Listed by preference; the first file that opens wins. Opening it is just a test that it
    // exists, so it is closed at once.
    for (const std::string& path : ja ? japanese : latin) {
        if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
            SDL_RWclose(rw);
            return {path, 0};
        }
    }
    return {};
}
#elif defined(__EMSCRIPTEN__)
// The web page ships two fonts in its data file: a Latin bold face, and a Japanese bold face cut
// down to the characters the game shows.
FontFile matchFont(const std::string& pattern) {
    const bool ja = pattern.find("lang=ja") != std::string::npos;
    // Other text tries the Latin face first and falls back to the Japanese one.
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
    if (!FcInit()) return out;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return out;
    // Fontconfig requires both substitutions before a match. The match is the nearest installed
    // font, so an unknown family can still give a file.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    if (m) {
        FcChar8* file = nullptr;
        // The string belongs to `m`, so it is copied into `out.path` before the pattern is
        // destroyed.
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch)
            out.path = reinterpret_cast<char*>(file);
        FcPatternGetInteger(m, FC_INDEX, 0, &out.index);
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    return out;
}
#endif

// "Arial-BoldMT" is a PostScript name: family before the dash, style after it.
std::string fontconfigPattern(const std::string& name) {
    std::string family = name, style;
    auto dash = name.find('-');
    // "Arial-BoldMT" becomes "Arial:bold" and "Helvetica-BoldOblique" becomes
    // "Helvetica:bold:italic". A name without a dash passes through as the family alone.
    if (dash != std::string::npos) family = name.substr(0, dash), style = name.substr(dash + 1);
    std::string p = family;
    if (style.find("Bold") != std::string::npos) p += ":bold";
    if (style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos)
        p += ":italic";
    return p;
}

FontFile resolve(const std::string& name) {
    static std::map<std::string, FontFile> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    FontFile f = matchFont(fontconfigPattern(name));
    // An empty result is cached too, so a name with no match is not searched for again.
    return cache[name] = f;
}

FontFile fallbackFont() {
    static FontFile f = matchFont("sans-serif:bold:lang=ja");
    return f;
}

TTF_Font* openFont(const FontFile& f, int px) {
    // Kept for the whole process, like the fonts themselves.
    static auto& fonts = *new std::map<std::pair<std::string, int>, TTF_Font*>;
    if (f.path.empty()) return nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    // Face and pixel size both belong to the key, as a font is opened for one size. A failed open
    // is stored as null, so it is logged once per face and size.
    auto key = std::make_pair(f.path + "#" + std::to_string(f.index), px);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(f.path.c_str(), px, f.index);
    if (!font) log("label: cannot open font %s", f.path.c_str());
    return fonts[key] = font;
}

// Decodes the UTF-8 text and asks the font for each character; one missing glyph is enough for
// false. The lead byte gives the length and the first bits, and each following byte adds six: C3
// A9 starts as 3, then 3 << 6 | 0x29 = 0xE9.
bool coversText(TTF_Font* font, const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        uint32_t cp;
        int n;
        if (c < 0x80)
            cp = c, n = 1;
        else if ((c >> 5) == 6)
            cp = c & 0x1f, n = 2;
        else if ((c >> 4) == 14)
            cp = c & 0x0f, n = 3;
        else
            cp = c & 0x07, n = 4;
        for (int k = 1; k < n && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3f);
        i += n;
        // Line breaks steer the layout and need no glyph.
        if (cp == '\n' || cp == '\r') continue;
        if (!TTF_GlyphIsProvided32(font, cp)) return false;
    }
    return true;
}

} // namespace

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
    // Comes after the fields above, because setting the string renders at once with them.
    l->setString(text);
    l->autorelease();
    return l;
}

void Label::setString(const std::string& text) {
    text_ = text;
    render();
}

void Label::render() {
    // Cleared first, so each early return below leaves an empty label of zero size rather than the
    // old text.
    texture_.reset();
    setContentSize(Size());
    if (text_.empty()) return;
    float scale = Director::getInstance()->getContentScaleFactor();
    // Rounded to whole pixels and at least 1: size 12.5 at scale 2 opens the font at 25.
    int px = std::max(1, static_cast<int>(std::lround(size_ * scale)));
    FontFile file = resolve(font_);
    TTF_Font* f = openFont(file, px);
    if (!f || !coversText(f, text_)) {
        file = fallbackFont();
        f = openFont(file, px);
    }
    if (!f) {
        // Once per font name: a label without a font shows no text, and the game goes on.
        static auto& told = *new std::map<std::string, bool>;
        if (!told[font_]) log("label: no font for %s", font_.c_str());
        told[font_] = true;
        return;
    }
    // Records the file really used, which may be the fallback.
    fontFile_ = file.path;
    int align = hAlign_ == TextHAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                : hAlign_ == TextHAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                               : TTF_WRAPPED_ALIGN_LEFT;
    // The opened font is shared through the cache and alignment is part of its state, so it must
    // be set before every render.
    TTF_SetFontWrappedAlign(f, align);
    // The wrap width is in device pixels: 100 at scale 2 wraps at 200. A width of 0 breaks lines
    // only at newlines.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text_.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(dimensions_.width * scale));
    if (!s) return;
    Texture* t = Texture::createWithPixels(backend::handle(s));
    SDL_FreeSurface(s);
    if (!t) return;
    texture_.reset(t);
    Size natural = t->getContentSize();
    // Each given dimension wins and a zero one takes the texture's: dimensions 100 x 0 with an 80
    // x 20 texture give 100 x 20.
    setContentSize(dimensions_.width > 0 || dimensions_.height > 0
                       ? Size(dimensions_.width > 0 ? dimensions_.width : natural.width,
                              dimensions_.height > 0 ? dimensions_.height : natural.height)
                       : natural);
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile,
                               float itemWidth, float itemHeight, int startChar) {
    Texture* t = TextureCache::getInstance().addImage(charMapFile);
    // Refusing cell sizes of zero or less here protects the divisions by `itemW_` and `itemH_` in
    // `draw`.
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
    // The width counts bytes, not characters, matching the loop in `draw`: five bytes at 12 wide
    // give 60.
    setContentSize(Size(itemW_ * static_cast<float>(text.size()), itemH_));
}

std::string LabelAtlas::imageName() const {
    return texture_ ? texture_->getFileName() : "";
}

void LabelAtlas::draw(Renderer& r, const Affine& toWorld, uint8_t opacity) {
    if (!texture_ || opacity == 0) return;
    Size ts = texture_->getContentSize();
    // Whole cells per row; at least 1, since the cell number is divided by it below.
    int cols = std::max(1, static_cast<int>(ts.width / itemW_));
    for (size_t i = 0; i < text_.size(); ++i) {
        // The cast keeps bytes from 0x80 up from turning negative. With start character 48 and 8
        // columns, '9' (57) is cell 9: column 1, row 1.
        int cell = static_cast<unsigned char>(text_[i]) - startChar_;
        // Characters before the start character draw nothing but still take up their width, since
        // `x0` follows the index.
        if (cell < 0) continue;
        int col = cell % cols, row = cell / cols;
        float x0 = itemW_ * static_cast<float>(i);
        Vec2 q[4] = {toWorld.apply({x0, 0}), toWorld.apply({x0 + itemW_, 0}),
                     toWorld.apply({x0, itemH_}), toWorld.apply({x0 + itemW_, itemH_})};
        // Texture coordinates are fractions of the picture's size, so the cell's pixel position
        // and size are divided by it.
        Rect uv(col * itemW_ / ts.width, row * itemH_ / ts.height, itemW_ / ts.width,
                itemH_ / ts.height);
        r.drawQuad(texture_.get(), q, uv, Color4B{color_.r, color_.g, color_.b, opacity},
                   Blend::Alpha);
    }
}

} // namespace eng
