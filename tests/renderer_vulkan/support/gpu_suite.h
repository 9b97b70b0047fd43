// A test suite whose tests share one headless device and run from the run folder (the
// pictures and the font lie there); any validation message a test causes fails it. Suites
// that build more once call `GpuSuite::SetUpTestSuite()` first in their own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "renderer_vulkan/support/headless_gpu.h"
#include "renderer_vulkan/text/glyph_set.h"

namespace duskmire::testing_support {

class GpuSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::filesystem::current_path(run_folder());
        gpu_ = new HeadlessGpu();
    }
    static void TearDownTestSuite() {
        delete gpu_;
        gpu_ = nullptr;
    }
    void SetUp() override { validation_messages().clear(); }
    void TearDown() override {
        gpu_->queue->wait_idle();
        for (const std::string& message : validation_messages()) ADD_FAILURE() << message;
    }

    static inline HeadlessGpu* gpu_ = nullptr;
};

// A render context of null handles: code that must stop before it reaches the device would
// crash on it instead of stopping with its message.
struct NoDevice {
    std::shared_ptr<gpu::Device> device;
    std::shared_ptr<gpu::MemoryAllocator> memory_allocator;
    std::shared_ptr<gpu::CommandBufferAllocator> command_buffer_allocator;
    std::shared_ptr<gpu::DescriptorSetAllocator> descriptor_set_allocator;
    std::shared_ptr<gpu::Queue> queue;
    std::shared_ptr<gpu::RenderPass> render_pass;

    RenderContext context() const {
        return {device, memory_allocator, command_buffer_allocator, descriptor_set_allocator,
                queue,  render_pass,      800.0f,                   600.0f};
    }
};

// The game font's glyph set at `size` pixels, its start-up lines left out of the output.
inline GlyphSet quiet_glyph_set(const RenderContext& context, float size) {
    ::testing::internal::CaptureStdout();
    GlyphSet set = load_glyph_set(FONT_PATH, context, size);
    ::testing::internal::GetCapturedStdout();
    return set;
}

// The record written last by the rendering of `c`.
inline const GlyphRecord& record_of(const GlyphSet& set, char32_t c) {
    for (const auto& [id, record] : set.glyphs) {
        if (record.ch == c) return record;
    }
    static const GlyphRecord none{};
    ADD_FAILURE() << "no glyph record for U+" << std::hex << static_cast<uint32_t>(c);
    return none;
}

}  // namespace duskmire::testing_support
