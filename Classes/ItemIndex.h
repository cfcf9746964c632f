// The field's items kept by height, so that a frame tests only those level with the hero
// instead of every item of the stage. Items do not move once placed.
#pragma once
#include "Energy.h"
#include "eng/Types.h"
#include <algorithm>
#include <vector>

class ItemIndex {
  public:
    void add(Energy* item) {
        spots_.push_back({item->getPositionY(), static_cast<unsigned>(spots_.size()), item});
        sorted_ = false;
    }

    /// Calls fn(Energy*) for every item not yet taken whose position lies in box, in the order
    /// the items were added.
    template <class Fn> void forEachIn(const eng::Rect& box, Fn fn) {
        if (!sorted_) {
            std::stable_sort(spots_.begin(), spots_.end(),
                             [](const Spot& a, const Spot& b) { return a.y < b.y; });
            sorted_ = true;
        }
        auto lo = std::lower_bound(spots_.begin(), spots_.end(), box.getMinY(),
                                   [](const Spot& s, float y) { return s.y < y; });
        hits_.clear();
        for (auto it = lo; it != spots_.end() && it->y <= box.getMaxY(); ++it)
            if (it->item->getIsGet() == 0 && box.containsPoint(it->item->getPosition()))
                hits_.push_back(&*it);
        if (hits_.size() > 1)
            std::sort(hits_.begin(), hits_.end(),
                      [](const Spot* a, const Spot* b) { return a->order < b->order; });
        for (const Spot* s : hits_) fn(s->item);
    }

  private:
    struct Spot {
        float y;
        unsigned order;
        Energy* item; // held by the field's lists
    };
    std::vector<Spot> spots_;
    std::vector<const Spot*> hits_;
    bool sorted_ = true;
};
