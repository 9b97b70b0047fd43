/*
 * Routes a reported material change to its chunk's fullness grid, converting the chunk-local cell
 * to a light cell on the way.
 */
#include "engine/cell_change_listener.h"

#include "engine/light_position.h"

namespace duskmire {

void CellChangeListener::operator()(int32_t chunk_x, int32_t chunk_y, uint64_t local_x,
                                    uint64_t local_y, int64_t /*world_x*/, int64_t /*world_y*/,
                                    MaterialChange change) const {
    const auto map = fullness.borrow_mut();
    FullnessGrid* grid = map->get(ChunkPosition{chunk_x, chunk_y});
    if (grid == nullptr) return;
    // At multiplier 2 a light cell is 16 units wide, so local x 1023 gives 4092 >> 4 = 255.
    const LightCellPosition light = light_cell_position(local_x, local_y, light_multiplier);
    grid->apply_material_change(light.x, light.y, change);
}

}  // namespace duskmire
