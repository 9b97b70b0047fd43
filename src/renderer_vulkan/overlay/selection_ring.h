#pragma once

#include <deque>
#include <optional>

namespace duskmire {

// The editor's choices cycle through rings: the selected value plus a ring of the values not
// selected, which together hold every choice once.

// Steps backwards: the ring's last value becomes the selection and `selected` goes to the
// ring's front. Returns the new selection, or none (nothing changes) when the ring is empty.
template <class T>
std::optional<T> take_previous(std::deque<T>& ring, const T& selected) {
    if (ring.empty()) return std::nullopt;
    T previous = ring.back();
    ring.pop_back();
    ring.push_front(selected);
    return previous;
}

// Steps forwards: the ring's first value becomes the selection and `selected` goes to the
// ring's back. Returns the new selection, or none (nothing changes) when the ring is empty.
template <class T>
std::optional<T> take_next(std::deque<T>& ring, const T& selected) {
    if (ring.empty()) return std::nullopt;
    T next = ring.front();
    ring.pop_front();
    ring.push_back(selected);
    return next;
}

}  // namespace duskmire
