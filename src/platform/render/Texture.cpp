/*
 * Decodes images into RGBA8 textures and shares decoded ones between callers. load() and
 * loadShared() read a file's bytes and hand them to decode(); loadShared() first looks in a map,
 * guarded by a mutex, for a texture still held that came from the same path and bytes. Each
 * texture object gets a number of its own.
 */
#include "platform/render/Texture.h"

#include <atomic>
#include <limits>
#include <mutex>
#include <unordered_map>

#include <stb/stb_image.h>  // compiled in StbImage.cpp

#include "platform/core/FileBytes.h"
#include "platform/core/Log.h"

namespace platform {

namespace {
// Relaxed order is enough: the numbers only have to differ, and no other data is published through
// them.
std::uint64_t nextTextureId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

Texture::Texture() : id_(nextTextureId()) {}

// A copy's pixels can change apart from the original's, so it takes a new number.
Texture::Texture(const Texture& o)
    : name(o.name), width(o.width), height(o.height), pixels(o.pixels), id_(nextTextureId()) {}

Texture& Texture::operator=(const Texture& o) {
    if (this != &o) {
        name = o.name;
        width = o.width;
        height = o.height;
        pixels = o.pixels;
        // The contents were replaced, so the old number must not stand for them; self-assignment
        // keeps it.
        id_ = nextTextureId();
    }
    return *this;
}

std::shared_ptr<Texture> Texture::decode(const std::vector<std::uint8_t>& bytes, const std::string& label) {
    // stb takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        Log::error("Texture: [" + label + "] empty or too large");
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        Log::error("Texture: [" + label +
                   "] cannot be decoded: " + (stbi_failure_reason() ? stbi_failure_reason() : "?"));
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    // A label of "ui/door.png" gives the name "door".
    t->name = std::filesystem::path(label).stem().string();
    t->width = w;
    t->height = h;
    t->pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return t;
}

std::shared_ptr<const Texture> Texture::loadShared(const std::filesystem::path& file) {
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(file, bytes)) {
        Log::error("Texture: [" + file.string() + "] cannot be read");
        return nullptr;
    }
    // By the file's bytes, not its name: a file written again decodes again.
    struct Decoded {
        std::vector<std::uint8_t> bytes;
        // Weak, so the map alone does not keep a texture alive; the bytes stay until a later call
        // sweeps the entry out.
        std::weak_ptr<const Texture> texture;
    };
    static std::mutex mutex;
    static std::unordered_map<std::string, Decoded> decoded;
    // "a/../b.png" and "b.png" share an entry.
    const std::string key = file.lexically_normal().string();
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Those no one holds any more are let go as others come.
        for (auto it = decoded.begin(); it != decoded.end();)
            it = it->second.texture.expired() ? decoded.erase(it) : std::next(it);
        if (auto it = decoded.find(key); it != decoded.end() && it->second.bytes == bytes)
            if (auto held = it->second.texture.lock()) return held;
    }
    // Decoded without the lock, so other threads need not wait. Two that miss together each
    // decode, and the later entry replaces the earlier.
    std::shared_ptr<const Texture> texture = decode(bytes, file.string());
    if (!texture) return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    decoded[key] = {std::move(bytes), texture};
    return texture;
}

bool Texture::readSize(const std::filesystem::path& file, int& width, int& height) {
    std::vector<std::uint8_t> bytes;
    int channels = 0;
    // Only the image's header is parsed for its size; no pixels are decoded.
    if (!readFileBytes(file, bytes) || bytes.empty() ||
        bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()) ||
        !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels) ||
        width <= 0 || height <= 0) {
        Log::error("Texture: [" + file.string() + "] cannot be read as an image");
        return false;
    }
    return true;
}

std::shared_ptr<Texture> Texture::load(const std::filesystem::path& file) {
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(file, bytes)) {
        Log::error("Texture: [" + file.string() + "] cannot be read");
        return nullptr;
    }
    return decode(bytes, file.string());
}

}  // namespace platform
