// Per-node updates and one-shot delayed callbacks.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Node;

class Scheduler {
  public:
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    /// fn runs once after `delay` seconds during which the target was running.
    void scheduleOnce(std::function<void(float)> fn, Node* target, float delay,
                      const std::string& key);
    void unschedule(const std::string& key, Node* target);
    void unscheduleAllForTarget(Node* target);
    /// Updates in registration order, then due callbacks in registration order.
    void update(float dt);

  private:
    struct Update {
        Node* target;
        bool removed = false;
    };
    struct Once {
        std::function<void(float)> fn;
        Node* target;
        float delay, elapsed = 0;
        std::string key;
        bool removed = false;
    };
    std::vector<Update> updates_;
    std::vector<Once> callbacks_;
    bool removals_ = false; // an entry is marked removed and still in a list
};

} // namespace eng
