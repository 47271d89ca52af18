#pragma once
// The content generator's pieces: each writes one or more glTF files under the output folder.
#include <filesystem>

namespace content {

// Track pieces, 3000 units along +x each, with prepared checkpoint data. Returns files written.
int writeTrackPieces(const std::filesystem::path& dir);
// Obstacle templates, the diamond and the magnet.
int writeItems(const std::filesystem::path& dir);
// The runner and the chasing enemy with their clips.
int writeCharacters(const std::filesystem::path& dir);

}  // namespace content
