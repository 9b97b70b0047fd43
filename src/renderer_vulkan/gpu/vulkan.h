#pragma once

// Vulkan is reached only through volk's function pointers, loaded at run time from the loader
// that SDL opens by its platform name: the programs never link libvulkan. Include this header
// instead of <vulkan/vulkan.h>, and before SDL_vulkan.h.
#ifndef VK_NO_PROTOTYPES
#define VK_NO_PROTOTYPES
#endif
#include <volk.h>
