// Touches, keys and the event dispatcher.
#pragma once
#include "eng/Ref.h"
#include "eng/Types.h"
#include <functional>
#include <vector>

namespace eng {

class Node;

/// One finger. Locations are in design pixels, origin at the bottom-left.
class Touch : public Ref {
  public:
    static Touch* create(int id, Vec2 location) { return new Touch(id, location); }
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getStartLocation() const { return start_; }
    void setLocation(Vec2 p) { location_ = p; }

  private:
    Touch(int id, Vec2 p) : id_(id), location_(p), start_(p) {}
    int id_;
    Vec2 location_, start_;
};

/// Key codes of the engine's key list. Any value from 0 to kKeyCodeCount - 1 is valid.
enum class KeyCode : int {
    None = 0,
    Pause = 1,
    Escape = 6, // the back key on phones
    Back = 6,
    Space = 59,
    Enter = 35,
    LeftArrow = 26,
    RightArrow = 27,
    UpArrow = 28,
    DownArrow = 29,
    A = 124,
};
constexpr int kKeyCodeCount = 200;

class Event {
  public:
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

  protected:
    bool stopped_ = false;
};

class EventListener : public Ref {
  public:
    Node* getNode() const { return node_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

  protected:
    friend class EventDispatcher;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool removed_ = false;
};

/// Gets each touch on its own; a touch it claims in onTouchBegan comes back to it alone.
class EventListenerTouchOneByOne : public EventListener {
  public:
    /// The caller owns the returned reference (release it after registering).
    static EventListenerTouchOneByOne* create() { return new EventListenerTouchOneByOne(); }
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

  private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_;
};

/// Gets all the touches of an event together.
class EventListenerTouchAllAtOnce : public EventListener {
  public:
    /// The caller owns the returned reference (release it after registering).
    static EventListenerTouchAllAtOnce* create() { return new EventListenerTouchAllAtOnce(); }
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;
};

class EventListenerKeyboard : public EventListener {
  public:
    /// The caller owns the returned reference (release it after registering).
    static EventListenerKeyboard* create() { return new EventListenerKeyboard(); }
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

/// Routes input to listeners tied to nodes on the running scene, front-most node first.
/// A listener is released with its node (or when removed).
class EventDispatcher {
  public:
    /// Takes one reference on the listener.
    void addEventListenerWithSceneGraphPriority(EventListener* l, Node* node);
    /// The usual key listener: `onReleased` for every released key while the node is on screen.
    void addKeyReleasedListener(Node* node, std::function<void(KeyCode, Event*)> onReleased);
    void removeEventListenersForTarget(Node* node);
    /// Touch event with one or more touches (one multi-touch event).
    void dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches);
    void dispatchKey(KeyCode code, bool pressed);
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

  private:
    struct Round;
    std::vector<EventListener*> ordered(Node* scene) const;
    bool accepting() const;
    void purge();
    std::vector<RefPtr<EventListener>> listeners_;
    bool enabled_ = true;
    int dispatching_ = 0;
};

} // namespace eng
