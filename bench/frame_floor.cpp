// The driver's floor: what each kind of work in a frame costs on this machine's Vulkan driver
// when done the cheapest way Vulkan allows, to set beside what the renderer's layers cost
// (bench/frame_cost). In a real window on the real swapchain, it times frames made of synthetic
// work shaped like ours:
//   - the frame itself: acquire, a render pass that clears the image, submit, present, and the
//     wait for the frame's fence (as the game's loop does with one frame in flight);
//   - waits before it: empty submissions each waited for (a new fence each, as gpu::Queue
//     makes them, or one fence reused through the raw calls), copies of a texture of a quarter
//     of the window's side from a staging buffer (the material and light uploads), and an
//     offscreen full-window pass (the mask pass), each submitted and waited for;
//   - the offscreen pass with a material-like draw: the material layer's fragment work and
//     blending over a quad placed as the material layer places it, its texels all opaque, all
//     translucent, half fully transparent or all fully transparent, drawn as one rectangle, as
//     bands of 4 to 256 rows (on the rasteriser's 64-pixel tile rows or off them), or as bands
//     each cut by a scissor from one triangle (no diagonal edge): the cost of the covered pixels
//     against that of the geometry's edges; and the same draw in the main pass, with the main
//     pass's fragment stage (mask cells hidden) and colour-only blending;
//   - in the main pass: k full-window rectangles (k = 1 to 4) with a constant colour, with it
//     blended, with one texel fetch, with one linearly filtered fetch multiplied in (the light),
//     and with a fetch whose transparent half is discarded and the rest blended (material,
//     sprites); then n small draws binding nothing, or a pipeline, or a pipeline and a
//     descriptor set before each;
//   - one frame of our shape: two uploads, the mask pass with one discarding rectangle, and a
//     backdrop, material and light rectangle plus 30 small draws in the main pass.
// Command buffers are recorded once and submitted every frame (the renderer records its main
// pass anew each frame; frame_cost's "record" column shows what that costs).
//
// The items are measured in rounds, each round running every item in turn, so that the
// machine's drift falls on all of them alike. One row per item: the median frame over all
// rounds, the range of the rounds' medians, and the step over the clear-only frame (the median
// over rounds of the item's median minus the clear-only median of the same round, and the
// range of those). It prints; it asserts nothing. Run it in the window size to report, e.g.
//   scripts/run_headless.sh --size 800x600 -- build/bench/frame_floor
//   scripts/run_headless.sh --size 1920x1080 --window-manager openbox -- build/bench/frame_floor
// (without a window manager a full-screen window keeps its first size on Xvfb).
// Usage: frame_floor [--rounds R] [--frames F] [--item N[,M...]] [--callgrind]: default 5
// rounds of 60 frames per item, after 10 not counted; --item: the clear-only frame and the
// items with these row numbers alone, e.g. for a profiler; --callgrind: for a run under
// callgrind, one round after 5 frames not counted, callgrind's counters zeroed before each
// item's counted frames and dumped after each of them, labelled with the item and the frame
// (bench/callgrind_rows.sh FOLDER --median prints each item's median frame), e.g. (one line)
//   LP_NUM_THREADS=1 scripts/run_headless.sh --size 800x600 -- valgrind --tool=callgrind
//       build/bench/frame_floor --callgrind --frames 4

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <valgrind/callgrind.h>

#include "bench/floor_spirv.h"
#include "bench_stats.h"
#include "platform/fatal.h"
#include "renderer_vulkan/device_set_up.h"
#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/framebuffer.h"
#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/instance.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/pipeline.h"
#include "renderer_vulkan/gpu/queue.h"
#include "renderer_vulkan/gpu/render_pass.h"
#include "renderer_vulkan/gpu/result.h"
#include "renderer_vulkan/gpu/sampler.h"
#include "renderer_vulkan/gpu/shader_module.h"
#include "renderer_vulkan/gpu/surface.h"
#include "renderer_vulkan/gpu/swapchain.h"
#include "renderer_vulkan/gpu/sync.h"
#include "renderer_vulkan/physical_device_choice.h"
#include "renderer_vulkan/sdl_context.h"
#include "renderer_vulkan/window.h"

namespace duskmire {
namespace {

using bench::Clock;
using bench::median;
using bench::ms_since;

constexpr VkClearColorValue kClear{{0.1f, 0.1f, 0.1f, 1.0f}};
constexpr int kWarmUpFrames = 10;
constexpr int kCallgrindWarmUpFrames = 5;
constexpr float kSmallDrawPixels = 16.0f;

// The window, the device and the swapchain, made as the renderer makes them (FIFO, the
// surface's image count and format), with a render pass and a framebuffer per image.
struct Gpu {
    std::shared_ptr<SdlContext> sdl;
    std::shared_ptr<EventPump> events;
    std::shared_ptr<VideoSubsystem> video;
    std::shared_ptr<VulkanLibrary> library;
    std::shared_ptr<Window> window;
    std::shared_ptr<gpu::Instance> instance;
    std::shared_ptr<gpu::Surface> surface;
    std::shared_ptr<gpu::Device> device;
    std::shared_ptr<gpu::Queue> queue;
    std::shared_ptr<gpu::MemoryAllocator> memory;
    std::shared_ptr<gpu::CommandBufferAllocator> commands;
    std::shared_ptr<gpu::DescriptorSetAllocator> sets;
    std::shared_ptr<gpu::Swapchain> swapchain;
    std::shared_ptr<gpu::RenderPass> render_pass;
    std::vector<std::shared_ptr<gpu::Framebuffer>> framebuffers;
    VkExtent2D extent{};
};

Gpu make_gpu() {
    Gpu g;
    g.sdl = SdlContext::init();
    g.events = std::make_shared<EventPump>(g.sdl);
    g.video = std::make_shared<VideoSubsystem>(g.sdl);
    g.library = std::make_shared<VulkanLibrary>(g.video);
    g.window = create_game_window(g.video, "frame_floor");
    gpu::load_vulkan(
        reinterpret_cast<PFN_vkGetInstanceProcAddr>(g.library->get_instance_proc_addr()));

    gpu::InstanceDesc instance_desc;
    instance_desc.application_name = "frame_floor";
    instance_desc.extensions = g.window->vulkan_instance_extensions();
    instance_desc.library = g.library;
    g.instance = gpu::Instance::create(instance_desc);
    g.surface = std::make_shared<gpu::Surface>(
        g.instance, g.window->create_vulkan_surface(g.instance->handle()));
    const auto [physical_device, family] = choose_physical_device(*g.instance, *g.surface);

    g.device = create_device(g.instance, physical_device, family);
    g.queue = std::make_shared<gpu::Queue>(g.device, family);
    g.memory = std::make_shared<gpu::MemoryAllocator>(g.device);
    g.commands = std::make_shared<gpu::CommandBufferAllocator>(g.device);
    g.sets = std::make_shared<gpu::DescriptorSetAllocator>(g.device);

    gpu::Expected<VkSurfaceCapabilitiesKHR> capabilities = g.surface->capabilities(physical_device);
    gpu::check(capabilities.error(), "Could not get surface capabilities");
    gpu::Expected<std::vector<VkSurfaceFormatKHR>> formats = g.surface->formats(physical_device);
    if (!formats) fatal("Could not get surface formats");
    g.swapchain = create_swapchain(g.device, g.surface, *capabilities, *formats);
    g.extent = g.swapchain->desc().extent;

    g.render_pass = gpu::RenderPass::single_color(g.device, g.swapchain->desc().format);
    for (const std::shared_ptr<gpu::Image>& image : g.swapchain->images()) {
        g.framebuffers.push_back(
            gpu::Framebuffer::create(g.render_pass, gpu::ImageView::create(image)));
    }
    return g;
}

// How a rectangle's fragments are shaded and blended.
enum class Shading { Constant, ConstantBlended, Texel, LightTexel, DiscardHalf };

constexpr const char* kShadingNames[] = {"constant colour", "constant colour, blended",
                                         "one texel fetch", "linear fetch, multiplied (light)",
                                         "fetch, half discarded, blended"};

// What each small draw binds anew before it draws: nothing (one texturing pipeline and set for
// all), the other of two alike pipelines, or the other of two alike pipelines and sets.
enum class Binds { None, Pipeline, PipelineAndSet };

// The texels of a material-like texture (sRGB, one texel per 4 x 4 pixels, as the material
// layer's): all opaque, all translucent (alpha 200, as water), a checkerboard of opaque and
// fully transparent ones, or all fully transparent; or all opaque in a UNORM texture of the same
// bytes (no sRGB decoding in the fetch).
enum class Texels { Opaque, Translucent, Checker, Transparent, OpaqueUnorm };
constexpr int kTexelKinds = 5;

// A material-like draw in the offscreen pass: the material layer's fragment stage and blending
// over the window and beyond (as the material quad overhangs it), from a vertex buffer of
// rectangles in bands of `band_px` rows whose edges lie `shift_px` below the tile rows (0: one
// rectangle).
struct MaterialDraw {
    Texels texels = Texels::Opaque;
    int band_px = 0;
    int shift_px = 0;
    // Each band drawn as one triangle over the whole quad, cut to the band by a scissor: no
    // diagonal edge through the band, one draw per band.
    bool scissored = false;
    // In the main pass instead, with the main pass's fragment stage and colour-only blending.
    bool main_pass = false;
};

// One item: the work added to the clear-only frame.
struct Item {
    std::string name;
    int empty_waits = 0;
    bool reused_fence = false;  // the empty waits through one fence and the raw calls
    int uploads = 0;
    bool mask_pass = false;
    bool mask_pass_draws = false;  // a discarding full-window rectangle in the offscreen pass
    std::optional<MaterialDraw> material;  // instead, a material-like draw in the offscreen pass
    std::vector<std::pair<Shading, int>> rectangles;  // in the main pass: shading, count
    int small_draws = 0;
    Binds small_draw_binds = Binds::None;
};

std::vector<Item> floor_items() {
    std::vector<Item> items;
    const auto add = [&items](std::string name) -> Item& {
        items.emplace_back().name = std::move(name);
        return items.back();
    };
    add("clear + present");
    add("+ 1 empty submission waited").empty_waits = 1;
    add("+ 3 empty submissions waited").empty_waits = 3;
    Item& reused = add("+ 3 empty submissions waited, one fence reused");
    reused.empty_waits = 3;
    reused.reused_fence = true;
    add("+ 1 upload (W/4 x H/4) waited").uploads = 1;
    add("+ 2 uploads waited").uploads = 2;
    add("+ offscreen pass (clear) waited").mask_pass = true;
    Item& mask = add("+ offscreen pass with 1 discarding rect waited");
    mask.mask_pass = true;
    mask.mask_pass_draws = true;
    constexpr const char* kTexelNames[] = {"opaque", "translucent", "checker", "transparent",
                                           "opaque UNORM"};
    const auto add_material = [&](MaterialDraw draw, const std::string& geometry) {
        Item& item = add((draw.main_pass ? "+ main pass, material-like, "
                                         : "+ offscreen pass, material-like, ") +
                         std::string(kTexelNames[static_cast<int>(draw.texels)]) + ", " +
                         geometry + (draw.main_pass ? "" : " waited"));
        item.mask_pass = !draw.main_pass;
        item.material = draw;
    };
    for (int texels = 0; texels < kTexelKinds; ++texels)
        add_material({static_cast<Texels>(texels), 0, 0}, "1 rect");
    add_material({Texels::Opaque, 64, 12}, "64-px bands 12 px off the tiles");
    add_material({Texels::Opaque, 64, 0}, "64-px bands on the tiles");
    add_material({Texels::Opaque, 4, 0}, "4-px rows");
    add_material({Texels::Opaque, 16, 0}, "16-px bands on the tiles");
    add_material({Texels::Opaque, 256, 12}, "256-px bands 12 px off the tiles");
    add_material({Texels::Opaque, 64, 12, true}, "64-px bands 12 px off the tiles, scissored");
    add_material({Texels::Opaque, 16, 0, true}, "16-px bands on the tiles, scissored");
    add_material({Texels::Opaque, 0, 0, true}, "1 rect, scissored");
    add_material({Texels::Opaque, 0, 0, false, true}, "1 rect");
    add_material({Texels::Opaque, 64, 12, false, true}, "64-px bands 12 px off the tiles");
    for (int shading = 0; shading < 5; ++shading) {
        for (int k = 1; k <= 4; ++k) {
            add("+ " + std::to_string(k) + " full-window rect" + (k > 1 ? "s: " : ": ") +
                kShadingNames[shading])
                .rectangles = {{static_cast<Shading>(shading), k}};
        }
    }
    constexpr const char* kBindNames[] = {"no binds", "another pipeline each (same set)",
                                          "another pipeline and set each"};
    for (int binds = 0; binds < 3; ++binds) {
        for (const int n : {10, 25, 50}) {
            Item& draws = add("+ " + std::to_string(n) + " small draws, " + kBindNames[binds]);
            draws.small_draws = n;
            draws.small_draw_binds = static_cast<Binds>(binds);
        }
    }
    Item& ours =
        add("our frame's shape (2 uploads, mask pass + rect; backdrop, material, light rects; "
            "30 small draws)");
    ours.uploads = 2;
    ours.mask_pass = true;
    ours.mask_pass_draws = true;
    ours.rectangles = {{Shading::Texel, 1}, {Shading::DiscardHalf, 1}, {Shading::LightTexel, 1}};
    ours.small_draws = 30;
    return items;
}

// The pipelines, the texture and the offscreen target every item draws with.
class FloorWork {
public:
    explicit FloorWork(const Gpu& g)
        : g_(g),
          texture_extent_{std::max(1u, g.extent.width / 4), std::max(1u, g.extent.height / 4)},
          staging_(gpu::Buffer::create(
              *g.memory, VkDeviceSize{texture_extent_.width} * texture_extent_.height * 4,
              VK_BUFFER_USAGE_TRANSFER_SRC_BIT, gpu::MemoryUsage::Upload)),
          texture_(gpu::Image::create(
              *g.memory, {VK_FORMAT_R8G8B8A8_UNORM, texture_extent_,
                          VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT})),
          offscreen_(gpu::Image::create(
              *g.memory, {g.render_pass->format(), g.extent,
                          VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT})),
          offscreen_framebuffer_(
              gpu::Framebuffer::create(g.render_pass, gpu::ImageView::create(offscreen_))),
          vertex_(gpu::ShaderModule::create(g.device, shaders::floor_rect_vert)) {
        // Texels in a checkerboard of opaque and fully transparent ones: half the pixels of a
        // discarding rectangle are discarded.
        const std::span<uint32_t> texels = staging_->elements<uint32_t>();
        for (uint32_t y = 0; y < texture_extent_.height; ++y) {
            for (uint32_t x = 0; x < texture_extent_.width; ++x) {
                texels[y * texture_extent_.width + x] =
                    ((x + y) % 2 == 0) ? 0xff8040c0u : 0x00000000u;
            }
        }
        const auto constant = gpu::ShaderModule::create(g.device, shaders::floor_constant_frag);
        const auto texel = gpu::ShaderModule::create(g.device, shaders::floor_texel_frag);
        const auto discard = gpu::ShaderModule::create(g.device, shaders::floor_discard_frag);
        pipelines_[0] = pipeline(constant, gpu::no_blending(), false);
        pipelines_[1] = pipeline(constant, gpu::alpha_blending(), false);
        pipelines_[2] = pipeline(texel, gpu::no_blending(), true);
        pipelines_[3] = pipeline(texel, gpu::multiply_blending(), true);
        pipelines_[4] = pipeline(discard, gpu::alpha_blending(), true);
        // Two pipelines alike, so that the small draws bind a different one each time.
        second_texel_ = pipeline(texel, gpu::no_blending(), true);
        const auto nearest =
            gpu::Sampler::create(g.device, {VK_FILTER_NEAREST, VK_SAMPLER_MIPMAP_MODE_NEAREST,
                                            VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE});
        const auto linear =
            gpu::Sampler::create(g.device, {VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_NEAREST,
                                            VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE});
        const auto set = [&](const std::shared_ptr<gpu::Sampler>& sampler) {
            return gpu::DescriptorSet::create(*g.sets, pipelines_[2]->layout()->set_layouts()[0],
                                              {gpu::DescriptorWrite::image_view_sampler(
                                                  0, gpu::ImageView::create(texture_), sampler)});
        };
        nearest_set_ = set(nearest);
        second_nearest_set_ = set(nearest);
        linear_set_ = set(linear);

        gpu::GraphicsPipelineDesc material_desc;
        material_desc.stages = {
            {VK_SHADER_STAGE_VERTEX_BIT,
             gpu::ShaderModule::create(g.device, shaders::floor_vertices_vert)},
            {VK_SHADER_STAGE_FRAGMENT_BIT,
             gpu::ShaderModule::create(g.device, shaders::floor_material_frag)}};
        material_desc.vertex_bindings = {{0, 8, VK_VERTEX_INPUT_RATE_VERTEX}};
        material_desc.vertex_attributes = {{0, 0, VK_FORMAT_R32G32_SFLOAT, 0}};
        material_desc.blend = gpu::alpha_blending();
        material_desc.descriptor_sets = {{gpu::DescriptorBinding{}}};
        material_desc.render_pass = g.render_pass;
        material_pipeline_ = gpu::GraphicsPipeline::create(g.device, material_desc);
        material_desc.dynamic_scissor = true;
        scissored_pipeline_ = gpu::GraphicsPipeline::create(g.device, material_desc);
        material_desc.dynamic_scissor = false;
        material_desc.stages[1].module =
            gpu::ShaderModule::create(g.device, shaders::floor_material_main_frag);
        material_desc.blend = gpu::colour_blending();
        main_material_pipeline_ = gpu::GraphicsPipeline::create(g.device, material_desc);
        // The material quad's size for this window, one texel per 4 x 4 pixels.
        material_extent_ = {(g.extent.width + 96) / 4, (g.extent.height + 96) / 4};
        gpu::CommandBufferBuilder uploads(*g.commands, g.queue->family_index(),
                                          gpu::CommandBufferUsage::OneTimeSubmit);
        std::vector<std::shared_ptr<gpu::Buffer>> stagings;  // until the uploads are done
        for (int kind = 0; kind < kTexelKinds; ++kind) {
            auto staging = gpu::Buffer::create(
                *g.memory, VkDeviceSize{material_extent_.width} * material_extent_.height * 4,
                VK_BUFFER_USAGE_TRANSFER_SRC_BIT, gpu::MemoryUsage::Upload);
            const std::span<uint32_t> cells = staging->elements<uint32_t>();
            for (uint32_t y = 0; y < material_extent_.height; ++y) {
                for (uint32_t x = 0; x < material_extent_.width; ++x) {
                    constexpr uint32_t kSand = 0xff5ea8d8u;
                    constexpr uint32_t kWater = 0xc8c06020u;
                    const Texels texels = static_cast<Texels>(kind);
                    cells[y * material_extent_.width + x] =
                        texels == Texels::Opaque || texels == Texels::OpaqueUnorm ? kSand
                        : texels == Texels::Translucent ? kWater
                        : texels == Texels::Checker     ? ((x + y) % 2 == 0 ? kSand : 0u)
                                                        : 0u;
                }
            }
            auto image = gpu::Image::create(
                *g.memory, {static_cast<Texels>(kind) == Texels::OpaqueUnorm
                                ? VK_FORMAT_R8G8B8A8_UNORM
                                : VK_FORMAT_R8G8B8A8_SRGB,
                            material_extent_,
                            VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT});
            uploads.copy_buffer_to_image(staging, image);
            stagings.push_back(std::move(staging));
            material_sets_.push_back(gpu::DescriptorSet::create(
                *g.sets, material_pipeline_->layout()->set_layouts()[0],
                {gpu::DescriptorWrite::image_view_sampler(0, gpu::ImageView::create(image),
                                                          nearest)}));
        }
        gpu::submit_and_wait(*g.queue, uploads.build(), "Failed to upload the textures");

        upload_ = record_upload();
        gpu::submit_and_wait(*g.queue, upload_, "Failed to upload the texture");
    }

    // The main pass over each swapchain image for `item`.
    std::vector<std::shared_ptr<gpu::CommandBuffer>> main_passes(const Item& item) const {
        std::vector<std::shared_ptr<gpu::CommandBuffer>> passes;
        for (const auto& framebuffer : g_.framebuffers) {
            gpu::CommandBufferBuilder builder(*g_.commands, g_.queue->family_index(),
                                              gpu::CommandBufferUsage::MultipleSubmit);
            builder.begin_render_pass(framebuffer, kClear);
            builder.set_viewport(0, viewport());
            for (const auto& [shading, count] : item.rectangles) {
                for (int i = 0; i < count; ++i)
                    draw_rect(builder, shading, {-1.0f, -1.0f, 1.0f, 1.0f});
            }
            if (item.material && item.material->main_pass) draw_material(builder, *item.material);
            for (int i = 0; i < item.small_draws; ++i)
                draw_small(builder, i, item.small_draw_binds);
            builder.end_render_pass();
            passes.push_back(builder.build());
        }
        return passes;
    }

    // The offscreen pass: cleared, with or without one discarding full-window rectangle.
    std::shared_ptr<gpu::CommandBuffer> mask_pass(bool draws) const {
        gpu::CommandBufferBuilder builder(*g_.commands, g_.queue->family_index(),
                                          gpu::CommandBufferUsage::MultipleSubmit);
        builder.begin_render_pass(offscreen_framebuffer_, {{0.0f, 0.0f, 0.0f, 0.0f}});
        builder.set_viewport(0, viewport());
        if (draws) draw_rect(builder, Shading::DiscardHalf, {-1.0f, -1.0f, 1.0f, 1.0f});
        builder.end_render_pass();
        return builder.build();
    }

    // The offscreen pass with `draw`.
    std::shared_ptr<gpu::CommandBuffer> material_pass(const MaterialDraw& draw) const {
        gpu::CommandBufferBuilder builder(*g_.commands, g_.queue->family_index(),
                                          gpu::CommandBufferUsage::MultipleSubmit);
        builder.begin_render_pass(offscreen_framebuffer_, {{0.0f, 0.0f, 0.0f, 0.0f}});
        builder.set_viewport(0, viewport());
        draw_material(builder, draw);
        builder.end_render_pass();
        return builder.build();
    }

    const std::shared_ptr<gpu::CommandBuffer>& upload() const { return upload_; }

private:
    struct Rect {
        float left, top, right, bottom;
    };

    // The material quad's rectangles of `draw` in one draw, or its scissored bands.
    void draw_material(gpu::CommandBufferBuilder& builder, const MaterialDraw& draw) const {
        // The quad as the material layer places it: 71 pixels left of the window and 52 above
        // it (the start area's offset), 4 x `material_extent_` pixels.
        const float width = static_cast<float>(g_.extent.width);
        const float height = static_cast<float>(g_.extent.height);
        const float left = -71.0f, top = -52.0f;
        const float right = left + 4.0f * static_cast<float>(material_extent_.width);
        const float bottom = top + 4.0f * static_cast<float>(material_extent_.height);
        std::vector<float> corners;
        std::vector<VkRect2D> scissors;
        const auto rectangle = [&](float y0, float y1) {
            const float u0 = left / width, u1 = right / width;
            const float v0 = y0 / height, v1 = y1 / height;
            if (!draw.scissored) {
                corners.insert(corners.end(), {u0, v0, u1, v0, u0, v1, u0, v1, u1, v0, u1, v1});
                return;
            }
            const float top_px = std::max(0.0f, y0), bottom_px = std::min(height, y1);
            if (bottom_px <= top_px) return;
            scissors.push_back({{0, static_cast<int32_t>(top_px)},
                                {g_.extent.width, static_cast<uint32_t>(bottom_px - top_px)}});
        };
        if (draw.band_px == 0) {
            rectangle(top, bottom);
        } else {
            // Band edges at shift + k * band_px, the first band from the quad's top.
            float y = top;
            float edge = static_cast<float>(draw.shift_px);
            while (edge > top) edge -= static_cast<float>(draw.band_px);
            while (y < bottom) {
                edge += static_cast<float>(draw.band_px);
                const float end = std::min(edge, bottom);
                rectangle(y, end);
                y = end;
            }
        }
        builder.bind_pipeline(draw.main_pass   ? main_material_pipeline_
                              : draw.scissored ? scissored_pipeline_
                                               : material_pipeline_);
        builder.bind_descriptor_set(0, material_sets_[static_cast<int>(draw.texels)]);
        if (draw.scissored) {
            // One triangle holding the whole quad.
            const float u0 = left / width, v0 = top / height;
            const float u1 = (2.0f * right - left) / width, v1 = (2.0f * bottom - top) / height;
            corners = {u0, v0, u1, v0, u0, v1};
        }
        builder.bind_vertex_buffer(
            0, gpu::Buffer::from_data<float>(*g_.memory, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                                             std::span<const float>(corners)));
        if (!draw.scissored) builder.draw(static_cast<uint32_t>(corners.size() / 2));
        for (const VkRect2D& scissor : scissors) {
            builder.set_scissor(0, scissor);
            builder.draw(3);
        }
    }

    std::shared_ptr<gpu::GraphicsPipeline> pipeline(
        const std::shared_ptr<gpu::ShaderModule>& fragment,
        VkPipelineColorBlendAttachmentState blend, bool sampled) const {
        gpu::GraphicsPipelineDesc desc;
        desc.stages = {{VK_SHADER_STAGE_VERTEX_BIT, vertex_},
                       {VK_SHADER_STAGE_FRAGMENT_BIT, fragment}};
        desc.blend = blend;
        if (sampled) desc.descriptor_sets = {{gpu::DescriptorBinding{}}};
        desc.push_constant_ranges = {{VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(Rect)}};
        desc.render_pass = g_.render_pass;
        return gpu::GraphicsPipeline::create(g_.device, desc);
    }

    VkViewport viewport() const {
        return {
            0.0f, 0.0f, static_cast<float>(g_.extent.width), static_cast<float>(g_.extent.height),
            0.0f, 1.0f};
    }

    void draw_rect(gpu::CommandBufferBuilder& builder, Shading shading, Rect rect) const {
        const auto& chosen = pipelines_[static_cast<int>(shading)];
        builder.bind_pipeline(chosen);
        if (shading == Shading::LightTexel) {
            builder.bind_descriptor_set(0, linear_set_);
        } else if (shading != Shading::Constant && shading != Shading::ConstantBlended) {
            builder.bind_descriptor_set(0, nearest_set_);
        }
        builder.push_constants(0, rect);
        builder.draw(6);
    }

    // Draw `i`: a 16-pixel square on a grid over the window. Binds that change nothing are
    // left out by the recorder, so the binds alternate between two alike pipelines and sets.
    void draw_small(gpu::CommandBufferBuilder& builder, int i, Binds binds) const {
        const float step_x = 2.0f * kSmallDrawPixels / static_cast<float>(g_.extent.width);
        const float step_y = 2.0f * kSmallDrawPixels / static_cast<float>(g_.extent.height);
        const int columns = std::max(1, static_cast<int>(g_.extent.width / (2 * kSmallDrawPixels)));
        const float left = -1.0f + 2.0f * step_x * static_cast<float>(i % columns);
        const float top = -1.0f + 2.0f * step_y * static_cast<float>(i / columns);
        const bool other = i % 2 == 1 && binds != Binds::None;
        builder.bind_pipeline(other ? second_texel_ : pipelines_[2]);
        builder.bind_descriptor_set(
            0, other && binds == Binds::PipelineAndSet ? second_nearest_set_ : nearest_set_);
        builder.push_constants(0, Rect{left, top, left + step_x, top + step_y});
        builder.draw(6);
    }

    std::shared_ptr<gpu::CommandBuffer> record_upload() const {
        gpu::CommandBufferBuilder builder(*g_.commands, g_.queue->family_index(),
                                          gpu::CommandBufferUsage::MultipleSubmit);
        builder.copy_buffer_to_image(staging_, texture_);
        return builder.build();
    }

    const Gpu& g_;
    VkExtent2D texture_extent_;
    std::shared_ptr<gpu::Buffer> staging_;
    std::shared_ptr<gpu::Image> texture_;
    std::shared_ptr<gpu::Image> offscreen_;
    std::shared_ptr<gpu::Framebuffer> offscreen_framebuffer_;
    std::shared_ptr<gpu::ShaderModule> vertex_;
    std::shared_ptr<gpu::GraphicsPipeline> pipelines_[5];
    std::shared_ptr<gpu::GraphicsPipeline> second_texel_;
    std::shared_ptr<gpu::DescriptorSet> nearest_set_, second_nearest_set_, linear_set_;
    std::shared_ptr<gpu::CommandBuffer> upload_;
    std::shared_ptr<gpu::GraphicsPipeline> material_pipeline_;
    std::shared_ptr<gpu::GraphicsPipeline> scissored_pipeline_;
    std::shared_ptr<gpu::GraphicsPipeline> main_material_pipeline_;
    VkExtent2D material_extent_{};
    std::vector<std::shared_ptr<gpu::DescriptorSet>> material_sets_;
};

// An item's command buffers, recorded once.
struct RecordedItem {
    std::vector<std::shared_ptr<gpu::CommandBuffer>> main_passes;
    std::shared_ptr<gpu::CommandBuffer> mask_pass;
};

// Empty submissions signalling one fence, reset after each wait: the least a wait can cost.
class ReusedFence {
public:
    explicit ReusedFence(std::shared_ptr<gpu::Device> device) : fence_(std::move(device)) {}

    void submit_and_wait(const gpu::Queue& queue) const {
        VkSubmitInfo info{};
        info.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        const VkFence fence = fence_.handle();
        gpu::check(vkQueueSubmit(queue.handle(), 1, &info, fence), "Failed to submit");
        gpu::check(fence_.wait(), "Failed to wait");
        gpu::check(vkResetFences(queue.device()->handle(), 1, &fence), "Failed to reset a fence");
    }

private:
    gpu::Fence fence_;
};

// One frame of `item`: its milliseconds from the acquire to the frame's fence.
double frame(Gpu& g, const Item& item, const RecordedItem& recorded, const FloorWork& work,
             const ReusedFence& reused) {
    const Clock::time_point start = Clock::now();
    while (g.events->poll_event()) {
    }
    gpu::Expected<gpu::Swapchain::Acquired> acquired = g.swapchain->acquire_next_image();
    gpu::check(acquired.error(), "Failed to acquire next image");
    for (int i = 0; i < item.empty_waits; ++i) {
        if (item.reused_fence) {
            reused.submit_and_wait(*g.queue);
        } else {
            gpu::Expected<gpu::FenceFuture> future = g.queue->submit({});
            gpu::check(future.error(), "Failed to submit");
            gpu::check(future->wait(), "Failed to wait");
        }
    }
    for (int i = 0; i < item.uploads; ++i)
        gpu::submit_and_wait(*g.queue, work.upload(), "Failed to upload");
    if (recorded.mask_pass)
        gpu::submit_and_wait(*g.queue, recorded.mask_pass, "Failed to draw offscreen");
    const uint32_t index = acquired->image_index;
    const std::shared_ptr<gpu::Semaphore>& rendered = g.swapchain->rendered(index);
    gpu::Expected<gpu::FenceFuture> future = g.queue->submit(
        {recorded.main_passes[index]},
        {{std::move(acquired->ready), VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT}}, {rendered});
    gpu::check(future.error(), "Failed to submit the frame");
    const VkResult presented = g.queue->present(*g.swapchain, index, *rendered);
    if (presented != VK_SUCCESS && presented != VK_SUBOPTIMAL_KHR)
        gpu::check(presented, "Failed to present");
    gpu::check(future->wait(), "Failed to wait for the frame");
    return ms_since(start);
}

}  // namespace
}  // namespace duskmire

int main(int argc, char** argv) {
    using namespace duskmire;
    int rounds = 5;
    int frames = 60;
    std::vector<size_t> only;  // none: every item
    bool callgrind = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--callgrind") == 0) callgrind = true;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--callgrind") == 0) ++i;
        if (i + 1 >= argc) break;
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--frames") == 0) {
            frames = std::max(callgrind ? 1 : 10, std::atoi(argv[i + 1]));
        }
        if (std::strcmp(argv[i], "--item") == 0) {
            for (const char* at = argv[i + 1]; *at != '\0';) {
                char* end = nullptr;
                only.push_back(std::strtoul(at, &end, 10));
                if (end == at) break;
                at = *end == ',' ? end + 1 : end;
            }
        }
    }
    Gpu g = make_gpu();
    const WindowSize window = g.window->size();
    if (window.width != g.extent.width || window.height != g.extent.height) {
        // A full-screen window under no window manager keeps the size it was made with.
        std::fprintf(stderr,
                     "the window reports %ux%u but its surface is %ux%u, which is measured; run "
                     "it under a window manager (run_headless.sh --window-manager openbox)\n",
                     window.width, window.height, g.extent.width, g.extent.height);
    }
    const FloorWork work(g);
    const ReusedFence reused(g.device);
    std::vector<size_t> numbers;  // each measured item's row number
    std::vector<Item> items = floor_items();
    for (size_t i = 0; i < items.size(); ++i) numbers.push_back(i);
    if (!only.empty()) {
        std::vector<Item> chosen{items[0]};
        numbers = {0};
        for (const size_t number : only) {
            if (number == 0 || number >= items.size()) continue;
            chosen.push_back(items[number]);
            numbers.push_back(number);
        }
        items = std::move(chosen);
    }
    std::vector<RecordedItem> recorded;
    for (const Item& item : items) {
        recorded.push_back({work.main_passes(item),
                            !item.mask_pass  ? nullptr
                            : item.material ? work.material_pass(*item.material)
                                            : work.mask_pass(item.mask_pass_draws)});
    }

    // samples[item]: every counted frame; round_medians[item][round].
    std::vector<std::vector<double>> samples(items.size());
    std::vector<std::vector<double>> round_medians(items.size());
    std::vector<double> round;
    if (callgrind) rounds = 1;
    const int warm_up = callgrind ? kCallgrindWarmUpFrames : kWarmUpFrames;
    for (int r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < items.size(); ++i) {
            round.clear();
            for (int f = -warm_up; f < frames; ++f) {
                if (f == 0 && callgrind) CALLGRIND_ZERO_STATS;
                const double ms = frame(g, items[i], recorded[i], work, reused);
                if (f >= 0) round.push_back(ms);
                if (f >= 0 && callgrind) {
                    const std::string label = std::to_string(numbers[i]) + " " + items[i].name +
                                              ", frame " + std::to_string(f);
                    CALLGRIND_DUMP_STATS_AT(label.c_str());
                }
            }
            samples[i].insert(samples[i].end(), round.begin(), round.end());
            round_medians[i].push_back(median(round));
        }
    }
    g.device->wait_idle();

    const char* lp_threads = std::getenv("LP_NUM_THREADS");
    std::printf(
        "Driver floor at %ux%u: %d rounds of %d frames per item, LP_NUM_THREADS=%s (ms a frame: "
        "median of all frames, range of the round medians; step over clear + present: median "
        "and range over rounds)\n",
        g.extent.width, g.extent.height, rounds, frames,
        lp_threads == nullptr ? "default" : lp_threads);
    std::printf(
        "| # | work | frame median | round range | step | step range "
        "|\n|---|---|---|---|---|---|\n");
    for (size_t i = 0; i < items.size(); ++i) {
        std::vector<double> steps;
        for (int r = 0; r < rounds; ++r) steps.push_back(round_medians[i][r] - round_medians[0][r]);
        const auto [low, high] =
            std::minmax_element(round_medians[i].begin(), round_medians[i].end());
        const auto [step_low, step_high] = std::minmax_element(steps.begin(), steps.end());
        std::printf("| %zu | %s | %.2f | %.2f-%.2f | %+.2f | %+.2f..%+.2f |\n", numbers[i],
                    items[i].name.c_str(), median(samples[i]), *low, *high, median(steps),
                    *step_low, *step_high);
    }
    return 0;
}
