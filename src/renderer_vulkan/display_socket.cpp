/*
 * Measures and, where it is too small, raises the send buffer of the socket behind an X11 window,
 * and works out how many bytes a frame can take. Without SDL's X11 driver on a Unix system, the
 * socket part compiles down to returning 0.
 */
#include "renderer_vulkan/display_socket.h"

#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <climits>
#include <optional>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(__unix__)
#include <sys/socket.h>
#include <X11/Xlib.h>
#define DUSKMIRE_X11_SOCKET 1
#endif

namespace duskmire {

size_t widen_display_send_buffer(const Window& window, size_t bytes) {
#ifdef DUSKMIRE_X11_SOCKET
    SDL_SysWMinfo info;
    // SDL reads this version to learn which struct layout the caller was built with, so it must be
    // set before the query.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window.handle(), &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    const int fd = ConnectionNumber(info.info.x11.display);
    const auto send_buffer = [fd]() -> size_t {
        int size = 0;
        socklen_t length = sizeof size;
        if (getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &length) != 0) return 0;
        return static_cast<size_t>(std::max(size, 0));
    };
    if (send_buffer() < bytes) {
        const int wanted = static_cast<int>(std::min<size_t>(bytes, INT_MAX));
        // Refused or capped by the system: the smaller buffer only makes presenting slower.
        (void)setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &wanted, sizeof wanted);
    }
    // Read back rather than assumed, because the request may have been capped.
    return send_buffer();
#else
    (void)window;
    (void)bytes;
    return 0;
#endif
}

size_t largest_frame_bytes(const VideoSubsystem& video, const Window& window) {
    const std::optional<SDL_DisplayMode> mode = video.desktop_display_mode(0);
    const WindowSize size = window.size();
    const size_t width = std::max<size_t>(mode ? std::max(mode->w, 0) : 0, size.width);
    const size_t height = std::max<size_t>(mode ? std::max(mode->h, 0) : 0, size.height);
    constexpr size_t kRequestRoom = 64 * 1024;
    // A 1920 x 1080 desktop with an 800 x 600 window gives 1920 * 1080 * 4 + 65536 = 8359936
    // bytes.
    return width * height * 4 + kRequestRoom;
}

}  // namespace duskmire
