#include "eng/Label.h"
#include "core/TextCuts.h"
#include "sdl/FontStore.h"
#include "sdl/SdlHandles.h"
#include <algorithm>
#include <climits>
#include <cmath>

namespace eng {

using font_store::FontFile;

namespace {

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

bool isBold(const std::string& font) {
    return font.find("Bold") != std::string::npos;
}

// The width `text` is drawn at in `px` pixels with the font named `font`, as render() draws it:
// its own font or the fallback, or the platform's own fonts for what the font files lack.
int drawnWidth(const FontLib& ttf, const std::string& font, const std::string& text, int px) {
    FontFile file;
    TTF_Font* f = font_store::fontFor(ttf, font, text, px, file);
    if (const platform_fonts::OwnText* own = platform_fonts::ownText();
        own && (!f || !font_store::coversText(ttf, f, text)))
        return own->width(text, px, isBold(font));
    int w = 0, h = 0;
    if (!f || ttf.sizeUtf8(f, text.c_str(), &w, &h) != 0) return INT_MAX;
    return w;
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
    const float scale = font_store::drawScale();
    renderedScale_ = scale; // a label that cannot render is not tried again every frame
    if (text_.empty()) return;
    const FontLib* ttf = font_store::fontsReady();
    if (!ttf) return; // said once, in fontsReady()
    int px = font_store::pixelSize(size_);
    FontFile file;
    TTF_Font* f = font_store::fontFor(*ttf, font_, text_, px, file);
    font_store::fontsReady(); // what opening said
    // The page ships fonts cut to the game's own texts; the browser's fonts show the rest.
    if (platform_fonts::ownText() && (!f || !font_store::coversText(*ttf, f, text_)))
        return renderWithOwnText();
    if (!f) {
        // Once per font name: a label without a font shows no text, and the game goes on.
        font_store::tellOnce(font_, "label: no font for " + font_);
        return;
    }
    fontFile_ = file.path;
    const int align = wrappedAlign();
    const auto wrap = static_cast<Uint32>(dimensions_.width * scale);
    Texture* t = textTexture(*ttf, f, text_, align, wrap);
    if (!t) return;
    // Lost with the renderer's textures: the same text is rendered again.
    t->setSource([file, px, text = text_, align, wrap]() -> Texture* {
        const FontLib* lib = font_store::fontsReady();
        TTF_Font* font = lib ? font_store::openFont(*lib, file, px) : nullptr;
        font_store::fontsReady(); // what opening said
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

void Label::renderWithOwnText() {
    const platform_fonts::OwnText* own = platform_fonts::ownText();
    const int px = font_store::pixelSize(size_), align = wrappedAlign();
    const int wrap = static_cast<int>(dimensions_.width * renderedScale_);
    const bool bold = isBold(font_);
    auto draw = [own, px, align, wrap, bold](const std::string& text) -> Texture* {
        SDL_Surface* s = own->draw(text, px, bold, wrap, align);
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

void Label::visit(Renderer& r, const Affine& parentToWorld, uint8_t parentOpacity) {
    // The frame's scale changed (a resized window, the strip shown): glyphs again at the new
    // size, before the node's transform reads the content size.
    if (visible_ && !text_.empty() && renderedScale_ != font_store::drawScale()) render();
    Sprite::visit(r, parentToWorld, parentOpacity);
}

bool Label::fitWidth(float maxWidth, float minSize) {
    if (text_.empty() || getContentSize().width <= maxWidth) return false;
    const FontLib* ttf = font_store::fontsReady();
    if (!ttf) return false;
    const float scale = font_store::drawScale();
    const int limit = static_cast<int>(std::floor(maxWidth * scale));
    auto width = [&](const std::string& text, int px) { return drawnWidth(*ttf, font_, text, px); };
    int px = font_store::pixelSize(size_);
    const int floorPx = std::min(px, font_store::pixelSize(minSize));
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
        const std::vector<size_t> cuts = textCutPoints(text_);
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

} // namespace eng
