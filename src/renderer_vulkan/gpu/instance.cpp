/*
 * Brings up Vulkan from the loader's entry point to a live instance and lists what the loader
 * offers. `load_vulkan` has to run first, since listing layers and creating an instance both go
 * through the function table it fills. Device functions are left for Device::create to load. Most
 * failures here are fatal, but listing the physical devices hands its error back.
 */
#include "renderer_vulkan/gpu/instance.h"

#include "platform/fatal.h"
#include "renderer_vulkan/gpu/result.h"

namespace duskmire::gpu {

namespace {

// The result borrows from `strings`, which must outlive it and stay unchanged; a temporary
// argument would leave dangling pointers.
std::vector<const char*> c_strings(const std::vector<std::string>& strings) {
    std::vector<const char*> result;
    result.reserve(strings.size());
    for (const std::string& s : strings) result.push_back(s.c_str());
    return result;
}

}  // namespace

void load_vulkan(PFN_vkGetInstanceProcAddr get_instance_proc_addr) {
    if (get_instance_proc_addr == nullptr) fatal("Could not load the Vulkan library");
    volkInitializeCustom(get_instance_proc_addr);
}

std::vector<VkLayerProperties> available_layers() {
    uint32_t count = 0;
    check(vkEnumerateInstanceLayerProperties(&count, nullptr), "Could not list the instance layers");
    std::vector<VkLayerProperties> layers(count);
    check(vkEnumerateInstanceLayerProperties(&count, layers.data()),
          "Could not list the instance layers");
    // The second call writes back how many entries it filled, so any unused tail is cut off.
    layers.resize(count);
    return layers;
}

std::shared_ptr<Instance> Instance::create(const InstanceDesc& desc) {
    const std::vector<const char*> extensions = c_strings(desc.extensions);
    const std::vector<const char*> layers = c_strings(desc.layers);

    VkApplicationInfo application{};

    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = desc.application_name.c_str();
    application.applicationVersion = desc.application_version;
    application.apiVersion = desc.api_version;

    VkInstanceCreateInfo info{};

    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &application;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    info.enabledLayerCount = static_cast<uint32_t>(layers.size());
    info.ppEnabledLayerNames = layers.data();

    VkInstance handle = VK_NULL_HANDLE;
    check(vkCreateInstance(&info, nullptr, &handle), "Could not create the Vulkan instance");
    // Loads only instance-level functions; device-level ones become usable after volkLoadDevice.
    volkLoadInstanceOnly(handle);
    return std::make_shared<Instance>(handle, desc.library);
}

// The library reference is released after this body, so the loader is still open for the call.
Instance::~Instance() { vkDestroyInstance(handle_, nullptr); }

Expected<std::vector<VkPhysicalDevice>> Instance::physical_devices() const {
    uint32_t count = 0;
    if (const VkResult result = vkEnumeratePhysicalDevices(handle_, &count, nullptr);
        result < VK_SUCCESS) {
        return result;
    }
    std::vector<VkPhysicalDevice> devices(count);
    if (const VkResult result = vkEnumeratePhysicalDevices(handle_, &count, devices.data());
        result < VK_SUCCESS) {
        return result;
    }
    devices.resize(count);
    return devices;
}

}  // namespace duskmire::gpu
