#include "renderer_vulkan/load_texture.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <span>

#include <spng.h>

#include "platform/fatal.h"
#include "renderer_vulkan/gpu/buffer.h"

namespace duskmire {

namespace {

struct SpngContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) fatal("Could not load texture file " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    if (file.bad()) fatal("Could not load texture file " + path);
    return bytes;
}

}  // namespace

Picture read_picture(const std::string& path) {
    const std::vector<uint8_t> file = read_file(path);
    std::unique_ptr<spng_ctx, SpngContextDeleter> context(spng_ctx_new(0));
    if (context == nullptr) fatal("Could not decode texture file " + path);
    spng_ihdr header{};
    if (spng_set_png_buffer(context.get(), file.data(), file.size()) != 0 ||
        spng_get_ihdr(context.get(), &header) != 0) {
        fatal("Could not read the PNG header of " + path);
    }
    size_t size = 0;
    if (spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size) != 0) {
        fatal("Could not decode texture file " + path);
    }
    Picture picture{header.width, header.height, std::vector<uint8_t>(size, 0)};
    if (spng_decode_image(context.get(), picture.rgba.data(), size, SPNG_FMT_RGBA8, 0) != 0) {
        fatal("Could not decode texture file " + path);
    }
    return picture;
}

std::shared_ptr<gpu::ImageView> upload_texture(gpu::CommandBufferBuilder& builder,
                                               gpu::MemoryAllocator& allocator,
                                               const Picture& picture) {
    std::shared_ptr<gpu::Buffer> staging = gpu::Buffer::from_data<uint8_t>(
        allocator, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, std::span<const uint8_t>(picture.rgba));
    std::shared_ptr<gpu::Image> image = gpu::Image::create(
        allocator, {VK_FORMAT_R8G8B8A8_SRGB,
                    {picture.width, picture.height},
                    VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT});
    builder.copy_buffer_to_image(std::move(staging), image);
    return gpu::ImageView::create(std::move(image));
}

std::shared_ptr<gpu::ImageView> load_texture(gpu::CommandBufferBuilder& builder,
                                             gpu::MemoryAllocator& allocator,
                                             const std::string& path) {
    return upload_texture(builder, allocator, read_picture(path));
}

}  // namespace duskmire
