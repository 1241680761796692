// A list of the enabled behaviours of one kind, kept by their enable and disable hooks, so a
// reader (the client, each frame) finds them without walking the scene.
//
// Rules: a behaviour adds itself in its enabled hook and removes itself in its disabled hook,
// which the runtime also runs before a destroy and on unload, so the list never holds a destroyed
// behaviour. Each behaviour keeps its place in a `Place` member, which makes adding and removing
// constant time: removing moves the last entry into the gap, so the order is not the enable
// order. Adding allocates only while the list grows past its largest size so far.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fizz {

template <class T>
class EnabledList {
public:
    // Where a behaviour stands in the list; held by the behaviour itself.
    class Place {
    public:
        bool listed() const { return index_ != kNone; }

    private:
        friend class EnabledList;
        static constexpr size_t kNone = SIZE_MAX;
        size_t index_ = kNone;
    };

    void Add(T& item, Place& place) {
        if (place.listed()) return;
        place.index_ = items_.size();
        items_.push_back(&item);
        places_.push_back(&place);
        ++changes_;
    }

    void Remove(Place& place) {
        if (!place.listed()) return;
        const size_t at = place.index_;
        items_[at] = items_.back();
        places_[at] = places_.back();
        places_[at]->index_ = at;
        items_.pop_back();
        places_.pop_back();
        place.index_ = Place::kNone;
        ++changes_;
    }

    const std::vector<T*>& items() const { return items_; }
    size_t size() const { return items_.size(); }
    // Goes up with every add and remove: a reader that remembers it knows when to look again.
    uint64_t changes() const { return changes_; }

private:
    std::vector<T*> items_;
    std::vector<Place*> places_;
    uint64_t changes_ = 0;
};

}  // namespace fizz
