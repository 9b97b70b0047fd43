#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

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

// The packed key is already well spread; it is its own hash.
struct IdentityHash {
    size_t operator()(uint64_t key) const noexcept { return static_cast<size_t>(key); }
};

// One chunk per chunk position. Refuses to replace a chunk.
template <class Chunk>
class ChunkMap {
    using Table = std::unordered_map<uint64_t, Chunk, IdentityHash>;

public:
    explicit ChunkMap(ChunkKeyFn key_fn) : key_fn_(key_fn) { table_.reserve(2); }

    void insert(ChunkPosition position, Chunk chunk) {
        const auto [it, inserted] = table_.try_emplace(chunk_key(position), std::move(chunk));
        if (!inserted) fatal("Tried to overwrite chunk " + to_string(position));
    }

    Chunk* get(ChunkPosition position) { return get_key(chunk_key(position)); }
    const Chunk* get(ChunkPosition position) const { return get_key(chunk_key(position)); }

    Chunk* get_key(uint64_t key) {
        const auto it = table_.find(key);
        return it == table_.end() ? nullptr : &it->second;
    }
    const Chunk* get_key(uint64_t key) const {
        const auto it = table_.find(key);
        return it == table_.end() ? nullptr : &it->second;
    }

    // The chunk holding the position (x, y) in the map's unit.
    Chunk* get_at(int64_t x, int64_t y) { return get_key(key_fn_(x, y)); }
    const Chunk* get_at(int64_t x, int64_t y) const { return get_key(key_fn_(x, y)); }

    std::optional<Chunk> remove(ChunkPosition position) {
        const auto it = table_.find(chunk_key(position));
        if (it == table_.end()) return std::nullopt;
        std::optional<Chunk> chunk(std::move(it->second));
        table_.erase(it);
        return chunk;
    }

    ChunkKeyFn key_fn() const { return key_fn_; }
    size_t size() const { return table_.size(); }
    bool empty() const { return table_.empty(); }

    // Iteration yields (key, chunk) pairs in the table's order.
    auto begin() { return table_.begin(); }
    auto end() { return table_.end(); }
    auto begin() const { return table_.begin(); }
    auto end() const { return table_.end(); }

private:
    Table table_;
    ChunkKeyFn key_fn_;
};

}  // namespace duskmire
