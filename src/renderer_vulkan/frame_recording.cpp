/*
 * Wraps each image in a framebuffer and records the main pass once per framebuffer. The layers'
 * draws go into one builder between begin_render_pass and end_render_pass, and the finished
 * command buffers keep the order of the images. The draw timers therefore cover the CPU time of
 * recording, not the work of the GPU.
 */
#include "renderer_vulkan/frame_recording.h"

namespace duskmire {

namespace {

// Runs `draw` at once, so the lambdas below may capture locals by reference. The timer also runs
// when the layer is absent, giving it one begin and end per recorded frame.
template <class Draw>
void timed(PerfTimer& timer, Draw&& draw) {
    timer.begin();
    draw();
    timer.end();
}

}  // namespace

std::vector<std::shared_ptr<gpu::Framebuffer>> create_framebuffers(
    const std::vector<std::shared_ptr<gpu::Image>>& images,
    const std::shared_ptr<gpu::RenderPass>& render_pass) {
    std::vector<std::shared_ptr<gpu::Framebuffer>> framebuffers;
    framebuffers.reserve(images.size());
    for (const std::shared_ptr<gpu::Image>& image : images) {
        // Element i belongs to image i, so an image index also selects its framebuffer.
        framebuffers.push_back(gpu::Framebuffer::create(render_pass, gpu::ImageView::create(image)));
    }
    return framebuffers;
}

std::shared_ptr<gpu::CommandBuffer> record_frame(
    DrawTimers& draw_timers, gpu::CommandBufferAllocator& command_buffer_allocator,
    gpu::MemoryAllocator& memory_allocator, const std::shared_ptr<gpu::Framebuffer>& framebuffer,
    const gpu::Queue& queue, RenderLayers& layers, float window_width, float window_height) {
    // MultipleSubmit leaves the one-time flag off. Simultaneous use is not requested either, so a
    // submission must have finished before the same buffer is submitted again.
    gpu::CommandBufferBuilder builder(command_buffer_allocator, queue.family_index(),
                                      gpu::CommandBufferUsage::MultipleSubmit);
    builder.begin_render_pass(framebuffer, MAIN_PASS_CLEAR_COLOR);
    // Each layer's draw records into this pass with its own blending, so later draws cover
    // earlier ones.
    const float w = window_width;
    const float h = window_height;
    timed(draw_timers.background, [&] {
        if (layers.background) layers.background->draw(memory_allocator, w, h, builder);
    });
    timed(draw_timers.wall, [&] {
        if (layers.wall) layers.wall->draw(memory_allocator, w, h, builder);
    });
    // The tile layer is drawn in two parts: this one ends up behind the player and the materials,
    // while the later draw covers them.
    timed(draw_timers.tile_back, [&] {
        if (layers.tile) layers.tile->draw_back(memory_allocator, w, h, builder);
    });
    timed(draw_timers.player, [&] {
        if (layers.player) layers.player->draw(memory_allocator, w, h, builder);
    });
    timed(draw_timers.material, [&] {
        if (layers.material) layers.material->draw(memory_allocator, w, h, builder, false);
    });
    timed(draw_timers.tile, [&] {
        if (layers.tile) layers.tile->draw(memory_allocator, w, h, builder);
    });
    timed(draw_timers.light, [&] {
        if (layers.lighting) layers.lighting->draw(memory_allocator, w, h, builder);
    });
    // Untimed, after the light, which thus never darkens it.
    if (layers.overlay) layers.overlay->draw(memory_allocator, w, h, builder);
    // The pass must be closed before build, which is fatal while a pass is open.
    builder.end_render_pass();
    return builder.build();
}

std::vector<std::shared_ptr<gpu::CommandBuffer>> record_command_buffers(
    const std::vector<std::shared_ptr<gpu::Framebuffer>>& framebuffers, DrawTimers& draw_timers,
    gpu::CommandBufferAllocator& command_buffer_allocator, gpu::MemoryAllocator& memory_allocator,
    const gpu::Queue& queue, RenderLayers& layers, float window_width, float window_height) {
    std::vector<std::shared_ptr<gpu::CommandBuffer>> command_buffers;
    command_buffers.reserve(framebuffers.size());
    for (const std::shared_ptr<gpu::Framebuffer>& framebuffer : framebuffers) {
        // Every layer is drawn anew for each framebuffer: with three framebuffers, each draw timer
        // gets three begin and end pairs.
        command_buffers.push_back(record_frame(draw_timers, command_buffer_allocator,
                                               memory_allocator, framebuffer, queue, layers,
                                               window_width, window_height));
    }
    return command_buffers;
}

}  // namespace duskmire
