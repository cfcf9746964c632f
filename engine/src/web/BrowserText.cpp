/*
 * Lays out and paints text on a 2D canvas in JavaScript, then returns it to C++ as an SDL surface.
 * renderWithBrowserFonts passes a CSS font string to drawText, which breaks the lines, sizes the
 * canvas and copies its pixels to the heap; the C++ side turns that buffer into a surface and
 * frees it. browserTextWidth measures with the same font string, so both agree on the face and
 * size.
 */
#include "web/BrowserText.h"
#include <SDL_ttf.h>
#include <cstdlib>
#include <emscripten.h>

namespace eng::web {

namespace {

// Draws into a canvas of its own and hands back malloc'ed RGBA pixels, their size in size[0..1].
EM_JS(uint8_t*, drawText,
      (const char* utf8, const char* css, int px, int wrap, int align, int* size), {
          var text = UTF8ToString(utf8);
          var canvas = document.createElement("canvas");
          var g = canvas.getContext("2d");
          if (!g) return 0;
          var font = UTF8ToString(css);
          g.font = font;
          var lines = [];
          text.split("\n").forEach(function(line) {
              // An empty line measures 0 and is kept, so a blank line still takes up its height.
              if (wrap <= 0 || g.measureText(line).width <= wrap) return lines.push(line);
              // Array.from splits by code point, so a surrogate pair is never cut in half; a break
              // may fall between any two of these, not just at spaces.
              var chars = Array.from(line), cur = "";
              chars.forEach(function(c) {
                  // With wrap 100 and characters 40 wide, the third would make 120, so two are
                  // pushed and it starts the next line. Testing cur first lets a character wider
                  // than wrap stand alone without an empty line before it.
                  if (cur && g.measureText(cur + c).width > wrap) {
                      lines.push(cur);
                      cur = "";
                  }
                  cur += c;
              });
              lines.push(cur);
          });
          var m = g.measureText(text);
          var ascent = Math.ceil(m.fontBoundingBoxAscent || px * 0.88);
          var descent = Math.ceil(m.fontBoundingBoxDescent || px * 0.24);
          var lineHeight = ascent + descent;
          var widths = lines.map(function(l) { return Math.ceil(g.measureText(l).width); });
          var w = Math.max(1, wrap > 0 ? wrap : Math.max.apply(null, widths));
          var h = Math.max(1, lineHeight * lines.length);
          if (w > 8192 || h > 8192) return 0;
          canvas.width = w;
          canvas.height = h;
          g.font = font;
          g.fillStyle = "#fff";
          g.textBaseline = "alphabetic";
          lines.forEach(function(l, i) {
              var x = align == 1 ? (w - widths[i]) / 2 : align == 2 ? w - widths[i] : 0;
              g.fillText(l, x, i * lineHeight + ascent);
          });
          var data = g.getImageData(0, 0, w, h).data;
          var out = _malloc(data.length);
          if (!out) return 0;
          HEAPU8.set(data, out);
          HEAP32[size >> 2] = w;
          HEAP32[(size >> 2) + 1] = h;
          return out;
      });

// The width a line is drawn at, in whole pixels, as drawText sizes it.
EM_JS(int, lineWidth, (const char* utf8, const char* css), {
    var g = Module.skyvoltMeasure ||
            (Module.skyvoltMeasure = document.createElement("canvas").getContext("2d"));
    if (!g) return 0;
    g.font = UTF8ToString(css);
    return Math.ceil(g.measureText(UTF8ToString(utf8)).width);
});

// Japanese faces first, as the phones and desktops that have them name them.
std::string cssFont(int px, bool bold) {
    return std::string(bold ? "bold " : "") + std::to_string(px) +
           "px 'Noto Sans CJK JP', 'Hiragino Kaku Gothic ProN', 'Hiragino Sans', 'Yu Gothic', "
           "Meiryo, 'Droid Sans Fallback', sans-serif";
}

} // namespace

int browserTextWidth(const std::string& text, int px, bool bold) {
    return lineWidth(text.c_str(), cssFont(px, bold).c_str());
}

SDL_Surface* renderWithBrowserFonts(const std::string& text, int px, bool bold, int wrapWidth,
                                    int align) {
    int size[2] = {0, 0};
    // The script cannot see SDL_ttf's constants, so they become 1 and 2; any other value draws
    // from the left.
    const int a = align == TTF_WRAPPED_ALIGN_CENTER ? 1 : align == TTF_WRAPPED_ALIGN_RIGHT ? 2 : 0;
    uint8_t* pixels = drawText(text.c_str(), cssFont(px, bold).c_str(), px, wrapWidth, a, size);
    if (!pixels) return nullptr;
    // The view only borrows the buffer, so pixels must outlive it and be freed separately, even
    // when either surface fails.
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(pixels, size[0], size[1], 32,
                                                           size[0] * 4, SDL_PIXELFORMAT_RGBA32);
    // A surface of its own, so the caller frees it as any other.
    SDL_Surface* copy = view ? SDL_ConvertSurfaceFormat(view, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (view) SDL_FreeSurface(view);
    std::free(pixels);
    return copy;
}

} // namespace eng::web
