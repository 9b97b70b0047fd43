#pragma once

#include <utility>
#include <variant>

#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

// A value or the Vulkan failure that prevented it, for the calls whose failures the caller
// handles itself (swapchain recreation, acquisition, submission).
template <class T>
class Expected {
public:
    Expected(T value) : state_(std::move(value)) {}
    Expected(VkResult error) : state_(error) {}

    bool has_value() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return has_value(); }

    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    T& operator*() { return value(); }
    T* operator->() { return &value(); }

    // The failure; only meaningful without a value.
    VkResult error() const { return has_value() ? VK_SUCCESS : std::get<VkResult>(state_); }

private:
    std::variant<T, VkResult> state_;
};

}  // namespace duskmire::gpu
