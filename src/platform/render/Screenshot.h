#pragma once
// Frames as images: PNG files of RGBA8 pixels, rows top first.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width × height × 4, top row first
    const uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

class Screenshot {
public:
    // Creates the folder when needed. False with a warning in the log when it cannot be written.
    static bool writePng(const std::string& path, const Image& image);
    // Empty image (width 0) when the file is missing or not an image.
    static Image readPng(const std::string& path);
};

}  // namespace platform
