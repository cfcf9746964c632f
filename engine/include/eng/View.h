// The view: the device frame in pixels and the design resolution shown in it.
#pragma once
#include "eng/Types.h"
#include <string>

namespace eng {

enum class ResolutionPolicy { ShowAll };

class View {
  public:
    explicit View(const std::string& name, Size frame) : name_(name), frame_(frame) { update(); }
    /// A view of the runtime's frame size, owned by the engine (for a launch that finds none).
    static View* create(const std::string& name);
    static void setDefaultFrameSize(Size s);
    const std::string& getName() const { return name_; }
    /// The drawing surface in device pixels.
    Size getFrameSize() const { return frame_; }
    void setFrameSize(Size s);
    /// Show-all: the design area is scaled uniformly to fit, bars fill the rest.
    void setDesignResolutionSize(float w, float h, ResolutionPolicy p);
    Size getDesignResolutionSize() const { return design_; }
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    /// Device pixels per design pixel.
    float getScale() const { return scale_; }
    /// Device-pixel rectangle that shows the design area (top-left origin).
    Rect getViewportRect() const;
    /// Device pixel (top-left origin) to design pixel (bottom-left origin).
    Vec2 frameToDesign(Vec2 px) const;

  private:
    void update();
    std::string name_;
    Size frame_, design_{320, 568};
    float scale_ = 1;
    Vec2 offset_;
};

} // namespace eng
