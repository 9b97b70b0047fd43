#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/positions.h"
#include "platform/fatal.h"

namespace duskmire {

// Key of the chunk that holds a position given in the map's unit.
using ChunkKeyFn = uint64_t (*)(int64_t x, int64_t y);

inline constexpr uint64_t tile_chunk_key(int64_t x, int64_t y) {
    return chunk_key({static_cast<int32_t>(x >> 7), static_cast<int32_t>(y >> 7)});
}
inline constexpr uint64_t material_chunk_key(int64_t x, int64_t y) {
    return chunk_key({static_cast<int32_t>(x >> 10), static_cast<int32_t>(y >> 10)});
}

// One chunk per chunk position. Refuses to replace a chunk.
//
// Every cell and tile access of the hot loops looks its chunk up here, so lookups are a
// multiply, a shift and a short linear probe over a flat array of keys. Chunks live in
// their own allocations and never move while they are in the map: pointers handed out stay
// valid until the chunk is removed. Iteration is in insertion order.
template <class Chunk>
class ChunkMap {
public:
    using Entry = std::pair<const uint64_t, Chunk>;

    explicit ChunkMap(ChunkKeyFn key_fn) : key_fn_(key_fn) { rebuild_index(2); }

    ChunkMap(ChunkMap&&) noexcept = default;
    ChunkMap& operator=(ChunkMap&&) noexcept = default;
    ChunkMap(const ChunkMap& other) : key_fn_(other.key_fn_) {
        entries_.reserve(other.entries_.size());
        for (const auto& entry : other.entries_) entries_.push_back(std::make_unique<Entry>(*entry));
        rebuild_index(entries_.size());
    }
    ChunkMap& operator=(const ChunkMap& other) {
        if (this != &other) *this = ChunkMap(other);
        return *this;
    }

    void insert(ChunkPosition position, Chunk chunk) {
        const uint64_t key = chunk_key(position);
        if (find_slot(key) != kNone) fatal("Tried to overwrite chunk " + to_string(position));
        entries_.push_back(std::make_unique<Entry>(key, std::move(chunk)));
        if (entries_.size() * 2 > slots_.size()) {
            rebuild_index(entries_.size());
        } else {
            place(key, &entries_.back()->second);
        }
    }

    // Makes room for `count` chunks in all, so that inserting them rebuilds nothing.
    void reserve(size_t count) {
        entries_.reserve(count);
        if (count * 2 > slots_.size()) rebuild_index(count);
    }

    Chunk* get(ChunkPosition position) { return get_key(chunk_key(position)); }
    const Chunk* get(ChunkPosition position) const { return get_key(chunk_key(position)); }

    Chunk* get_key(uint64_t key) {
        const uint32_t mask = static_cast<uint32_t>(slots_.size() - 1);
        for (uint32_t slot = home(key);; slot = (slot + 1) & mask) {
            const Slot& s = slots_[slot];
            if (s.chunk == nullptr || s.key == key) return s.chunk;
        }
    }
    const Chunk* get_key(uint64_t key) const { return const_cast<ChunkMap*>(this)->get_key(key); }

    // The chunk holding the position (x, y) in the map's unit.
    Chunk* get_at(int64_t x, int64_t y) { return get_key(key_fn_(x, y)); }
    const Chunk* get_at(int64_t x, int64_t y) const { return get_key(key_fn_(x, y)); }

    std::optional<Chunk> remove(ChunkPosition position) {
        const uint32_t slot = find_slot(chunk_key(position));
        if (slot == kNone) return std::nullopt;
        const Chunk* found = slots_[slot].chunk;
        const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                        [found](const auto& e) { return &e->second == found; });
        std::optional<Chunk> chunk(std::move((*entry)->second));
        entries_.erase(entry);
        rebuild_index(entries_.size());
        return chunk;
    }

    ChunkKeyFn key_fn() const { return key_fn_; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // Iteration yields (key, chunk) pairs.
    template <class EntryRef, class Base>
    class Iterator {
    public:
        explicit Iterator(Base it) : it_(it) {}
        EntryRef& operator*() const { return **it_; }
        EntryRef* operator->() const { return it_->get(); }
        Iterator& operator++() {
            ++it_;
            return *this;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.it_ == b.it_; }

    private:
        Base it_;
    };
    using iterator = Iterator<Entry, typename std::vector<std::unique_ptr<Entry>>::iterator>;
    using const_iterator =
        Iterator<const Entry, typename std::vector<std::unique_ptr<Entry>>::const_iterator>;

    iterator begin() { return iterator(entries_.begin()); }
    iterator end() { return iterator(entries_.end()); }
    const_iterator begin() const { return const_iterator(entries_.begin()); }
    const_iterator end() const { return const_iterator(entries_.end()); }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    // A slot points at its chunk itself, so a lookup is one load from the table and no
    // detour through the entry list.
    struct Slot {
        uint64_t key = 0;
        Chunk* chunk = nullptr;  // null for a free slot
    };

    // Fibonacci hashing spreads the packed (y, x) key over the table's power-of-two size.
    uint32_t home(uint64_t key) const {
        return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    uint32_t find_slot(uint64_t key) const {
        const uint32_t mask = static_cast<uint32_t>(slots_.size() - 1);
        for (uint32_t slot = home(key);; slot = (slot + 1) & mask) {
            const Slot& s = slots_[slot];
            if (s.chunk == nullptr) return kNone;
            if (s.key == key) return slot;
        }
    }

    void place(uint64_t key, Chunk* chunk) {
        const uint32_t mask = static_cast<uint32_t>(slots_.size() - 1);
        uint32_t slot = home(key);
        while (slots_[slot].chunk != nullptr) slot = (slot + 1) & mask;
        slots_[slot] = {key, chunk};
    }

    // Sizes the table to at least twice `count` (and at least 4 slots) and re-places every entry.
    void rebuild_index(size_t count) {
        const size_t capacity = std::bit_ceil(std::max<size_t>(4, count * 2));
        slots_.assign(capacity, Slot{});
        shift_ = 64 - std::countr_zero(capacity);
        for (const auto& entry : entries_) place(entry->first, &entry->second);
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<Slot> slots_;
    int shift_ = 64;
    ChunkKeyFn key_fn_;
};

}  // namespace duskmire
