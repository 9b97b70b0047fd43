#pragma once

#include <cstdint>

#include "engine/chunk_map.h"
#include "engine/material_chunks/material_chunk.h"
#include "engine/tile_chunk_view.h"
#include "engine/world_callbacks.h"
#include "platform/chacha.h"
#include "platform/perf_timer.h"

namespace duskmire {

using MaterialChunkMap = ChunkMap<MaterialChunk>;

// The timers of the material step's six phases, in the order the phases run.
struct MaterialStepTimers {
    PerfTimer gather_active{"GatherActive"};
    PerfTimer make_unsafe_chunks{"MakeUnsafeChunks"};
    PerfTimer produce_element_list{"ProduceElementList"};
    PerfTimer produce_buckets{"ProduceBuckets"};
    PerfTimer iter_buckets{"IterBuckets"};
    PerfTimer apply_to_real{"ApplyToReal"};
};

// The world's material part: every material chunk, the world's random generator and the
// callbacks through which writes outside the step are reported.
struct MaterialChunks {
    MaterialChunkMap chunks{material_chunk_key};
    ChaCha12Rng rng;           // turns kinds into materials outside the step
    WorldCallbacks callbacks;  // the world's outside table

    MaterialChunks(WorldCallbacks callbacks, uint64_t seed);

    // Advances the material simulation by one tick over the active regions, reporting every
    // cell write through `table`. `tick` is the world's tick count after its increment.
    void step(const StepCallbacks& table, uint32_t tick, const UnsafeTiles& tiles,
              MaterialStepTimers& timers);
};

}  // namespace duskmire
