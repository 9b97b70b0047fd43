#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/fullness_map.h"
#include "engine/material_chunks/material_chunks.h"
#include "engine/tile_chunk.h"
#include "engine/wall_chunk.h"
#include "renderer_vulkan/frame_timers.h"
#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/framebuffer.h"
#include "renderer_vulkan/gpu/image_download.h"
#include "renderer_vulkan/gpu/instance.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/queue.h"
#include "renderer_vulkan/gpu/render_pass.h"
#include "renderer_vulkan/gpu/swapchain.h"
#include "renderer_vulkan/gpu/sync.h"
#include "renderer_vulkan/mask_target.h"
#include "renderer_vulkan/render_context.h"
#include "renderer_vulkan/render_layers.h"
#include "renderer_vulkan/sdl_context.h"
#include "renderer_vulkan/window.h"

namespace duskmire {

// A submitted frame: polls whether the device has finished it; releasing it waits for that.
using FrameFuture = gpu::FenceFuture;

struct RendererOptions {
    // Lets tests copy frames and the mask image back (the swapchain and mask images get the
    // transfer-source usage). The programs leave it off.
    bool frame_capture = false;
};

// Owns everything that puts pixels on the screen: SDL with its window and event pump, the
// Vulkan instance, device, queue, swapchain, render pass, framebuffers, mask target, the
// allocators, the layers and the stage timers. Main thread only; one per process.
class VulkanRenderer {
public:
    // Builds the window, Vulkan and the layers. `scale_index` (0 to 2) is the lighting
    // resolution, handed on to the lighting layer.
    explicit VulkanRenderer(uint8_t scale_index, RendererOptions options = {});
    ~VulkanRenderer();
    VulkanRenderer(VulkanRenderer&&) noexcept = default;
    VulkanRenderer& operator=(VulkanRenderer&&) = delete;
    VulkanRenderer(const VulkanRenderer&) = delete;
    VulkanRenderer& operator=(const VulkanRenderer&) = delete;

    // Draws one frame of the world around the camera (the world position of the window's
    // top-left corner); the player's window position is `player_x`, `player_y`. The maps are
    // only read, for the whole call. Returns the frame's future, or none when no frame was
    // submitted (minimised, hidden or zero-sized window, out-of-date swapchain, failed flush);
    // such a window takes no timer samples either. Precondition: the previous frame's future
    // has signalled.
    std::optional<FrameFuture> render(const TileMap& tiles, const WallMap& walls,
                                      const FullnessMap& fullness, const MaterialChunks& materials,
                                      float player_x, float player_y, double camera_x,
                                      double camera_y);

    EventPump& event_pump() { return *parts_.event_pump; }
    Window& window() { return *parts_.window; }
    const VideoSubsystem& video_subsystem() const { return *parts_.video_subsystem; }
    RenderLayers& layers() { return parts_.layers; }

    // Set by the client when the window's size changed; the next frame rebuilds the
    // size-dependent parts and re-records the command buffers.
    void set_window_resized() { window_resized_ = true; }
    bool window_resized() const { return window_resized_; }
    // Whether the next frame recreates the swapchain (out of date or suboptimal).
    bool recreate_swapchain() const { return recreate_swapchain_; }

    // The set-up objects the layers are built from, for the current window size.
    RenderContext render_context() const;

    const DrawTimers& draw_timers() const { return parts_.draw_timers; }
    const PrepTimers& prep_timers() const { return parts_.prep_timers; }
    VkFormat image_format() const { return parts_.render_pass->format(); }
    size_t swapchain_image_count() const { return parts_.framebuffers.size(); }
    // The size of the images frames are drawn into; it follows the window only once a size
    // change has been flagged (`set_window_resized`) and the next frame has recreated them.
    VkExtent2D image_extent() const { return parts_.swapchain->desc().extent; }

    // Test support (needs `RendererOptions::frame_capture`): the next submitted frame also
    // copies its image out; `take_captured_frame` returns it once that frame has finished.
    void capture_next_frame();
    std::optional<gpu::HostImage> take_captured_frame();
    // The mask image as it is now.
    gpu::HostImage read_mask_image();

private:
    // Everything the renderer is built from (`build` runs the construction steps in their
    // order). Released from the last member up: command buffers, swapchain, framebuffers,
    // window, event pump, instance, render pass, allocators, queue, device, layers, mask target,
    // timers, video subsystem.
    struct Parts {
        std::shared_ptr<VideoSubsystem> video_subsystem;
        PrepTimers prep_timers;
        DrawTimers draw_timers;
        MaskTarget mask;
        RenderLayers layers;
        std::shared_ptr<gpu::Device> device;
        std::shared_ptr<gpu::Queue> queue;
        std::shared_ptr<gpu::MemoryAllocator> memory_allocator;
        std::shared_ptr<gpu::DescriptorSetAllocator> descriptor_set_allocator;
        std::shared_ptr<gpu::CommandBufferAllocator> command_buffer_allocator;
        std::shared_ptr<gpu::RenderPass> render_pass;
        std::shared_ptr<gpu::Instance> instance;
        std::shared_ptr<EventPump> event_pump;
        std::shared_ptr<Window> window;
        std::vector<std::shared_ptr<gpu::Framebuffer>> framebuffers;
        std::shared_ptr<gpu::Swapchain> swapchain;
        std::vector<std::shared_ptr<gpu::CommandBuffer>> command_buffers;
        RendererOptions options;

        static Parts build(uint8_t scale_index, const RendererOptions& options);
    };

    struct PendingCapture {
        std::shared_ptr<gpu::Buffer> buffer;
        VkExtent2D extent{};
    };

    // What a frame draws from.
    struct FrameWorld {
        const TileMap& tiles;
        const WallMap& walls;
        const FullnessMap& fullness;
        const MaterialChunks& materials;
    };

    // Steps of `render`.
    bool recreate_size_dependent_parts();
    void prepare_layers(const FrameWorld& world, float player_x, float player_y, double camera_x,
                        double camera_y);
    void draw_mask_pass(WindowSize size);
    std::optional<FrameFuture> submit_frame(uint32_t image_index,
                                            std::shared_ptr<gpu::Semaphore> image_ready);
    std::shared_ptr<gpu::CommandBuffer> record_capture(uint32_t image_index);

    Parts parts_;
    bool recreate_swapchain_ = false;
    bool window_resized_ = false;
    bool capture_requested_ = false;
    std::optional<PendingCapture> pending_capture_;
};

}  // namespace duskmire
