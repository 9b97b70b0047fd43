/*
 * Turns Vulkan result codes into readable text and ends the program on failures. The checking
 * function relies on the sign of the code to tell failure from success, and calls the naming
 * function only when it has a message to build. Code that must recover from an error inspects the
 * result itself instead of passing it here.
 */
#include "renderer_vulkan/gpu/result.h"

#include "platform/fatal.h"

namespace duskmire::gpu {

std::string result_name(VkResult result) {
    switch (result) {
        case VK_SUCCESS: return "Success";
        case VK_NOT_READY: return "NotReady";
        case VK_TIMEOUT: return "Timeout";
        case VK_EVENT_SET: return "EventSet";
        case VK_EVENT_RESET: return "EventReset";
        case VK_INCOMPLETE: return "Incomplete";
        case VK_SUBOPTIMAL_KHR: return "Suboptimal";
        case VK_ERROR_OUT_OF_HOST_MEMORY: return "OutOfHostMemory";
        case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "OutOfDeviceMemory";
        case VK_ERROR_INITIALIZATION_FAILED: return "InitializationFailed";
        case VK_ERROR_DEVICE_LOST: return "DeviceLost";
        case VK_ERROR_MEMORY_MAP_FAILED: return "MemoryMapFailed";
        case VK_ERROR_LAYER_NOT_PRESENT: return "LayerNotPresent";
        case VK_ERROR_EXTENSION_NOT_PRESENT: return "ExtensionNotPresent";
        case VK_ERROR_FEATURE_NOT_PRESENT: return "FeatureNotPresent";
        case VK_ERROR_INCOMPATIBLE_DRIVER: return "IncompatibleDriver";
        case VK_ERROR_TOO_MANY_OBJECTS: return "TooManyObjects";
        case VK_ERROR_FORMAT_NOT_SUPPORTED: return "FormatNotSupported";
        case VK_ERROR_FRAGMENTED_POOL: return "FragmentedPool";
        case VK_ERROR_UNKNOWN: return "Unknown";
        case VK_ERROR_OUT_OF_POOL_MEMORY: return "OutOfPoolMemory";
        case VK_ERROR_INVALID_EXTERNAL_HANDLE: return "InvalidExternalHandle";
        case VK_ERROR_FRAGMENTATION: return "Fragmentation";
        case VK_ERROR_SURFACE_LOST_KHR: return "SurfaceLost";
        case VK_ERROR_NATIVE_WINDOW_IN_USE_KHR: return "NativeWindowInUse";
        case VK_ERROR_OUT_OF_DATE_KHR: return "OutOfDate";
        case VK_ERROR_INCOMPATIBLE_DISPLAY_KHR: return "IncompatibleDisplay";
        case VK_ERROR_VALIDATION_FAILED_EXT: return "ValidationFailed";
        case VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT: return "FullScreenExclusiveModeLost";
        // Codes without a case keep their number, so the message still identifies them: a value of
        // 7 would read "VkResult(7)".
        default: return "VkResult(" + std::to_string(static_cast<int>(result)) + ")";
    }
}

void check(VkResult result, std::string_view step) {
    // Vulkan numbers success as 0, other non-error statuses above it and errors below it.
    // VK_TIMEOUT, VK_NOT_READY and VK_INCOMPLETE therefore pass too, and a caller that cares about
    // them must test for them. VK_ERROR_DEVICE_LOST is negative, so with the step "Could not
    // create a fence" the message is "Could not create a fence: DeviceLost".
    if (result >= VK_SUCCESS) return;
    fatal(std::string(step) + ": " + result_name(result));
}

}  // namespace duskmire::gpu
