// A Vulkan device without a window for drawing layers offscreen: the first device with a
// geometry stage (Mesa's software rasteriser in CI), the validation layer on, and every message
// it sends collected for the tests to fail on.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/instance.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/queue.h"
#include "renderer_vulkan/gpu/render_pass.h"
#include "renderer_vulkan/render_context.h"

namespace duskmire::testing_support {

// The swapchain's format wherever the surface offers it.
inline constexpr VkFormat kFrameFormat = VK_FORMAT_B8G8R8A8_SRGB;

// One list for the whole program, made on first use, so it already exists when instance creation
// sends a message. The returned reference lets GpuSuite clear it before a test and read it
// afterwards.
inline std::vector<std::string>& validation_messages() {
    static std::vector<std::string> messages;
    return messages;
}

// Only stores the text, so a message does not interrupt the call that caused it; GpuSuite turns
// the stored messages into failures once the test has finished. VK_FALSE tells the layer to let
// the triggering Vulkan call go ahead.
inline VKAPI_ATTR VkBool32 VKAPI_CALL on_validation_message(
    VkDebugUtilsMessageSeverityFlagBitsEXT, VkDebugUtilsMessageTypeFlagsEXT,
    const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    validation_messages().emplace_back(data->pMessage);
    return VK_FALSE;
}

// The run folder (beside the test programs' folder) holds the pictures.
inline std::filesystem::path run_folder() {
    // Starts from the executable's real path on Linux, so the result does not depend on the
    // current directory, which GpuSuite changes. A program at build/tests/renderer_tests gives
    // build/run.
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "run";
}

// An instance with validation (synchronisation checks included), a device with the geometry stage, and what the layers need,
// shared by the tests of a program.
struct HeadlessGpu {
    std::shared_ptr<gpu::Instance> instance;
    // A raw handle without an owner object, so the destructor must destroy it while the instance
    // still lives.
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    std::shared_ptr<gpu::Device> device;
    std::shared_ptr<gpu::Queue> queue;
    std::shared_ptr<gpu::MemoryAllocator> memory_allocator;
    std::shared_ptr<gpu::CommandBufferAllocator> command_buffer_allocator;
    std::shared_ptr<gpu::DescriptorSetAllocator> descriptor_set_allocator;
    // LayerFrame builds both its mask and its window image against this one pass, so both must
    // match kFrameFormat.
    std::shared_ptr<gpu::RenderPass> render_pass;

    // Builds in order of dependency: loader, instance, messenger, device, and then the objects
    // made from the device.
    HeadlessGpu() {
        // volk calls Vulkan through function pointers, and vkCreateInstance has none until this
        // has run.
        if (volkInitialize() != VK_SUCCESS) ADD_FAILURE() << "no Vulkan loader";
        instance = create_validated_instance();
        // The messenger info chained into instance creation covers only creating and destroying
        // the instance; this messenger reports everything in between.
        vkCreateDebugUtilsMessengerEXT(instance->handle(), &messenger_info(), nullptr, &messenger);

        const VkPhysicalDevice physical_device = choose_device();
        gpu::DeviceDesc device_desc;
        device_desc.physical_device = physical_device;
        device_desc.queue_family = graphics_family(physical_device);
        // A feature has to be enabled when the device is created, even if the hardware offers it;
        // choose_device picks a device that does.
        device_desc.features.geometryShader = VK_TRUE;
        device = *gpu::Device::create(instance, device_desc);
        queue = std::make_shared<gpu::Queue>(device, device_desc.queue_family);
        memory_allocator = std::make_shared<gpu::MemoryAllocator>(device);
        command_buffer_allocator = std::make_shared<gpu::CommandBufferAllocator>(device);
        descriptor_set_allocator = std::make_shared<gpu::DescriptorSetAllocator>(device);
        render_pass = gpu::RenderPass::single_color(device, kFrameFormat);
    }

    // Waits first, since objects must not be destroyed while submitted work still uses them. The
    // references are then dropped in reverse order of creation. The messenger goes after the
    // device reference, so messages from the device's teardown can still arrive, and before the
    // instance, which is released last as a member.
    ~HeadlessGpu() {
        queue->wait_idle();
        render_pass.reset();
        descriptor_set_allocator.reset();
        command_buffer_allocator.reset();
        memory_allocator.reset();
        queue.reset();
        device.reset();
        vkDestroyDebugUtilsMessengerEXT(instance->handle(), messenger, nullptr);
    }

    // Errors, warnings and performance warnings, of every type.
    static const VkDebugUtilsMessengerCreateInfoEXT& messenger_info() {
        // Static because its address is placed in the instance's pNext chain and used again for
        // the messenger; the lambda fills it once, on the first call.
        static const VkDebugUtilsMessengerCreateInfoEXT info = [] {
            VkDebugUtilsMessengerCreateInfoEXT i{};
            i.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
            // Info and verbose messages are left out: every collected message fails a GpuSuite
            // test, so harmless chatter would fail it too.
            i.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
            i.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                            VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                            VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
            i.pfnUserCallback = on_validation_message;
            return i;
        }();
        return info;
    }

    // The validation layer with its synchronisation checks; messages of the instance's own
    // creation reach the callback too.
    static std::shared_ptr<gpu::Instance> create_validated_instance() {
        const VkValidationFeatureEnableEXT enables[] = {
            VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT};
        VkValidationFeaturesEXT features{};
        features.sType = VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT;
        // The chain runs from the instance info to the validation features to the messenger info,
        // and each link must stay alive until vkCreateInstance returns.
        features.pNext = &messenger_info();
        features.enabledValidationFeatureCount = 1;
        features.pEnabledValidationFeatures = enables;
        VkApplicationInfo application{};
        application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
        application.pApplicationName = "layer rendering test";
        application.apiVersion = VK_API_VERSION_1_0;
        const char* const layers[] = {"VK_LAYER_KHRONOS_validation"};
        // The first provides the messenger functions, the second permits the validation features
        // structure in the chain.
        const char* const extensions[] = {VK_EXT_DEBUG_UTILS_EXTENSION_NAME,
                                          VK_EXT_VALIDATION_FEATURES_EXTENSION_NAME};
        VkInstanceCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
        info.pNext = &features;
        info.pApplicationInfo = &application;
        info.enabledLayerCount = 1;
        info.ppEnabledLayerNames = layers;
        info.enabledExtensionCount = 2;
        info.ppEnabledExtensionNames = extensions;
        VkInstance handle = VK_NULL_HANDLE;
        if (vkCreateInstance(&info, nullptr, &handle) != VK_SUCCESS) {
            ADD_FAILURE() << "no instance with the validation layer";
        }
        // Loads the instance-level functions, among them the one the constructor uses next to
        // create the messenger. Device-level functions are not loaded by this call.
        volkLoadInstanceOnly(handle);
        return std::make_shared<gpu::Instance>(handle, nullptr);
    }

    // Takes the first match in the order the instance lists the devices, with no preference for a
    // discrete GPU. If the listing fails or nothing matches, it records a test failure and returns
    // a null handle.
    VkPhysicalDevice choose_device() const {
        gpu::Expected<std::vector<VkPhysicalDevice>> devices = instance->physical_devices();
        if (!devices) {
            ADD_FAILURE() << "the physical devices could not be listed";
            return VK_NULL_HANDLE;
        }
        for (const VkPhysicalDevice candidate : *devices) {
            VkPhysicalDeviceFeatures features{};
            vkGetPhysicalDeviceFeatures(candidate, &features);
            if (features.geometryShader) return candidate;
        }
        ADD_FAILURE() << "no device with a geometry stage";
        return VK_NULL_HANDLE;
    }

    // The index found here goes into both the device description and the queue, which must name
    // the same family. It is 0 if no family has the graphics bit.
    static uint32_t graphics_family(VkPhysicalDevice physical_device) {
        uint32_t count = 0;
        // With a null array the call only reports the count; the second call fills the vector
        // sized from it.
        vkGetPhysicalDeviceQueueFamilyProperties(physical_device, &count, nullptr);
        std::vector<VkQueueFamilyProperties> families(count);
        vkGetPhysicalDeviceQueueFamilyProperties(physical_device, &count, families.data());
        for (uint32_t i = 0; i < count; ++i) {
            // Tests the single bit because a family often combines graphics with compute and
            // transfer.
            if (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) return i;
        }
        return 0;
    }

    // Only the size varies between calls, so frames of different window sizes can share one device
    // and its allocators.
    RenderContext context(float width, float height) const {
        return {device,   memory_allocator, command_buffer_allocator, descriptor_set_allocator,
                queue,    render_pass,      width,                    height};
    }
};

}  // namespace duskmire::testing_support
