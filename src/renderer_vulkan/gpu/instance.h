#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "renderer_vulkan/gpu/expected.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

// Starts the function table from the loader's vkGetInstanceProcAddr (SDL hands it out once it
// has opened the loader). Fatal when the loader cannot be used.
void load_vulkan(PFN_vkGetInstanceProcAddr get_instance_proc_addr);

// The loader's instance layers, in the loader's order. Fatal when they cannot be listed.
std::vector<VkLayerProperties> available_layers();

struct InstanceDesc {
    std::string application_name;
    uint32_t application_version = 0;
    uint32_t api_version = VK_API_VERSION_1_0;
    std::vector<std::string> extensions;
    std::vector<std::string> layers;
    // What keeps the loader library open; held as long as the instance lives.
    std::shared_ptr<const void> library;
};

// The Vulkan instance. Everything made from it holds it, so it goes last.
class Instance {
public:
    // Fatal when the instance cannot be made.
    static std::shared_ptr<Instance> create(const InstanceDesc& desc);

    Instance(VkInstance handle, std::shared_ptr<const void> library)
        : handle_(handle), library_(std::move(library)) {}
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    VkInstance handle() const { return handle_; }

    // The physical devices in the loader's order, or the failure to list them.
    Expected<std::vector<VkPhysicalDevice>> physical_devices() const;

private:
    VkInstance handle_;
    std::shared_ptr<const void> library_;
};

}  // namespace duskmire::gpu
