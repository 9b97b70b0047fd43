#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "renderer_vulkan/gpu/expected.h"
#include "renderer_vulkan/gpu/instance.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

struct DeviceDesc {
    VkPhysicalDevice physical_device = VK_NULL_HANDLE;
    uint32_t queue_family = 0;
    float queue_priority = 0.5f;
    std::vector<std::string> extensions;
    VkPhysicalDeviceFeatures features{};
};

// The logical device with one queue of one family. Every object made from it holds it.
class Device {
public:
    // The failure is the caller's to report.
    static Expected<std::shared_ptr<Device>> create(std::shared_ptr<Instance> instance,
                                                    const DeviceDesc& desc);

    Device(std::shared_ptr<Instance> instance, VkPhysicalDevice physical_device, VkDevice handle);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    VkDevice handle() const { return handle_; }
    VkPhysicalDevice physical_device() const { return physical_device_; }
    const std::shared_ptr<Instance>& instance() const { return instance_; }
    const VkPhysicalDeviceProperties& properties() const { return properties_; }
    const VkPhysicalDeviceMemoryProperties& memory_properties() const { return memory_properties_; }

    // Blocks until the device has finished all work. Failures (a lost device) are ignored:
    // this is used on the way out.
    void wait_idle() const;

private:
    std::shared_ptr<Instance> instance_;
    VkPhysicalDevice physical_device_;
    VkDevice handle_;
    VkPhysicalDeviceProperties properties_{};
    VkPhysicalDeviceMemoryProperties memory_properties_{};
};

}  // namespace duskmire::gpu
