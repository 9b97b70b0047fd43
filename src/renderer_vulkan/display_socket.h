// The socket of the window's connection to its display server, as far as presenting frames
// needs it. The only code here that depends on the operating system and the window system;
// called on the main thread while the renderer is set up.
//
// A software Vulkan driver presenting to an X11 window sends every frame through that socket as
// one image of width x height x 4 bytes, on the thread that presents. With the socket's default
// send buffer (about 200 KiB on Linux) the write goes out piece by piece, each piece waiting
// until the server has read the one before, so the present waits for the server. A send buffer
// that holds a whole frame takes it in one write, and the server reads it while the game goes on.
#pragma once

#include <cstddef>

#include "renderer_vulkan/sdl_context.h"
#include "renderer_vulkan/window.h"

namespace duskmire {

// Asks for a send buffer of at least `bytes` on the socket of `window`'s X11 display connection;
// a larger one is kept. The system may grant less (Linux caps it at net.core.wmem_max). Returns
// the size in effect as the system reports it, or 0 when the window has no such socket (another
// window system), which leaves everything as it was.
size_t widen_display_send_buffer(const Window& window, size_t bytes);

// The bytes of the largest frame `window` can show (the size of the desktop, which it fills, or
// its own when larger), with room for the requests sent around the image.
size_t largest_frame_bytes(const VideoSubsystem& video, const Window& window);

}  // namespace duskmire
