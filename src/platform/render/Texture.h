#pragma once
// An image in memory: 8-bit RGBA pixels, rows from the top.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Texture {
public:
    // PNG (or any format stb_image reads). A missing or broken file logs "Texture: [file] why"
    // and gives null.
    static std::shared_ptr<Texture> load(const std::filesystem::path& file);
    static std::shared_ptr<Texture> decode(const std::vector<std::uint8_t>& bytes, const std::string& label);

    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width × height × 4
};

}  // namespace platform
