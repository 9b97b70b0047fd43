/*
 * Checks the choice of a graphics device on hand-made candidates, so no Vulkan device is needed.
 * Each case lists candidates and the expected answer: the index of the device with the index of
 * its queue family, or nothing. The table feeds one parameterized test, and a lambda turns each
 * description into a test name. A separate test fixes the rank and name of the device types.
 */
#include "renderer_vulkan/physical_device_choice.h"

#include <cctype>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace duskmire {
namespace {

using Family = DeviceCandidate::Family;
// The first flag says the family can draw, the second that it can present.
constexpr Family kDrawsAndPresents{true, true};
constexpr Family kDrawsOnly{true, false};
constexpr Family kPresentsOnly{false, true};

// The defaults describe a device that qualifies, so a case spells out only what makes its
// candidate different.
DeviceCandidate device(VkPhysicalDeviceType type, std::vector<Family> families = {kDrawsAndPresents},
                       bool swapchain = true) {
    return {type, swapchain, std::move(families)};
}

using Choice = std::optional<std::pair<size_t, uint32_t>>;

// `chosen` holds positions, not handles: {0, 2} means the first device and its third queue family.
// An empty value means that no candidate qualifies.
struct ChoiceCase {
    const char* name;
    std::vector<DeviceCandidate> devices;
    Choice chosen;
};

// GoogleTest finds this overload by its name and argument type and prints the description in place
// of the structure's raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class PhysicalDeviceChoice : public testing::TestWithParam<ChoiceCase> {};

// The cases fix the order of the rules: a device without the swapchain extension, or without one
// family that both draws and presents, is dropped whatever its type. Among the rest the better
// type wins, and equal types go to the one listed first.
TEST_P(PhysicalDeviceChoice, PicksTheExpectedDeviceAndFamily) {
    EXPECT_EQ(pick_physical_device(GetParam().devices), GetParam().chosen) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Devices, PhysicalDeviceChoice,
    testing::Values(
        ChoiceCase{"discrete after integrated",
                   {device(VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU),
                    device(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU)},
                   std::pair<size_t, uint32_t>{1, 0}},
        ChoiceCase{"two discrete: the first",
                   {device(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU),
                    device(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU)},
                   std::pair<size_t, uint32_t>{0, 0}},
        ChoiceCase{"CPU before other",
                   {device(VK_PHYSICAL_DEVICE_TYPE_OTHER), device(VK_PHYSICAL_DEVICE_TYPE_CPU)},
                   std::pair<size_t, uint32_t>{1, 0}},
        ChoiceCase{"virtual before CPU",
                   {device(VK_PHYSICAL_DEVICE_TYPE_CPU),
                    device(VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU)},
                   std::pair<size_t, uint32_t>{1, 0}},
        ChoiceCase{"later family that draws and presents",
                   {device(VK_PHYSICAL_DEVICE_TYPE_CPU,
                           {kDrawsOnly, kPresentsOnly, kDrawsAndPresents, kDrawsAndPresents})},
                   std::pair<size_t, uint32_t>{0, 2}},
        ChoiceCase{"drawing and presenting on different families: dropped",
                   {device(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, {kDrawsOnly, kPresentsOnly}),
                    device(VK_PHYSICAL_DEVICE_TYPE_CPU)},
                   std::pair<size_t, uint32_t>{1, 0}},
        ChoiceCase{"no swapchain extension: never chosen",
                   {device(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, {kDrawsAndPresents}, false),
                    device(VK_PHYSICAL_DEVICE_TYPE_OTHER)},
                   std::pair<size_t, uint32_t>{1, 0}},
        ChoiceCase{"nothing qualifies",
                   {device(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, {kDrawsAndPresents}, false),
                    device(VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, {kDrawsOnly})},
                   std::nullopt},
        ChoiceCase{"no devices", {}, std::nullopt}),
    [](const testing::TestParamInfo<ChoiceCase>& info) {
        // Test names from the case's description: letters and digits only.
        std::string name;
        // Starts a new word at the beginning and after each skipped character: "two discrete: the
        // first" becomes "TwoDiscreteTheFirst". Two descriptions that differ only in punctuation
        // or spaces would give the same name, which GoogleTest does not accept.
        bool capital = true;
        for (const char* c = info.param.name; *c != '\0'; ++c) {
            // The cast is needed because the character functions are undefined for negative
            // values, which a plain `char` can hold.
            if (std::isalnum(static_cast<unsigned char>(*c))) {
                name += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
                capital = false;
            } else {
                capital = true;
            }
        }
        return name;
    });

TEST(DeviceType, RanksAndNames) {
    const std::vector<std::pair<VkPhysicalDeviceType, const char*>> types{
        {VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, "DiscreteGpu"},
        {VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, "IntegratedGpu"},
        {VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU, "VirtualGpu"},
        {VK_PHYSICAL_DEVICE_TYPE_CPU, "Cpu"},
        {VK_PHYSICAL_DEVICE_TYPE_OTHER, "Other"}};
    // The position in the list is the expected rank, 0 for a discrete GPU up to 4 for other types;
    // the lower rank is preferred.
    for (uint32_t rank = 0; rank < types.size(); ++rank) {
        EXPECT_EQ(device_type_rank(types[rank].first), rank);
        EXPECT_EQ(device_type_name(types[rank].first), types[rank].second);
    }
}

}  // namespace
}  // namespace duskmire
