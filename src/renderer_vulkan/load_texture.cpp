/*
 * Decodes a PNG file to RGBA bytes on the CPU, then records the upload of such bytes into a
 * sampled image. `load_texture` runs the whole path: limits from the allocator's device,
 * `read_picture` for the pixels, `upload_texture` for the sRGB format, `upload_pixels` for the
 * buffer, image and copy. The upload half takes its pixels from memory and knows no file, so it
 * can also be entered directly. The copy is only recorded on the caller's builder.
 */
#include "renderer_vulkan/load_texture.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>

#include <spng.h>

#include "platform/fatal.h"
#include "platform/file_bytes.h"
#include "renderer_vulkan/gpu/buffer.h"

namespace duskmire {

namespace {

struct SpngContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// Being [[noreturn]], a call ends the path it stands on: code after a failed check can rely on the
// check having passed.
[[noreturn]] void picture_fatal(const std::string& path, const std::string& reason) {
    fatal("Could not load texture file " + path + ": " + reason);
}

std::string size_text(uint32_t width, uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Why a picture of this size cannot be used, or nothing when it can.
std::optional<std::string> size_fault(const spng_ihdr& header, const PictureLimits& limits) {
    // A side equal to the limit passes: with a limit of 4096, 4096 x 16 is accepted and 4097 x 16
    // refused.
    if (header.width > limits.max_side || header.height > limits.max_side) {
        return "its " + size_text(header.width, header.height) +
               " pixels exceed the largest image the graphics device allows, " +
               size_text(limits.max_side, limits.max_side);
    }
    // Equality passes here too: 4 pixels are enough for 4 frames, 3 are not.
    if (header.width < limits.min_width) {
        return "it is " + std::to_string(header.width) + " pixels wide, too narrow for its " +
               std::to_string(limits.min_width) + " frames";
    }
    return std::nullopt;
}

}  // namespace

PictureLimits picture_limits(const gpu::Device& device, uint32_t frames) {
    // A count of 0 is raised to 1, so the narrowest accepted width is never 0.
    return {device.properties().limits.maxImageDimension2D, std::max(frames, 1u)};
}

Picture read_picture(const std::string& path, const PictureLimits& limits) {
    const FileBytes file = read_file_bytes(path);
    if (!file.ok()) picture_fatal(path, file.error);
    std::unique_ptr<spng_ctx, SpngContextDeleter> context(spng_ctx_new(0));
    if (context == nullptr) picture_fatal(path, "the PNG decoder could not start");
    spng_ihdr header{};
    // The decoder reads from these bytes without copying them, so `file` must outlive `context`;
    // declared first, it is destroyed last.
    int error = spng_set_png_buffer(context.get(), file.bytes.data(), file.bytes.size());
    // Skipped after a failure, so `error` keeps the first one for the message.
    if (error == 0) error = spng_get_ihdr(context.get(), &header);
    if (error != 0) {
        picture_fatal(path, std::string("not a PNG file (") + spng_strerror(error) + ")");
    }
    // Must stay ahead of the allocation below, whose size follows from the header's width and
    // height.
    if (const std::optional<std::string> fault = size_fault(header, limits)) {
        picture_fatal(path, *fault);
    }
    size_t size = 0;
    error = spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size);
    if (error != 0) picture_fatal(path, spng_strerror(error));
    // Sized by the decoder for the same format the decode call names; the two must change
    // together. A 2 x 3 picture takes 2 * 3 * 4 = 24 bytes.
    Picture picture{header.width, header.height, std::vector<uint8_t>(size, 0)};
    error = spng_decode_image(context.get(), picture.rgba.data(), size, SPNG_FMT_RGBA8, 0);
    if (error != 0) picture_fatal(path, spng_strerror(error));
    return picture;
}

std::shared_ptr<gpu::ImageView> upload_pixels(gpu::CommandBufferBuilder& builder,
                                              gpu::MemoryAllocator& allocator, VkFormat format,
                                              uint32_t width, uint32_t height,
                                              std::span<const uint8_t> pixels) {
    std::shared_ptr<gpu::Buffer> staging =
        gpu::Buffer::from_data<uint8_t>(allocator, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, pixels);
    std::shared_ptr<gpu::Image> image = gpu::Image::create(
        allocator,
        {format, {width, height}, VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT});
    // The staging handle is finished with and moved away, while `image` is passed as a copy
    // because the view still needs it.
    builder.copy_buffer_to_image(std::move(staging), image);
    return gpu::ImageView::create(std::move(image));
}

std::shared_ptr<gpu::ImageView> upload_texture(gpu::CommandBufferBuilder& builder,
                                               gpu::MemoryAllocator& allocator,
                                               const Picture& picture) {
    // With an sRGB format the sampler converts colour to linear values and leaves alpha as stored.
    return upload_pixels(builder, allocator, VK_FORMAT_R8G8B8A8_SRGB, picture.width,
                         picture.height, picture.rgba);
}

std::shared_ptr<gpu::ImageView> load_texture(gpu::CommandBufferBuilder& builder,
                                             gpu::MemoryAllocator& allocator,
                                             const std::string& path) {
    return upload_texture(builder, allocator,
                          read_picture(path, picture_limits(*allocator.device())));
}

}  // namespace duskmire
