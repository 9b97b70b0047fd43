/*
 * Turns a chosen physical device and its description into a logical device with one queue.
 * Creation hands a Vulkan failure back to the caller, and on success the handle moves into a
 * shared object that caches the physical device's limits and memory types. That object keeps the
 * instance alive until the logical device has been destroyed.
 */
#include "renderer_vulkan/gpu/device.h"

namespace duskmire::gpu {

Expected<std::shared_ptr<Device>> Device::create(std::shared_ptr<Instance> instance,
                                                 const DeviceDesc& desc) {
    VkDeviceQueueCreateInfo queue{};
    queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queue.queueFamilyIndex = desc.queue_family;
    queue.queueCount = 1;
    queue.pQueuePriorities = &desc.queue_priority;

    std::vector<const char*> extensions;
    // The pointers borrow the strings held by `desc`, so they are good only while `desc` stays
    // unchanged, which covers the call below.
    for (const std::string& name : desc.extensions) extensions.push_back(name.c_str());

    VkDeviceCreateInfo info{};

    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    info.pEnabledFeatures = &desc.features;

    VkDevice handle = VK_NULL_HANDLE;
    const VkResult result = vkCreateDevice(desc.physical_device, &info, nullptr, &handle);
    if (result != VK_SUCCESS) return result;
    // One device per process: its functions are loaded straight into the global table.
    volkLoadDevice(handle);
    return std::make_shared<Device>(std::move(instance), desc.physical_device, handle);
}

Device::Device(std::shared_ptr<Instance> instance, VkPhysicalDevice physical_device,
               VkDevice handle)
    : instance_(std::move(instance)), physical_device_(physical_device), handle_(handle) {
    vkGetPhysicalDeviceProperties(physical_device_, &properties_);
    vkGetPhysicalDeviceMemoryProperties(physical_device_, &memory_properties_);
}

Device::~Device() {
    // Vulkan requires all queue work to be finished before the device is destroyed. The instance
    // is released after this body, so it outlives the device.
    wait_idle();
    vkDestroyDevice(handle_, nullptr);
}

void Device::wait_idle() const { (void)vkDeviceWaitIdle(handle_); }

}  // namespace duskmire::gpu
