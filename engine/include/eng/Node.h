// The scene-graph node: placement, children, drawing order, scheduling and actions.
#pragma once
#include "eng/Ref.h"
#include "eng/Types.h"
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Action;
class Renderer;
class JsonWriter;

class Node : public Ref {
  public:
    static Node* create();
    virtual bool init() { return true; }

    // placement
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    /// Anchor in fractions of the content size; (0.5, 0.5) is the centre.
    void setAnchorPoint(const Vec2& a) { anchor_ = a; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    /// The uniform scale (the x scale when they differ).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// Degrees, clockwise.
    void setRotation(float deg) { rotation_ = deg; }
    float getRotation() const { return rotation_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    /// 0..255; multiplies into the children's drawing.
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }

    // tree
    virtual void addChild(Node* child, int z, int tag);
    void addChild(Node* child) {
        addChild(child, child ? child->localZ_ : 0, child ? child->tag_ : -1);
    }
    void addChild(Node* child, int z) { addChild(child, z, child ? child->tag_ : -1); }
    /// Removal is safe during updates and touch dispatch: the node stays alive until that ends.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren();
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    /// Children sorted for drawing: z-order, then insertion order.
    const std::vector<Node*>& getSortedChildren();
    Node* getParent() const { return parent_; }
    int getLocalZOrder() const { return localZ_; }

    // transforms
    Affine getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    /// The content rectangle in the parent's coordinates (axis-aligned hull).
    Rect getBoundingBox() const {
        if (rotation_ != 0) return rotatedBoundingBox();
        // Nearly every node (the hero's box is asked for every frame): the same corners, to
        // the bit, without the trigonometry.
        const float x0 = position_.x - scaleX_ * (anchor_.x * contentSize_.width);
        const float y0 = position_.y - scaleY_ * (anchor_.y * contentSize_.height);
        const float x1 = scaleX_ * contentSize_.width + x0;
        const float y1 = scaleY_ * contentSize_.height + y0;
        return Rect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
    }

    // life on the running scene
    virtual void onEnter();
    virtual void onExit();
    /// Stops the node's actions and schedules and its children's.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // time
    /// Calls update(dt) every frame while the node runs and the director is not paused.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    /// Calls fn once after delay seconds of running, unpaused time. A key replaces an earlier
    /// callback of the same key on this node.
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    /// Runs the action on this node; the node keeps it until it ends.
    Action* runAction(Action* a);
    void stopAllActions();
    size_t getNumberOfRunningActions() const;

    // drawing
    virtual void visit(Renderer& r, const Affine& parentToWorld, uint8_t parentOpacity);
    virtual void draw(Renderer& r, const Affine& toWorld, uint8_t opacity);

    // inspection
    /// Most-derived class name without namespace, for dumps.
    std::string className() const;
    /// The picture shown now, or "" (sprites).
    virtual std::string imageName() const { return ""; }
    /// The text shown, or "" (labels).
    virtual std::string textValue() const { return ""; }
    virtual bool hasText() const { return false; }
    void writeJson(JsonWriter& w) const;

  protected:
    Node();
    ~Node() override;
    void sortChildren();
    Rect rotatedBoundingBox() const;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    int tag_ = -1;
    int localZ_ = 0;
    unsigned orderOfArrival_ = 0;
    std::string name_;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    bool childrenSorted_ = true;
    bool running_ = false;
};

} // namespace eng
