/*
 * Builds the two timer sets and gives each timer its label. Labels match members by position
 * alone, and since all members have one type, reordering a struct without its list here would
 * still compile but swap the labels.
 */
#include "renderer_vulkan/frame_timers.h"

namespace duskmire {

DrawTimers create_draw_timers() {
    // Braced initialisation runs in member order, which is the creation order.
    return DrawTimers{PerfTimer("Tile Draw"),     PerfTimer("Tile Draw Back"),
                      PerfTimer("Wall Draw"),     PerfTimer("Light Draw"),
                      PerfTimer("Player Draw"),   PerfTimer("Material Draw"),
                      PerfTimer("Background Draw")};
}

PrepTimers create_prep_timers() {
    return PrepTimers{PerfTimer("Tile Prep"),         PerfTimer("Wall Prep"),
                      PerfTimer("Light Prep"),        PerfTimer("Player Prep"),
                      PerfTimer("Material Prep"),     PerfTimer("Obtain Image"),
                      PerfTimer("Update Framebuffer"), PerfTimer("Buffer Execution")};
}

}  // namespace duskmire
