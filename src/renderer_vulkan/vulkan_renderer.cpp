/*
 * Builds the window, the Vulkan objects and the drawing layers in order of dependency, then turns
 * the world's state into one presented frame per call. A frame first rebuilds whatever depends on
 * the window size if a flag asks for it, acquires a swapchain image, updates the layers, draws the
 * mask and waits for it, and finally records, submits and presents. The recreation flags carry a
 * stale swapchain or a resize over to a later call. Captures span calls as well: a request is
 * served by the next successful frame and its pixels are collected afterwards.
 */
#include "renderer_vulkan/vulkan_renderer.h"

#include <iostream>
#include <string>

#include "platform/fatal.h"
#include "platform/logger.h"
#include "renderer_vulkan/device_set_up.h"
#include "renderer_vulkan/frame_recording.h"
#include "renderer_vulkan/gpu/result.h"
#include "renderer_vulkan/physical_device_choice.h"
#include "renderer_vulkan/render_context.h"
#include "renderer_vulkan/swapchain_settings.h"
#include "renderer_vulkan/visible_area.h"
#include "renderer_vulkan/vulkan_text.h"

namespace duskmire {

namespace {

// Copying out of an image needs the transfer source usage, which is fixed when the image is
// created. The choice is therefore made at construction and repeated when the mask is recreated.
VkImageUsageFlags capture_usage(const RendererOptions& options) {
    return options.frame_capture ? VK_IMAGE_USAGE_TRANSFER_SRC_BIT : 0;
}

void log_available_layers() {
    log_info(log_target::renderer, "Layers available:");
    for (const VkLayerProperties& layer : gpu::available_layers()) {
        log_info(log_target::renderer, " - {}", layer.layerName);
    }
}

// One line per swapchain image: whether a submission has used it yet.
void print_image_states(const gpu::Swapchain& swapchain) {
    // The position in this list is the image index that acquisition returns and that framebuffers
    // and command buffers are addressed by.
    const auto& images = swapchain.images();
    for (size_t i = 0; i < images.size(); ++i) {
        std::cout << "[" << i << "]: " << (images[i]->layout_initialized() ? "true" : "false")
                  << '\n';
    }
    std::cout.flush();
}

}  // namespace

// Creates each object after those it depends on and moves the handles into the result. Failures on
// the way are fatal in the steps checked here, so no half-built result is returned from them.
VulkanRenderer::Parts VulkanRenderer::Parts::build(uint8_t scale_index,
                                                   const RendererOptions& options) {
    // SDL, its event pump and its video subsystem.
    std::shared_ptr<SdlContext> sdl = SdlContext::init();
    auto event_pump = std::make_shared<EventPump>(sdl);
    auto video_subsystem = std::make_shared<VideoSubsystem>(sdl);

    // The window. The Vulkan loader it needs stays open until the last Vulkan object is gone,
    // which may be after the window.
    auto vulkan_library = std::make_shared<VulkanLibrary>(video_subsystem);
    std::shared_ptr<Window> window = create_game_window(video_subsystem, "Duskmire");
    // The window names the instance extensions its surface needs; they must be enabled when the
    // instance is created, so the window comes first.
    const std::vector<std::string> extensions = window->vulkan_instance_extensions();

    // Vulkan's functions are resolved through the loader's entry point, so this precedes the first
    // Vulkan call, the layer query just below.
    gpu::load_vulkan(
        reinterpret_cast<PFN_vkGetInstanceProcAddr>(vulkan_library->get_instance_proc_addr()));
    log_available_layers();

    gpu::InstanceDesc instance_desc;
    instance_desc.application_name = "test";
    instance_desc.application_version = 0;
    instance_desc.api_version = VK_API_VERSION_1_0;
    instance_desc.extensions = extensions;
    // The result has no library handle of its own; this is where the loader is passed on to the
    // Vulkan objects.
    instance_desc.library = vulkan_library;
    std::shared_ptr<gpu::Instance> instance = gpu::Instance::create(instance_desc);

    auto surface = std::make_shared<gpu::Surface>(
        instance, window->create_vulkan_surface(instance->handle()));

    // The surface takes part in the choice, which is why it is created before a device is picked.
    const auto [physical_device, queue_family] = choose_physical_device(*instance, *surface);
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(physical_device, &properties);
    log_info(log_target::renderer, "Using device: {} (type: {})", properties.deviceName,
             device_type_name(properties.deviceType));

    std::shared_ptr<gpu::Device> device = create_device(instance, physical_device, queue_family);
    auto queue = std::make_shared<gpu::Queue>(device, queue_family);

    gpu::Expected<VkSurfaceCapabilitiesKHR> capabilities =
        surface->capabilities(physical_device);
    gpu::check(capabilities.error(), "Could not get surface capabilities");
    log_info(log_target::renderer, "Surface Capabilities: {}", to_string(*capabilities));

    gpu::Expected<std::vector<VkSurfaceFormatKHR>> formats = surface->formats(physical_device);
    if (!formats) fatal("Could not get surface formats");
    log_info(log_target::renderer, "Supported Formats: {}", surface_formats_text(*formats));

    // The capture usage has to be requested here, or swapchain images could not be copied from
    // later.
    std::shared_ptr<gpu::Swapchain> swapchain =
        create_swapchain(device, surface, *capabilities, *formats, capture_usage(options));

    auto memory_allocator = std::make_shared<gpu::MemoryAllocator>(device);

    const WindowSize size = window->size();
    const float width = static_cast<float>(size.width);
    const float height = static_cast<float>(size.height);
    auto command_buffer_allocator = std::make_shared<gpu::CommandBufferAllocator>(device);
    auto descriptor_set_allocator = std::make_shared<gpu::DescriptorSetAllocator>(device);

    // The pass takes its colour format from the swapchain. The mask target is built with the same
    // pass, so the material layer can draw into either target and both are read back in the same
    // format.
    std::shared_ptr<gpu::RenderPass> render_pass =
        gpu::RenderPass::single_color(device, swapchain->desc().format);

    MaskTarget mask = create_mask_target(*memory_allocator, size.width, size.height, render_pass,
                                         capture_usage(options));

    // The layers, in the order background, wall, player, material, tile (also given its own
    // view of the mask image), lighting (also given `scale_index`), overlay.
    const RenderContext context{device,   memory_allocator, command_buffer_allocator,
                                descriptor_set_allocator, queue, render_pass, width, height};
    // Layers are constructed in place one after another from a shared context, which must be
    // complete by now: it carries the render pass and the window size.
    RenderLayers layers{};
    layers.background.emplace(context);
    layers.wall.emplace(context);
    layers.player.emplace(context);
    layers.material.emplace(context);
    layers.tile.emplace(context, gpu::ImageView::create(mask.image));
    layers.lighting.emplace(context, scale_index);
    layers.overlay.emplace(context);

    // The timers must exist before the first recording, which already uses them.
    DrawTimers draw_timers = create_draw_timers();
    std::vector<std::shared_ptr<gpu::Framebuffer>> framebuffers =
        create_framebuffers(swapchain->images(), render_pass);
    // Gives each framebuffer a command buffer, so the list can be indexed by swapchain image from
    // the first frame on. A frame replaces the entry of its image before submitting it.
    std::vector<std::shared_ptr<gpu::CommandBuffer>> command_buffers =
        record_command_buffers(framebuffers, draw_timers, *command_buffer_allocator,
                               *memory_allocator, *queue, layers, width, height);
    print_image_states(*swapchain);
    PrepTimers prep_timers = create_prep_timers();

    return Parts{std::move(video_subsystem),
                 std::move(prep_timers),
                 std::move(draw_timers),
                 std::move(mask),
                 std::move(layers),
                 std::move(device),
                 std::move(queue),
                 std::move(memory_allocator),
                 std::move(descriptor_set_allocator),
                 std::move(command_buffer_allocator),
                 std::move(render_pass),
                 std::move(instance),
                 std::move(event_pump),
                 std::move(window),
                 std::move(framebuffers),
                 std::move(swapchain),
                 std::move(command_buffers),
                 options};
}

VulkanRenderer::VulkanRenderer(uint8_t scale_index, RendererOptions options)
    : parts_(Parts::build(scale_index, options)) {}

VulkanRenderer::~VulkanRenderer() {
    // Nothing may be released while the device still uses it.
    if (parts_.device != nullptr) parts_.device->wait_idle();
}

// Returns the future of the submitted frame. It is empty when the window shows nothing, when its
// size does not suit the surface, when the swapchain is out of date, or when submitting or
// presenting fails; the caller may simply try again with the next frame.
std::optional<FrameFuture> VulkanRenderer::render(const TileMap& tiles, const WallMap& walls,
                                                  const FullnessMap& fullness,
                                                  const MaterialChunks& materials, float player_x,
                                                  float player_y, double camera_x,
                                                  double camera_y) {
    // A minimised or hidden window shows nothing, whatever size it reports: no frame.
    const WindowSize size = parts_.window->size();
    if (size.is_empty() || parts_.window->is_minimised_or_hidden()) return std::nullopt;

    // Recreation has to come before acquisition, since an acquired index belongs to the swapchain
    // it came from. Returning early above leaves both flags set for when the window is visible
    // again.
    if (recreate_swapchain_ || window_resized_) {
        if (!recreate_size_dependent_parts()) return std::nullopt;
    }

    parts_.prep_timers.obtain_image.begin();
    gpu::Expected<gpu::Swapchain::Acquired> acquired = parts_.swapchain->acquire_next_image();
    if (!acquired) {
        // An out-of-date swapchain yields no image, so there is nothing to give back; the next
        // call recreates it first. Other errors are fatal.
        if (acquired.error() == VK_ERROR_OUT_OF_DATE_KHR) {
            recreate_swapchain_ = true;
            return std::nullopt;
        }
        fatal("Failed to acquire next image: " + gpu::result_name(acquired.error()));
    }
    parts_.prep_timers.obtain_image.end();
    const uint32_t image_index = acquired->image_index;

    // The layers are updated before either recording, because the mask pass and the frame both
    // draw from them.
    prepare_layers({tiles, walls, fullness, materials}, player_x, player_y, camera_x, camera_y);
    // This finishes on the device before the frame is submitted, so the tile layer finds the mask
    // of the current view and not that of the previous one.
    draw_mask_pass(size);

    parts_.prep_timers.update_framebuffer.begin();
    // Replaces this image's command buffer with one for the current layers. The size is the one
    // read at the start of the call, so the mask pass and the frame agree even if the window
    // changes meanwhile.
    parts_.command_buffers[image_index] = record_frame(
        parts_.draw_timers, *parts_.command_buffer_allocator, *parts_.memory_allocator, parts_.framebuffers[image_index],
        *parts_.queue, parts_.layers, static_cast<float>(size.width), static_cast<float>(size.height));
    parts_.prep_timers.update_framebuffer.end();

    // A suboptimal image can still be presented, so the frame goes ahead and recreation waits for
    // the next call.
    if (acquired->suboptimal) recreate_swapchain_ = true;
    return submit_frame(image_index, std::move(acquired->ready));
}

// Rebuilds in order of dependency: swapchain, framebuffers, mask, layers, then command buffers.
// The render pass is kept. Returns false, with the old objects still in place, when the surface
// does not support the window's extent.
bool VulkanRenderer::recreate_size_dependent_parts() {
    recreate_swapchain_ = false;
    const WindowSize size = parts_.window->size();
    const VkExtent2D extent{size.width, size.height};

    gpu::Expected<VkSurfaceCapabilitiesKHR> capabilities =
        parts_.swapchain->surface()->capabilities(parts_.device->physical_device());
    if (!capabilities) {
        fatal("Failed to recreate swapchain: " + gpu::result_name(capabilities.error()));
    }
    // The resize flag is still set on this path, so a pending resize is tried again on the next
    // call.
    if (!extent_supported(*capabilities, extent)) return false;

    // The old swapchain's images and semaphores go once nothing in flight uses them.
    parts_.device->wait_idle();
    gpu::Expected<std::shared_ptr<gpu::Swapchain>> swapchain = parts_.swapchain->recreate(extent);
    if (!swapchain) fatal("Failed to recreate swapchain: " + gpu::result_name(swapchain.error()));

    log_info(log_target::renderer, "Resolution is now: [{}, {}]", size.width, size.height);
    const TileCount tiles = window_size_in_tiles(size.width, size.height);
    std::cout << tiles.width << ", " << tiles.height << '\n';

    parts_.swapchain = std::move(*swapchain);
    // Framebuffers refer to the images of one swapchain, so they cannot be carried over to the new
    // one.
    parts_.framebuffers = create_framebuffers(parts_.swapchain->images(), parts_.render_pass);
    // The mask matches the window pixel for pixel, so it is replaced as well, with the capture
    // usage asked for again.
    parts_.mask = create_mask_target(*parts_.memory_allocator, size.width, size.height, parts_.render_pass,
                               capture_usage(parts_.options));

    // The resizing layers: the background's viewport, the tile layer (with the tile count and
    // a new view of the mask image), the lighting, the wall layer (tile count), the player's
    // viewport and the material layer.
    const float width = static_cast<float>(size.width);
    const float height = static_cast<float>(size.height);
    parts_.layers.background->set_viewport_size(width, height);
    // The view must come from the new mask; with the old one the layer would go on sampling an
    // image that is no longer drawn to.
    parts_.layers.tile->resize(tiles.width, tiles.height, width, height, *parts_.descriptor_set_allocator,
                         gpu::ImageView::create(parts_.mask.image));
    parts_.layers.lighting->resize(width, height, *parts_.descriptor_set_allocator,
                                   *parts_.command_buffer_allocator, *parts_.memory_allocator);
    parts_.layers.wall->resize(tiles.width, tiles.height, width, height);
    parts_.layers.player->set_viewport_size(width, height);
    parts_.layers.material->resize(width, height, *parts_.descriptor_set_allocator,
                             *parts_.command_buffer_allocator, *parts_.memory_allocator);
    if (window_resized_) {
        window_resized_ = false;
        // Recording comes after the layers have been resized, so the commands are built from the
        // new sizes and views.
        parts_.command_buffers =
            record_command_buffers(parts_.framebuffers, parts_.draw_timers, *parts_.command_buffer_allocator,
                                   *parts_.memory_allocator, *parts_.queue, parts_.layers, width, height);
        std::cout << "Resized to: " << tiles.width << ", " << tiles.height << '\n';
    } else {
        // Every entry is recorded anew before it is submitted; only the count must follow
        // the new swapchain.
        parts_.command_buffers.resize(parts_.framebuffers.size());
    }
    print_image_states(*parts_.swapchain);
    return true;
}

// Brings the layers up to date for one frame. They share a single visible area, so tiles, light,
// walls and materials line up on the same grid origin.
void VulkanRenderer::prepare_layers(const FrameWorld& world, float player_x, float player_y,
                                    double camera_x, double camera_y) {
    const VisibleArea area = compute_visible_area(camera_x, camera_y, VISIBLE_MARGIN_TILES);
    // Each stage hands the visible area (or the player's window position) to its layer; an
    // absent layer leaves its stage empty, as in `record_frame`.
    parts_.prep_timers.tile.begin();
    // The scan comes first because the background and the wall layer are both hidden behind the
    // tile layer's opaque cover, which has to match this frame's area.
    if (parts_.layers.tile) parts_.layers.tile->scan_pass(area, world.tiles);
    if (parts_.layers.tile && parts_.layers.background) {
        // The background is not given the area in a scan of its own, so it receives the offset
        // along with the cover; the wall layer already has the area from its scan.
        parts_.layers.background->hide_behind(parts_.layers.tile->opaque_cover(), area.offset);
    }
    parts_.prep_timers.tile.end();
    parts_.prep_timers.light.begin();
    if (parts_.layers.lighting) parts_.layers.lighting->update(area, world.tiles, world.walls, world.fullness);
    parts_.prep_timers.light.end();
    parts_.prep_timers.wall.begin();
    if (parts_.layers.wall) {
        // The walls are scanned before they are hidden, so that the cover is applied to the
        // current walls.
        parts_.layers.wall->scan_pass(area, world.walls);
        if (parts_.layers.tile) parts_.layers.wall->hide_behind(parts_.layers.tile->opaque_cover());
    }
    parts_.prep_timers.wall.end();
    parts_.prep_timers.player.begin();
    // The player's position is already in window coordinates and needs no visible area.
    if (parts_.layers.player) parts_.layers.player->set_screen_position(player_x, player_y);
    parts_.prep_timers.player.end();
    parts_.prep_timers.material.begin();
    if (parts_.layers.material) parts_.layers.material->update(area, world.materials.chunks);
    parts_.prep_timers.material.end();
}

// Renders the material layer into the mask image with a command buffer of its own and waits for
// it. Without a material layer the pass still runs, leaving the mask in its clear colour.
void VulkanRenderer::draw_mask_pass(WindowSize size) {
    gpu::CommandBufferBuilder builder(*parts_.command_buffer_allocator, parts_.queue->family_index(),
                                      gpu::CommandBufferUsage::OneTimeSubmit);
    builder.begin_render_pass(parts_.mask.framebuffer, MASK_PASS_CLEAR_COLOR);
    // The view's cells, mask cells in opaque blue, for the tile layer's masked blocks.
    parts_.draw_timers.material.begin();
    if (parts_.layers.material) {
        parts_.layers.material->draw(*parts_.memory_allocator, static_cast<float>(size.width),
                                     static_cast<float>(size.height), builder, true);
    }
    parts_.draw_timers.material.end();
    builder.end_render_pass();
    gpu::submit_and_wait(*parts_.queue, builder.build(), "Failed to execute the mask pass");
}

// Submits the frame, with the capture copy if one was requested, and presents it. The device waits
// for the acquired image before writing colour and signals a second semaphore, on which
// presentation waits.
std::optional<FrameFuture> VulkanRenderer::submit_frame(
    uint32_t image_index, std::shared_ptr<gpu::Semaphore> image_ready) {
    parts_.prep_timers.buffer_execution.begin();
    std::vector<std::shared_ptr<gpu::CommandBuffer>> command_buffers{parts_.command_buffers[image_index]};
    // The copy follows the frame's commands in the same submission, so it sees the finished
    // picture, and it precedes presentation, after which the image may no longer be accessed.
    if (capture_requested_) command_buffers.push_back(record_capture(image_index));

    // The semaphore is chosen by image index, so each swapchain image has its own and an
    // unfinished presentation of another image is not disturbed.
    const std::shared_ptr<gpu::Semaphore>& rendered = parts_.swapchain->rendered(image_index);
    gpu::Expected<FrameFuture> future = parts_.queue->submit(
        command_buffers, {{std::move(image_ready), VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT}},
        {rendered});
    VkResult result = future.error();
    if (future) {
        result = parts_.queue->present(*parts_.swapchain, image_index, *rendered);
        // The future shares ownership of the swapchain, so the images outlast the submission even
        // if a resize replaces the renderer's handle.
        future->hold(parts_.swapchain);
    }
    parts_.prep_timers.buffer_execution.end();

    if (result == VK_SUCCESS || result == VK_SUBOPTIMAL_KHR) {
        // The request is cleared only once the frame has been accepted, so a failed frame leaves
        // it standing for the next one.
        if (capture_requested_) capture_requested_ = false;
        return std::move(*future);
    }
    // The recorded copy belongs to a frame that did not succeed, so it is dropped; otherwise it
    // would be offered as a captured frame.
    pending_capture_.reset();
    if (result == VK_ERROR_OUT_OF_DATE_KHR) {
        recreate_swapchain_ = true;
        return std::nullopt;
    }
    std::cout << "Failed to flush future: " << gpu::result_name(result) << std::endl;
    return std::nullopt;
}

// Records a copy of the swapchain image into a buffer but does not run it; the pixels are there
// once the submission that includes these commands has finished. A pending capture that was not
// collected is replaced.
std::shared_ptr<gpu::CommandBuffer> VulkanRenderer::record_capture(uint32_t image_index) {
    const std::shared_ptr<gpu::Image>& image = parts_.swapchain->images()[image_index];
    gpu::CommandBufferBuilder builder(*parts_.command_buffer_allocator, parts_.queue->family_index(),
                                      gpu::CommandBufferUsage::OneTimeSubmit);
    // The extent is stored with the buffer because the window may be resized before the pixels are
    // read.
    pending_capture_ =
        PendingCapture{gpu::record_download(builder, *parts_.memory_allocator, image), image->extent()};
    return builder.build();
}

// The handles are shared, but the window size is a snapshot taken now; a context kept across a
// resize holds stale dimensions.
RenderContext VulkanRenderer::render_context() const {
    const WindowSize size = parts_.window->size();
    return {parts_.device,
            parts_.memory_allocator,
            parts_.command_buffer_allocator,
            parts_.descriptor_set_allocator,
            parts_.queue,
            parts_.render_pass,
            static_cast<float>(size.width),
            static_cast<float>(size.height)};
}

// Only sets a flag, which the next submission picks up. Without the option the swapchain images
// lack the transfer source usage, so the request is refused at once.
void VulkanRenderer::capture_next_frame() {
    if (!parts_.options.frame_capture) fatal("Frame capture needs RendererOptions::frame_capture");
    capture_requested_ = true;
}

// Hands out a captured frame once: it is removed on reading, and a further call gives nothing
// until another capture succeeds.
std::optional<gpu::HostImage> VulkanRenderer::take_captured_frame() {
    if (!pending_capture_) return std::nullopt;
    // Presenting does not wait for rendering, so the copy may still be running; the buffer must
    // not be read before the queue is idle.
    parts_.queue->wait_idle();
    gpu::HostImage image =
        gpu::read_download(*pending_capture_->buffer, parts_.render_pass->format(), pending_capture_->extent);
    pending_capture_.reset();
    return image;
}

// Copies the mask as the last mask pass left it. Unlike a frame capture this needs no request
// beforehand: it submits its own copy and blocks until the pixels are in the buffer.
gpu::HostImage VulkanRenderer::read_mask_image() {
    if (!parts_.options.frame_capture) fatal("Reading the mask needs RendererOptions::frame_capture");
    gpu::CommandBufferBuilder builder(*parts_.command_buffer_allocator, parts_.queue->family_index(),
                                      gpu::CommandBufferUsage::OneTimeSubmit);
    std::shared_ptr<gpu::Buffer> buffer =
        gpu::record_download(builder, *parts_.memory_allocator, parts_.mask.image);
    gpu::submit_and_wait(*parts_.queue, builder.build(), "Failed to read the mask image");
    return gpu::read_download(*buffer, parts_.render_pass->format(), parts_.mask.image->extent());
}

}  // namespace duskmire
