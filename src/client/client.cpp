/*
 * Builds the running client: members first, then the start chunks with their material chunks and
 * fullness grids, and last the listener for cell changes. The world, the client and the listener
 * share state through the hooks and fullness handles, so a cell write reported to the hooks can
 * reach the grids the renderer reads. The generation must come before the copy timings, which need
 * at least one chunk of each kind to measure.
 */
#include "client/client.h"

#include <chrono>
#include <utility>

#include "client/console.h"
#include "engine/cell_change_listener.h"
#include "engine/light_position.h"
#include "engine/material_record.h"
#include "engine/world_gen.h"
#include "platform/number_text.h"

namespace duskmire {
namespace {

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

Client::Client(const ClientConfig& config) : Client(config, Shared<Hooks>::make()) {}

// Members are initialised in declaration order, which this list relies on twice: the player copies
// a camera that is already set, and the world gets its hooks handle before the last member moves
// the parameter away.
Client::Client(const ClientConfig& config, Shared<Hooks> hooks)
    : config_(config),
      light_multiplier_(light_multiplier_of(config.scale_index)),
      fullness_(Shared<FullnessMap>::make()),
      renderer_(config.scale_index),
      camera_{static_cast<double>(config.start_tile_x * TILE_SIZE),
              static_cast<double>(config.start_tile_y * TILE_SIZE)},
      player_{.position = camera_},
      world_(hooks, config.seed),
      hooks_(std::move(hooks)) {
    if (config_.pregenerate) {
        generate_start_chunks();
        print_clone_timings();
    }
    // Registered after the generation, so the listener sees none of the writes that build the
    // start chunks.
    register_cell_change_listener();
}

// Tiles and walls from noise for the 5 by 5 start chunks, then an empty material chunk and a
// zeroed fullness grid beside every tile chunk. Nothing is generated later.
void Client::generate_start_chunks() {
    const WorldGen generator(config_.seed);
    const Clock::time_point gen_start = Clock::now();
    for (int32_t x = START_CHUNK_FIRST; x <= START_CHUNK_LAST; ++x) {
        for (int32_t y = START_CHUNK_FIRST; y <= START_CHUNK_LAST; ++y) {
            generator.generate_chunk(world_, x, y);
        }
    }
    print_line("Gen took: " + number_text(milliseconds_since(gen_start)) + "ms");

    const Clock::time_point chunks_start = Clock::now();
    {
        const auto tiles = world_.tiles.borrow();
        // Each tile chunk gets both companions under the same position; a benchmark restore later
        // treats a missing one as fatal.
        for (const auto& [key, chunk] : *tiles) {
            const ChunkPosition position = chunk.position;
            FullnessGrid grid(fullness_side(light_multiplier_), position.x, position.y);
            world_.materials.chunks.insert(position, MaterialChunk(position.x, position.y));
            fullness_.borrow_mut()->insert(position, std::move(grid));
        }
    }
    print_line("Render chunks took: " + number_text(milliseconds_since(chunks_start)) + "ms");
}

// How long copying one tile chunk and one material chunk takes (the benchmark's restore does
// 25 of each), with the first tile and cell of the copies.
void Client::print_clone_timings() const {
    const auto tiles = world_.tiles.borrow();
    // With an empty map, begin() would have no element to copy.
    if (tiles->empty() || world_.materials.chunks.empty()) return;

    const Clock::time_point tile_start = Clock::now();
    const TileChunk tile_copy = tiles->begin()->second;
    print_line("Clone chunk: " + number_text(milliseconds_since(tile_start)) + "ms");

    const Clock::time_point material_start = Clock::now();
    const MaterialChunk material_copy = world_.materials.chunks.begin()->second;
    print_line("Clone mat chunk: " + number_text(milliseconds_since(material_start)) + "ms");

    print_line("Some(" + to_string(tile_copy.tiles.front()) + ")");
    print_line(to_string(cell_record(material_copy.cells.front())));
}

void Client::register_cell_change_listener() {
    hooks_.borrow_mut()->cell_changed_hooks.insert(
        CellChangeListener{fullness_, light_multiplier_});
}

}  // namespace duskmire
