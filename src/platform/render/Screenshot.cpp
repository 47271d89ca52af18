/*
 * Writes RGBA8 images as PNG files and reads them back through stb, telling failure by the
 * returned value.
 */
#include "platform/render/Screenshot.h"

#include <filesystem>
#include <vector>

#include "platform/core/FileBytes.h"
#include "platform/core/Log.h"

#include <stb/stb_image.h>  // both compiled in StbImage.cpp
#include <stb/stb_image_write.h>

namespace platform {

bool Screenshot::writePng(const std::string& path, const Image& image) {
    // stb reads width × height × 4 bytes unchecked, so a 2 × 2 image needs at least 16.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        Log::warning("Screenshot: no image to write to " + path);
        return false;
    }
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // An error here is not thrown; the write below then fails and is reported.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // The last argument is the bytes from one row to the next: rows are packed without padding.
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        Log::warning("Screenshot: cannot write " + path);
        return false;
    }
    return true;
}

Image Screenshot::readPng(const std::string& path) {
    Image img;
    int w = 0, h = 0, n = 0;
    std::vector<unsigned char> bytes;
    if (!readFileBytes(path, bytes) || bytes.empty()) return img;
    // Asks for four channels whatever the file holds; n receives the file's own count.
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) return img;
    img.width = w;
    img.height = h;
    img.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return img;
}

}  // namespace platform
