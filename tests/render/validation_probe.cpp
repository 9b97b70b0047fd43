// Makes one deliberate API error so that the rendering harness can show it catches
// validation messages: creates a zero-sized buffer on the first device.
#include <cstdio>

#include "renderer_vulkan/gpu/vulkan.h"

// Returns 2 when a checked setup step fails or no device is found, and 0 once the bad call has
// been made, whatever that call returned. The error shows only as a validation message, not in the
// exit code.
int main() {
    if (volkInitialize() != VK_SUCCESS) {
        std::puts("probe: no Vulkan loader");
        return 2;
    }
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.apiVersion = VK_API_VERSION_1_0;
    // No layers are named here, so validation has to be switched on from outside the program.
    VkInstanceCreateInfo instance_info{};
    instance_info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    instance_info.pApplicationInfo = &application;
    VkInstance instance = VK_NULL_HANDLE;
    if (vkCreateInstance(&instance_info, nullptr, &instance) != VK_SUCCESS) return 2;
    // volk's pointers for instance-level functions, such as the device enumeration below, are
    // filled in here.
    volkLoadInstance(instance);

    // On input the capacity of the one-element output, on return the number written: 1 even with
    // several devices, 0 with none.
    uint32_t count = 1;
    VkPhysicalDevice physical_device = VK_NULL_HANDLE;
    vkEnumeratePhysicalDevices(instance, &count, &physical_device);
    if (count == 0) return 2;
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{};
    queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    VkDeviceCreateInfo device_info{};
    device_info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    device_info.queueCreateInfoCount = 1;
    device_info.pQueueCreateInfos = &queue;
    VkDevice device = VK_NULL_HANDLE;
    if (vkCreateDevice(physical_device, &device_info, nullptr, &device) != VK_SUCCESS) return 2;

    VkBufferCreateInfo buffer_info{};
    buffer_info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    buffer_info.size = 0;  // invalid: a buffer has at least one byte
    buffer_info.usage = VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    vkCreateBuffer(device, &buffer_info, nullptr, &buffer);
    // Cleanup goes from child to parent, so leftover objects add no messages of their own.
    if (buffer != VK_NULL_HANDLE) vkDestroyBuffer(device, buffer, nullptr);
    vkDestroyDevice(device, nullptr);
    vkDestroyInstance(instance, nullptr);
    std::puts("probe: done");
    return 0;
}
