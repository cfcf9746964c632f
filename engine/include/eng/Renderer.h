// What nodes draw with: textured quads in design pixels.
#pragma once
#include "eng/Handles.h"
#include "eng/Types.h"
#include <functional>

namespace eng {

class Texture;
class View;

enum class Blend { Alpha, Additive };

/// One quad as asked for, its corners in pixels of the target (y down).
struct DrawnQuad {
    const Texture* texture;
    Vec2 corners[4];
    Rect uv;
    Color4B color;
    Blend blend;
};

class Renderer {
  public:
    /// Draws on a window's renderer or a software surface. Does not own either.
    /// view null: the director's view at drawing time.
    Renderer(RenderHandle* r, View* view) : target_(r), view_(view) {}
    /// corners: bottom-left, bottom-right, top-left, top-right in design pixels of the screen;
    /// uv: the texture part (0..1, v down).
    void drawQuad(Texture* tex, const Vec2 corners[4], const Rect& uv, Color4B color, Blend blend);
    /// Fills the whole frame (bars included) with a colour; alpha blends.
    void fillScreen(Color4B color);
    /// Starts a frame black. Done lazily: a first opaque picture covering the frame replaces it.
    void clear();
    /// Ends a frame's drawing (a clear still owed is made).
    void endFrame();
    void present();
    RenderHandle* handle() const { return target_; }
    /// Draws on another renderer from now on (the old one was lost and made anew).
    void setHandle(RenderHandle* r);
    long quadsDrawn() const { return quads_; }
    /// Told of every quad drawn (for recording a frame's drawing).
    void setQuadObserver(std::function<void(const DrawnQuad&)> fn) { observer_ = std::move(fn); }
    /// Frames whose clear was skipped because their first picture covered them.
    long clearsSkipped() const { return clearsSkipped_; }
    /// On the software renderer, pictures drawn at the frame's scale come from a copy of each
    /// scaled once (on by default); off, every draw scales its part of the picture.
    void setScaleOnce(bool on) { scaleOnce_ = on; }
    /// Quads drawn from a scaled copy.
    long scaledQuadsDrawn() const { return scaledQuads_; }
    /// Pixels of scaled copies made so far.
    long scaledCopyPixels() const { return copyPixels_; }

  private:
    struct Quad;
    bool copyAligned(const Quad& q, const Rect& viewport);
    void drawTurned(const Quad& q);
    void clip();
    void flushClear();
    void clearAround(const Rect& covered);
    Rect visibleRect(const Rect& viewport);
    View* currentView() const;
    RenderHandle* target_;
    View* view_;
    long quads_ = 0;
    long clearsSkipped_ = 0;
    long scaledQuads_ = 0, copyPixels_ = 0;
    static constexpr long kCopyPixelsAFrame = 1L << 20;
    long copyBudget_ = kCopyPixelsAFrame; // pixels of scaled copies this frame may still make
    bool scaleOnce_ = true;
    bool clearOwed_ = false;
    bool software_ = false;
    const RenderHandle* softwareOf_ = nullptr;
    int outW_ = 0, outH_ = 0;
    Rect visible_, visibleOf_; // the last visibleRect, and its viewport
    const RenderHandle* visibleFor_ = nullptr;
    std::function<void(const DrawnQuad&)> observer_;
};

} // namespace eng
