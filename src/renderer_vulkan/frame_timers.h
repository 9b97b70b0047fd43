#pragma once

#include "platform/perf_timer.h"

namespace duskmire {

// One timer per timed draw of the main pass; "Material Draw" also times the mask pass's draw.
struct DrawTimers {
    PerfTimer tile;        // "Tile Draw": the front tiles
    PerfTimer tile_back;   // "Tile Draw Back": the torches
    PerfTimer wall;        // "Wall Draw"
    PerfTimer light;       // "Light Draw"
    PerfTimer player;      // "Player Draw"
    PerfTimer material;    // "Material Draw"
    PerfTimer background;  // "Background Draw"
};

// The timers of the preparation stages and of the frame's own steps.
struct PrepTimers {
    PerfTimer tile;                // "Tile Prep"
    PerfTimer wall;                // "Wall Prep"
    PerfTimer light;               // "Light Prep"
    PerfTimer player;              // "Player Prep"
    PerfTimer material;            // "Material Prep"
    PerfTimer obtain_image;        // "Obtain Image"
    PerfTimer update_framebuffer;  // "Update Framebuffer"
    PerfTimer buffer_execution;    // "Buffer Execution"
};

// Made in the order "Tile Draw", "Tile Draw Back", "Wall Draw", "Light Draw", "Player Draw",
// "Material Draw", "Background Draw".
DrawTimers create_draw_timers();

// Made in the order "Tile Prep", "Wall Prep", "Light Prep", "Player Prep", "Material Prep",
// "Obtain Image", "Update Framebuffer", "Buffer Execution".
PrepTimers create_prep_timers();

}  // namespace duskmire
