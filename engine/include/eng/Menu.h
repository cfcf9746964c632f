// Menus of tappable items.
#pragma once
#include "eng/Sprite.h"
#include <functional>

namespace eng {

class EventListenerTouchOneByOne;
class Touch;

/// A button with a normal and a pressed look, both child nodes. Shows the pressed look while a
/// finger holds it and calls back once when the finger is lifted over it.
class MenuItem : public Node {
  public:
    using Callback = std::function<void(Node*)>;
    static MenuItem* create(Node* normal, Node* pressed, Callback cb);
    void selected();
    void unselected();
    void activate();
    bool isSelected() const { return selected_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return pressed_; }
    /// The item's rectangle in its parent's coordinates.
    Rect rect() const;

  protected:
    MenuItem() = default;
    Node* normal_ = nullptr;
    Node* pressed_ = nullptr;
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

/// Holds items at positions relative to its own position (its anchor is ignored). Takes one
/// touch at a time and swallows the ones that start on an item.
class Menu : public Node {
  public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    template <class... I> static Menu* create(I*... items) {
        return createWithArray(std::vector<MenuItem*>{items...});
    }
    bool init() override;
    /// Side by side from left to right, `padding` apart, centred on the menu's origin.
    void alignItemsHorizontallyWithPadding(float padding);
    void setEnabled(bool e) { enabled_ = e; }

  protected:
    Menu() = default;
    ~Menu() override;
    MenuItem* itemAt(Touch* t);
    MenuItem* active_ = nullptr;
    bool enabled_ = true;
};

} // namespace eng
