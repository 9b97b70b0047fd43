#pragma once

#include "benchmark/vector2.h"
#include "engine/material_chunks/material_chunks.h"
#include "engine/material_kind.h"
#include "engine/positions.h"

namespace duskmire {

// Writes a material of `kind` into a world cell with the free-cell check on: an occupied cell
// keeps its material and a cell the tiles refuse stays empty; the world's outside callbacks
// and hooks run. The material is drawn from the world's generator only when the cell's chunk
// exists. False when no chunk holds the cell (nothing is written).
bool set_world_material(MaterialChunks& materials, WorldMaterialPosition cell, MaterialKind kind);

// Fills the tile's 8 by 8 cells with `kind`, rows top to bottom, cells left to right, a fresh
// material per cell.
void fill_tile(MaterialChunks& materials, Vector2 tile, MaterialKind kind);

}  // namespace duskmire
