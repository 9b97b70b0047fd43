// Preloaded into the soaked game: opens the Vulkan driver and the validation layer once more,
// never to be unloaded, so that LeakSanitizer can still name them at exit (the loader unloads
// them when the instance goes, and their own allocations left at exit would be reported as
// from an unknown module).
#include <dlfcn.h>

__attribute__((constructor)) static void keep_loaded(void) {
    dlopen("libVkLayer_khronos_validation.so", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    dlopen("libvulkan_lvp.so", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
}
