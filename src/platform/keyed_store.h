#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace duskmire {

// A growable array of entries, each holding a value or free. Insert reuses the most recently
// freed entry (else appends) and returns its key; take-out by key frees the entry.
template <class T>
class KeyedStore {
public:
    size_t insert(T value) {
        if (free_.empty()) {
            entries_.emplace_back(std::move(value));
            return entries_.size() - 1;
        }
        const size_t key = free_.back();
        free_.pop_back();
        entries_[key].emplace(std::move(value));
        return key;
    }

    // The value under `key`, now freed; none when the entry is free or does not exist.
    std::optional<T> take(size_t key) {
        if (!contains(key)) return std::nullopt;
        std::optional<T> value = std::move(entries_[key]);
        entries_[key].reset();
        free_.push_back(key);
        return value;
    }

    bool contains(size_t key) const { return key < entries_.size() && entries_[key].has_value(); }

    T* get(size_t key) { return contains(key) ? &*entries_[key] : nullptr; }
    const T* get(size_t key) const { return contains(key) ? &*entries_[key] : nullptr; }

    // The occupied keys in ascending order.
    std::vector<size_t> keys() const {
        std::vector<size_t> result;
        result.reserve(size());
        for (size_t key = 0; key < entries_.size(); ++key) {
            if (entries_[key].has_value()) result.push_back(key);
        }
        return result;
    }

    size_t size() const { return entries_.size() - free_.size(); }
    bool empty() const { return size() == 0; }

private:
    std::vector<std::optional<T>> entries_;
    std::vector<size_t> free_;  // most recently freed last
};

}  // namespace duskmire
