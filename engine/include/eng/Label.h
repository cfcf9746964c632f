// Text: system-font labels and character-atlas labels.
#pragma once
#include "eng/Sprite.h"
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

/// Text drawn with an installed font. The font name is resolved by the platform (fontconfig on
/// the desktop: "Arial-BoldMT" finds a bold sans-serif); text the font cannot show falls back
/// to a font that covers Japanese.
class Label : public Sprite {
  public:
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                       const Size& dimensions = Size(),
                                       TextHAlign h = TextHAlign::Left,
                                       TextVAlign v = TextVAlign::Top);
    /// Starts finding and opening the fonts labels will use (name and size, as for
    /// createWithSystemFont, at the current content scale), and their Japanese fallback, on a
    /// thread of its own, so that the first labels only render their glyphs. Labels wait for it.
    /// Screens do not call it: they say what they need (eng/Residency.h).
    static void prepareFonts(const std::vector<std::pair<std::string, float>>& uses);
    /// Closes every open font on that thread, and unloads the font libraries where they were
    /// loaded late, to give their memory back while no screen makes labels. Labels already made
    /// keep their pictures; a label made later opens its font again (prepareFonts opens them
    /// ahead). Font names stay resolved. Called by the residency module, as prepareFonts.
    static void releaseFonts();
    /// Makes that thread now (prepareFonts makes it otherwise); it waits idle for work.
    static void startFontThread();
    /// Starts loading the font libraries on that thread, ahead of prepareFonts; `then` runs on
    /// it once they are loaded (or could not be).
    static void loadFontLibraries(std::function<void()> then = {});
    /// Ends the thread: the work not yet begun is dropped, the job under way is waited for. A
    /// later call above makes it again.
    static void stopFontThread();
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    std::string textValue() const override { return text_; }
    bool hasText() const override { return true; }
    std::string imageName() const override { return ""; }
    /// Path of the font file the label used ("" before any text).
    const std::string& fontFile() const { return fontFile_; }
    /// The font size in design pixels (after fitWidth, the one it chose).
    float getSystemFontSize() const { return size_; }
    /// Makes the text fit `maxWidth` design pixels as drawn (single-line labels): the size goes
    /// down, not below `minSize`, and a text still too wide is cut after a character, with "…"
    /// at its end. True when the text was cut.
    bool fitWidth(float maxWidth, float minSize);
    void visit(Renderer& r, const Affine& parentToWorld, uint8_t parentOpacity) override;

  protected:
    Label() = default;
    void render();
    int wrappedAlign() const;
    /// Takes the drawn text as the label's picture and size.
    void show(Texture* drawn);
    /// Draws the text with the platform's own fonts (the page's browser), for what the font
    /// files cannot show.
    void renderWithOwnText();
    std::string text_, font_;
    float size_ = 12;
    Size dimensions_;
    TextHAlign hAlign_ = TextHAlign::Left;
    std::string fontFile_;
    float renderedScale_ = 0; // the frame's scale its glyphs were rendered at
};

/// Text drawn from a picture of equal cells, the first cell being startChar.
class LabelAtlas : public Node {
  public:
    /// Cell sizes are in design pixels.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile,
                              float itemWidth, float itemHeight, int startChar);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    std::string textValue() const override { return text_; }
    bool hasText() const override { return true; }
    std::string imageName() const override;
    void draw(Renderer& r, const Affine& toWorld, uint8_t opacity) override;
    /// Where the current text's drawn pixels (alpha of half or more) begin and end across,
    /// in the label's own design pixels: cells centre their glyphs each on its own, so a row
    /// of narrow and wide glyphs is centred by its ink rather than by its cells. False when
    /// the picture cannot be read or the text draws nothing.
    bool inkSpan(float& left, float& right) const;

  protected:
    LabelAtlas() = default;
    std::string text_;
    RefPtr<Texture> texture_;
    float itemW_ = 0, itemH_ = 0;
    int startChar_ = 0;
};

} // namespace eng
