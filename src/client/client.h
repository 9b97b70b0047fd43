#pragma once

#include <cstdint>
#include <optional>

#include "client/client_config.h"
#include "client/controls.h"
#include "engine/fullness_map.h"
#include "engine/hooks.h"
#include "engine/player.h"
#include "engine/positions.h"
#include "engine/world.h"
#include "platform/shared.h"
#include "renderer_vulkan/vulkan_renderer.h"

namespace duskmire {

// The running game: the world, the player, the camera, the input, the renderer and the
// fullness grids that tie the lighting to the engine. Built once per program.
class Client {
public:
    // Opens the window and builds the renderer, the world and the controls, then (with
    // `pregenerate`) the 25 start chunks with their empty material chunks and zeroed fullness
    // grids, printing the start-up timings, and registers the cell-change listener that keeps
    // the grids current for writes made outside the step.
    explicit Client(const ClientConfig& config);
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The main loop at 120 ticks per second with a frame every second tick. Ends on quit,
    // Escape or after `tick_limit` ticks; with a limit it logs and returns the ticks per second.
    // With `skip_input` events are still taken, but the controls apply nothing.
    std::optional<double> run(std::optional<uint64_t> tick_limit, bool skip_input);

    World& world() { return world_; }
    const World& world() const { return world_; }
    const Shared<FullnessMap>& fullness() const { return fullness_; }
    const Shared<Hooks>& hooks() const { return hooks_; }
    Player& player() { return player_; }
    const Player& player() const { return player_; }
    WorldPosition camera() const { return camera_; }
    Controls& controls() { return controls_; }
    VulkanRenderer& renderer() { return renderer_; }
    EditorOverlay& editor() { return renderer_.layers().overlay->editor(); }
    const ClientConfig& config() const { return config_; }
    uint64_t light_multiplier() const { return light_multiplier_; }

private:
    Client(const ClientConfig& config, Shared<Hooks> hooks);

    void generate_start_chunks();
    void print_clone_timings() const;
    void register_cell_change_listener();

    // One tick's parts, in the order they run.
    bool drain_events();  // true when the loop is to end
    void step_engine();
    void place_camera();

    // Released in the reverse of this order: hooks, world, player, camera, controls,
    // renderer, fullness grids.
    ClientConfig config_;
    uint64_t light_multiplier_;
    Shared<FullnessMap> fullness_;
    VulkanRenderer renderer_;
    Controls controls_;
    WorldPosition camera_;
    Player player_;
    World world_;
    Shared<Hooks> hooks_;
};

}  // namespace duskmire
