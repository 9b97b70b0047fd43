#include "engine/fullness_map.h"

namespace duskmire {

namespace {

// The chunk position a packed chunk key was made from.
ChunkPosition position_of_key(uint64_t key) {
    return {static_cast<int32_t>(static_cast<uint32_t>(key)),
            static_cast<int32_t>(static_cast<uint32_t>(key >> 32))};
}

}  // namespace

FullnessView FullnessMap::view() {
    FullnessView view;
    for (auto& [key, grid] : *this) view.grids.insert(position_of_key(key), grid.view());
    return view;
}

}  // namespace duskmire
