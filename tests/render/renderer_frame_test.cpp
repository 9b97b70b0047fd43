#include <SDL2/SDL.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/logger.h"
#include "render/render_harness.h"
#include "render/window_size_override.h"
#include "renderer_vulkan/display_socket.h"
#include "renderer_vulkan/vulkan_renderer.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names in the headers above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/socket.h>

namespace duskmire {
namespace {

using render_test::capturing;
using render_test::count_texels_off;
using render_test::resize_window;
using render_test::rgba;
using render_test::test_dir;


// The lines of `output` that are not log lines ("HH:MM:SS [LEVEL] message").
std::vector<std::string> plain_lines(const std::string& output) {
    static const std::regex log_line(R"(^\d\d:\d\d:\d\d \[\w+\] .*)");
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) {
        if (!std::regex_match(line, log_line)) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> image_state_lines(size_t count) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i) lines.push_back("[" + std::to_string(i) + "]: false");
    return lines;
}

// The messages of the log file, without time and level.
std::vector<std::string> log_messages() {
    spdlog::default_logger()->flush();
    std::ifstream file(test_dir() / "renderer.log");
    std::vector<std::string> messages;
    for (std::string line; std::getline(file, line);) {
        const size_t bracket = line.find("] ");
        messages.push_back(bracket == std::string::npos ? line : line.substr(bracket + 2));
    }
    return messages;
}

ptrdiff_t index_of_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(prefix, 0) == 0) return static_cast<ptrdiff_t>(i);
    }
    return -1;
}

struct TimerCounts {
    std::vector<size_t> draw;
    std::vector<size_t> prep;
    friend bool operator==(const TimerCounts&, const TimerCounts&) = default;
};

// In the order tile, tile back, wall, light, player, material, background; then tile, wall,
// light, player, material prep, obtain image, update framebuffer, buffer execution.
TimerCounts timer_counts(const VulkanRenderer& renderer) {
    const DrawTimers& d = renderer.draw_timers();
    const PrepTimers& p = renderer.prep_timers();
    return {{d.tile.sample_count(), d.tile_back.sample_count(), d.wall.sample_count(),
             d.light.sample_count(), d.player.sample_count(), d.material.sample_count(),
             d.background.sample_count()},
            {p.tile.sample_count(), p.wall.sample_count(), p.light.sample_count(),
             p.player.sample_count(), p.material.sample_count(), p.obtain_image.sample_count(),
             p.update_framebuffer.sample_count(), p.buffer_execution.sample_count()}};
}

TimerCounts no_samples() { return {std::vector<size_t>(7, 0), std::vector<size_t>(8, 0)}; }

// Every draw timer gains `draws` samples ("Material Draw" `material_draws`), every prep timer
// `preps`.
TimerCounts plus(TimerCounts counts, size_t draws, size_t material_draws, size_t preps) {
    for (size_t i = 0; i < counts.draw.size(); ++i) counts.draw[i] += i == 5 ? material_draws : draws;
    for (size_t& count : counts.prep) count += preps;
    return counts;
}

// A frame of open sky: full light, so the frame shows what was drawn under it.
gpu::HostImage capture_frame(VulkanRenderer& renderer) {
    return render_test::capture_frame(renderer, [&] { return render_test::render_open_sky(renderer); });
}

void expect_all(const gpu::HostImage& image, uint32_t expected, int tolerance) {
    ASSERT_FALSE(image.rgba.empty());
    EXPECT_EQ(count_texels_off(image, expected, tolerance), 0u)
        << "expected " << render_test::texel_text(expected) << ", top-left is "
        << render_test::texel_text(image.texel(0, 0)) << ", bottom-right is "
        << render_test::texel_text(image.texel(image.width - 1, image.height - 1));
}

// The backdrop everywhere but the overlay's corners: an empty world without the character in
// the window.
void expect_backdrop(const gpu::HostImage& image) {
    ASSERT_FALSE(image.rgba.empty());
    EXPECT_EQ(render_test::count_texels_off_backdrop_outside_overlay(image, 1), 0u)
        << "top-left is " << render_test::texel_text(image.texel(0, 0)) << ", should be "
        << render_test::texel_text(render_test::backdrop_at(0, 0));
}

// The send buffer of the socket of the window's X11 display connection.
size_t display_send_buffer(Window& window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    EXPECT_EQ(SDL_GetWindowWMInfo(window.handle(), &info), SDL_TRUE) << SDL_GetError();
    EXPECT_EQ(info.subsystem, SDL_SYSWM_X11);
    int size = 0;
    socklen_t length = sizeof size;
    EXPECT_EQ(getsockopt(ConnectionNumber(info.info.x11.display), SOL_SOCKET, SO_SNDBUF, &size,
                         &length),
              0);
    return static_cast<size_t>(size);
}

// The largest send buffer the system grants a process without privileges.
size_t system_send_buffer_cap() {
    std::ifstream file("/proc/sys/net/core/wmem_max");
    size_t cap = 0;
    file >> cap;
    return cap;
}

TEST(RendererFrame, DisplaySocketTakesAWholeFrameInOneWrite) {
    VulkanRenderer renderer(1);
    const size_t frame = largest_frame_bytes(renderer.video_subsystem(), renderer.window());
    // The 800 x 600 screen's frame, and room for the requests around it.
    EXPECT_EQ(frame, 800u * 600u * 4u + 64u * 1024u);
    const size_t cap = system_send_buffer_cap();
    ASSERT_GT(cap, 0u);
    const size_t granted = display_send_buffer(renderer.window());
    EXPECT_GE(granted, std::min(frame, cap));
    // Asking for less keeps the larger buffer.
    EXPECT_EQ(widen_display_send_buffer(renderer.window(), 1), granted);
    EXPECT_EQ(display_send_buffer(renderer.window()), granted);
}

TEST(RendererFrame, StartsAndDrawsTheBackdrop) {
    install_logger((test_dir() / "renderer.log").string());
    testing::internal::CaptureStdout();
    VulkanRenderer renderer(1, capturing());
    const std::vector<std::string> start_lines = plain_lines(testing::internal::GetCapturedStdout());

    const size_t images = renderer.swapchain_image_count();
    ASSERT_GE(images, 2u);
    // Both glyph sets' lines (the font's attributes and 14 names, then the diagnostics of H,
    // e, l, o and the space), 64 pixels first; then one line per swapchain image.
    constexpr size_t kGlyphSetLines = 20;
    ASSERT_EQ(start_lines.size(), 2 * kGlyphSetLines + images);
    for (size_t set = 0; set < 2; ++set) {
        const auto lines = start_lines.begin() + static_cast<ptrdiff_t>(set * kGlyphSetLines);
        EXPECT_EQ(lines[0], "regular");
        EXPECT_EQ(lines[1].rfind("[Copyright] ", 0), 0u) << lines[1];
        EXPECT_EQ(lines[15].rfind("H Placement ", 0), 0u) << lines[15];
        EXPECT_NE(lines[15].find(set == 0 ? "height: 46 }" : "height: 12 }"), std::string::npos)
            << lines[15];
        EXPECT_EQ(lines[19].rfind("  Placement ", 0), 0u) << lines[19];
    }
    EXPECT_EQ(std::vector<std::string>(start_lines.end() - static_cast<ptrdiff_t>(images),
                                       start_lines.end()),
              image_state_lines(images));
    EXPECT_EQ(renderer.image_format(), VK_FORMAT_B8G8R8A8_SRGB);

    const std::vector<std::string> log = log_messages();
    const ptrdiff_t layers = index_of_prefix(log, "Layers available:");
    const ptrdiff_t device = index_of_prefix(log, "Using device: ");
    const ptrdiff_t capabilities = index_of_prefix(log, "Surface Capabilities: SurfaceCapabilities {");
    const ptrdiff_t formats = index_of_prefix(log, "Supported Formats: [");
    ASSERT_GE(layers, 0);
    EXPECT_GE(index_of_prefix(log, " - VK_LAYER_KHRONOS_validation"), layers);
    EXPECT_LT(layers, device);
    EXPECT_LT(device, capabilities);
    EXPECT_LT(capabilities, formats);
    EXPECT_NE(log[static_cast<size_t>(device)].find("(type: Cpu)"), std::string::npos)
        << log[static_cast<size_t>(device)];
    EXPECT_NE(log[static_cast<size_t>(formats)].find("(B8G8R8A8_SRGB, SrgbNonLinear)"),
              std::string::npos);

    // Construction recorded one main pass per image; nothing was prepared yet.
    const TimerCounts after_start = timer_counts(renderer);
    EXPECT_EQ(after_start, plus(no_samples(), images, images, 0));

    const gpu::HostImage frame = capture_frame(renderer);
    EXPECT_EQ(frame.width, 800u);
    EXPECT_EQ(frame.height, 600u);
    render_test::write_png(test_dir() / "frame.png", frame);
    // The backdrop covers the window (it reaches 3840 × 2160 pixels), so no clear colour shows.
    expect_backdrop(frame);
    // One frame: one sample in every timer, two in "Material Draw" (mask and main pass).
    EXPECT_EQ(timer_counts(renderer), plus(after_start, 1, 2, 1));

    // The mask pass ran and left the mask cleared to transparent black.
    const gpu::HostImage mask = renderer.read_mask_image();
    EXPECT_EQ(mask.width, 800u);
    EXPECT_EQ(mask.height, 600u);
    render_test::write_png(test_dir() / "mask.png", mask);
    expect_all(mask, rgba(0, 0, 0, 0), 0);
    EXPECT_FALSE(renderer.recreate_swapchain());
    EXPECT_FALSE(renderer.window_resized());
}

TEST(RendererFrame, ResizeRecreatesAndStillRenders) {
    install_logger((test_dir() / "renderer.log").string());
    VulkanRenderer renderer(1, capturing());
    ASSERT_TRUE(render_test::render_and_wait(renderer));

    resize_window(renderer, 1024, 768, true);
    const TimerCounts before = timer_counts(renderer);
    testing::internal::CaptureStdout();
    const gpu::HostImage frame = capture_frame(renderer);
    const std::vector<std::string> lines = plain_lines(testing::internal::GetCapturedStdout());

    std::vector<std::string> expected{"32, 24", "Resized to: 32, 24"};
    for (const std::string& line : image_state_lines(renderer.swapchain_image_count())) {
        expected.push_back(line);
    }
    EXPECT_EQ(lines, expected);
    const std::vector<std::string> log = log_messages();
    EXPECT_GE(index_of_prefix(log, "Resolution is now: [1024, 768]"), 0);
    EXPECT_FALSE(renderer.window_resized());
    EXPECT_FALSE(renderer.recreate_swapchain());

    // The re-recording adds one sample per image to every draw timer, the frame one more.
    const size_t images = renderer.swapchain_image_count();
    EXPECT_EQ(timer_counts(renderer), plus(before, images + 1, images + 2, 1));

    EXPECT_EQ(frame.width, 1024u);
    EXPECT_EQ(frame.height, 768u);
    render_test::write_png(test_dir() / "frame_1024x768.png", frame);
    expect_backdrop(frame);
    const gpu::HostImage mask = renderer.read_mask_image();
    EXPECT_EQ(mask.width, 1024u);
    EXPECT_EQ(mask.height, 768u);

    // And back down: the next frame follows again.
    resize_window(renderer, 640, 480, true);
    const gpu::HostImage smaller = capture_frame(renderer);
    EXPECT_EQ(smaller.width, 640u);
    EXPECT_EQ(smaller.height, 480u);
    expect_backdrop(smaller);
}

TEST(RendererFrame, MinimisedWindowGivesNoFrame) {
    VulkanRenderer renderer(1);
    ASSERT_TRUE(render_test::render_and_wait(renderer));
    renderer.set_window_resized();
    const TimerCounts before = timer_counts(renderer);

    for (const render_test::WindowSizeOverride size : {render_test::WindowSizeOverride{0, 600},
                                                       render_test::WindowSizeOverride{800, 0},
                                                       render_test::WindowSizeOverride{0, 0}}) {
        render_test::set_window_size_override(size);
        testing::internal::CaptureStdout();
        const std::optional<FrameFuture> frame = render_test::render_empty_world(renderer, 0.0f, 0.0f, 0.0, 0.0);
        const std::vector<std::string> lines = plain_lines(testing::internal::GetCapturedStdout());
        EXPECT_FALSE(frame.has_value()) << size.width << " x " << size.height;
        // No recreation, no timer samples, flags as they were.
        EXPECT_TRUE(lines.empty()) << lines.front();
        EXPECT_EQ(timer_counts(renderer), before);
        EXPECT_TRUE(renderer.window_resized());
        EXPECT_FALSE(renderer.recreate_swapchain());
    }

    render_test::set_window_size_override(std::nullopt);
    ASSERT_TRUE(render_test::render_and_wait(renderer));
    EXPECT_FALSE(renderer.window_resized());
}

// What a window manager does when it minimises a window: marks it hidden in _NET_WM_STATE
// and unmaps it; restoring takes the mark away and maps it again.
void minimise_as_a_window_manager_does(SDL_Window* window, bool minimised) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE) << SDL_GetError();
    ::Display* display = info.info.x11.display;
    const ::Window handle = info.info.x11.window;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    if (minimised) {
        XChangeProperty(display, handle, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&hidden), 1);
        XUnmapWindow(display, handle);
    } else {
        XDeleteProperty(display, handle, state);
        XMapWindow(display, handle);
    }
    XFlush(display);
}

// On X11 a minimised or hidden window keeps reporting its usual size: it still draws nothing
// and takes no timer samples, and draws again once it is back.
TEST(RendererFrame, HiddenOrMinimisedWindowDrawsNothing) {
    VulkanRenderer renderer(1);
    ASSERT_TRUE(render_test::render_and_wait(renderer));
    SDL_Window* window = renderer.window().handle();
    struct Case {
        const char* name;
        std::function<void()> away;
        std::function<void()> back;
    };
    const Case cases[] = {
        {"hidden", [&] { SDL_HideWindow(window); }, [&] { SDL_ShowWindow(window); }},
        {"minimised", [&] { minimise_as_a_window_manager_does(window, true); },
         [&] { minimise_as_a_window_manager_does(window, false); }},
    };
    for (const Case& c : cases) {
        c.away();
        ASSERT_TRUE(render_test::pump_events_until(renderer, [&] {
            return renderer.window().is_minimised_or_hidden();
        })) << c.name;
        const WindowSize size = renderer.window().size();
        EXPECT_FALSE(size.is_empty()) << c.name << ": X11 reports the usual size";
        const TimerCounts before = timer_counts(renderer);
        for (int frame = 0; frame < 3; ++frame) {
            testing::internal::CaptureStdout();
            EXPECT_FALSE(render_test::render_empty_world(renderer, 0.0f, 0.0f, 0.0, 0.0).has_value())
                << c.name;
            const std::vector<std::string> lines =
                plain_lines(testing::internal::GetCapturedStdout());
            EXPECT_TRUE(lines.empty()) << c.name << ": " << lines.front();
        }
        EXPECT_EQ(timer_counts(renderer), before) << c.name;

        c.back();
        ASSERT_TRUE(render_test::pump_events_until(renderer, [&] {
            return !renderer.window().is_minimised_or_hidden();
        })) << c.name;
        EXPECT_TRUE(render_test::render_and_wait(renderer, 3)) << c.name;
    }
}

}  // namespace
}  // namespace duskmire
