#pragma once
// Writes asset bundles (zip archives, entries deflated), for the tools that prepare updates and
// for tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class BundleWriter {
public:
    struct Entry {
        std::string path;  // "ui/atlas.png", "Scenes/GameScene.scene"
        std::vector<std::uint8_t> bytes;
    };
    static Entry text(std::string path, std::string_view content) {
        return {std::move(path), std::vector<std::uint8_t>(content.begin(), content.end())};
    }

    // Replaces the file. Logs and returns false on failure (nothing is left behind then).
    static bool write(const std::filesystem::path& file, const std::vector<Entry>& entries);
};

}  // namespace platform
