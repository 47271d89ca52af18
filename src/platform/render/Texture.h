#pragma once
// An image in memory: 8-bit RGBA pixels, rows from the top. Materials hold their base-colour
// texture as one (shared, not changed once loaded); the renderer keeps a GPU copy per id.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Texture {
public:
    Texture();
    // A copy is another texture, with an id of its own.
    Texture(const Texture& other);
    Texture& operator=(const Texture& other);

    // PNG (or any format stb_image reads). A missing or broken file logs "Texture: [file] why"
    // and gives null.
    static std::shared_ptr<Texture> load(const std::filesystem::path& file);
    static std::shared_ptr<Texture> decode(const std::vector<std::uint8_t>& bytes, const std::string& label);
    // As load, but a file whose bytes are those of one already decoded (and still held by
    // someone) gives that same texture: models that share an image decode it once.
    static std::shared_ptr<const Texture> loadShared(const std::filesystem::path& file);
    // The size in the image's header, without decoding it; false (logged) when it cannot be read.
    static bool readSize(const std::filesystem::path& file, int& width, int& height);

    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width × height × 4

    // Unique in the process, never reused: a texture freed and another made at the same address
    // are told apart by it.
    std::uint64_t id() const { return id_; }
    bool valid() const {
        return width > 0 && height > 0 && pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    }

private:
    std::uint64_t id_;
};

}  // namespace platform
