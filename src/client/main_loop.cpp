#include <SDL2/SDL2_framerate.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/client.h"
#include "platform/fatal.h"
#include "platform/logger.h"
#include "platform/number_text.h"
#include "platform/perf_timer.h"

namespace duskmire {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t TICKS_PER_SECOND = 120;
constexpr uint32_t TARGET_FPS = 60;
constexpr double FRAMES_PER_TICK = TARGET_FPS / 120.0;
constexpr size_t FRAME_TIMES_PER_REPORT = 60;

// A single-precision value in its shortest decimal form, without exponent.
std::string float_text(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// Intervals between drawn frames; every 60 of them logs their mean and the frame rate.
class FrameTimes {
public:
    void record(Clock::time_point now) {
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(now - last_frame_).count();
        times_.push_back(static_cast<uint64_t>(micros));
        if (times_.size() == FRAME_TIMES_PER_REPORT) report();
        last_frame_ = Clock::now();
    }

private:
    void report() {
        uint64_t sum = 0;
        for (const uint64_t t : times_) sum += t;
        const float mean_ms = static_cast<float>(sum) / 60.0f / 1000.0f;
        log_info(log_target::client, "{}. {} fps", float_text(mean_ms),
                 float_text(1000.0f / mean_ms));
        times_.clear();
    }

    std::vector<uint64_t> times_;
    Clock::time_point last_frame_ = Clock::now();
};

// SDL2_gfx's frame-rate manager: each delay returns at the next slot of the schedule, and
// restarts the schedule from now when the loop is late instead of catching up.
class FramePacer {
public:
    explicit FramePacer(uint32_t rate) {
        SDL_initFramerate(&manager_);
        if (SDL_setFramerate(&manager_, rate) != 0) {
            fatal("Could not set the frame rate to " + std::to_string(rate));
        }
    }
    void delay() { SDL_framerateDelay(&manager_); }

private:
    FPSmanager manager_{};
};

}  // namespace

std::optional<double> Client::run(std::optional<uint64_t> tick_limit, bool skip_input) {
    PerfTimer engine_timer("Engine");
    PerfTimer render_timer("Render");
    PerfTimer render_call_timer("Render Call");
    FrameTimes frame_times;
    std::optional<FrameFuture> previous_frame;

    log_info(log_target::client, "Refresh Rate: {}", [&] {
        const std::optional<SDL_DisplayMode> mode = renderer_.video_subsystem().desktop_display_mode(0);
        if (!mode) fatal("Could not get display mode");
        return mode->refresh_rate;
    }());
    log_info(log_target::client, "Target FPS: {}", TARGET_FPS);
    log_info(log_target::client, "Frames per tick: {}", number_text(FRAMES_PER_TICK));

    FramePacer pacer(TICKS_PER_SECOND);
    const Clock::time_point run_start = Clock::now();
    uint64_t tick_count = 0;
    bool limit_reached = false;
    double render_accumulator = 0.0;

    while (true) {
        pacer.delay();
        if (drain_events()) break;
        if (!skip_input) {
            controls_.update(world_.tiles, world_.walls, world_.materials, editor(),
                             camera_, player_);
        }

        engine_timer.begin();
        step_engine();
        engine_timer.end();
        renderer_.layers().player->choose_animation(player_);

        render_accumulator += FRAMES_PER_TICK;
        if (render_accumulator >= 1.0) {
            render_timer.begin();
            // At most one frame in flight: a frame whose predecessor is still on the device
            // is skipped, not queued.
            if (!previous_frame || previous_frame->is_signaled()) {
                render_call_timer.begin();
                {
                    const auto tiles = world_.tiles.borrow();
                    const auto walls = world_.walls.borrow();
                    const auto fullness = fullness_.borrow();
                    std::optional<FrameFuture> frame = renderer_.render(
                        *tiles, *walls, *fullness, world_.materials,
                        static_cast<float>(player_.position.x - camera_.x),
                        static_cast<float>(player_.position.y - camera_.y), camera_.x, camera_.y);
                    previous_frame.reset();
                    previous_frame = std::move(frame);
                }
                render_call_timer.end();
                frame_times.record(Clock::now());
            }
            render_timer.end();
            render_accumulator -= std::floor(render_accumulator);
        }

        ++tick_count;
        if (tick_limit && tick_count >= *tick_limit) {
            limit_reached = true;
            break;
        }
    }

    const double seconds = std::chrono::duration<double>(Clock::now() - run_start).count();
    if (!tick_limit) return std::nullopt;
    const double ticks_per_second = static_cast<double>(tick_count) / seconds;
    log_info(log_target::client, "Reached limit: {}. Took {} to do {} ticks. TPS: {}",
             limit_reached ? "true" : "false", number_text(seconds), tick_count,
             number_text(ticks_per_second));
    return ticks_per_second;
}

// Hands every pending window event on; a quit or an Escape press ends the loop after the
// drain (and goes no further), a size change also flags the renderer.
bool Client::drain_events() {
    bool quit = false;
    while (const std::optional<SDL_Event> event = renderer_.event_pump().poll_event()) {
        if (event->type == SDL_QUIT ||
            (event->type == SDL_KEYDOWN && event->key.keysym.sym == SDLK_ESCAPE)) {
            quit = true;
            continue;
        }
        if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            renderer_.set_window_resized();
        }
        controls_.handle_event(*event);
    }
    return quit;
}

// One world step with the tick's view of the fullness grids, the player's move, and the
// camera following the player.
void Client::step_engine() {
    {
        auto fullness = fullness_.borrow_mut();
        FullnessView view = fullness->view();
        view.light_multiplier = light_multiplier_;
        world_.step(hooks_, std::move(view));
    }
    {
        const auto tiles = world_.tiles.borrow();
        player_.update(*tiles, world_.materials.chunks);
    }
    place_camera();
}

// The window's centre sits on the bottom-right corner of the player's box.
void Client::place_camera() {
    const WindowSize size = renderer_.window().size();
    camera_.x = player_.position.x + static_cast<double>(48 - static_cast<int64_t>(size.width / 2));
    camera_.y = player_.position.y + static_cast<double>(92 - static_cast<int64_t>(size.height / 2));
}

}  // namespace duskmire
