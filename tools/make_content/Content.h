#pragma once
// The content generator's pieces: each writes one or more glTF files under the output folder.
#include <filesystem>

namespace content {

// The road: its half width, the lanes' centres, the painted lines (across, from the centre
// line) and the dashes' length and period along it.
constexpr float kRoadHalfWidth = 26;
constexpr float kLaneCentres[] = {-16, 0, 16};
constexpr float kLaneLine = 8;
constexpr float kEdgeLine = 23.2f;
constexpr float kDashLength = 10;
constexpr float kDashPeriod = 20;
// The road's texture covers this much road along it (a whole number of dashes; the pieces'
// length is a whole number of it, so it runs on across every join).
constexpr float kRoadTextureLength = 40;
constexpr const char* kRoadTextureFile = "Road.png";

// The road's surface texture (asphalt, lane lines).
bool writeRoadTexture(const std::filesystem::path& file);

// Track pieces, 3000 units along +x each, with prepared checkpoint data. Returns files written.
int writeTrackPieces(const std::filesystem::path& dir);
// Obstacle templates, the diamond and the magnet.
int writeItems(const std::filesystem::path& dir);
// The runner and the chasing enemy with their clips.
int writeCharacters(const std::filesystem::path& dir);
// The outfits' hats, rigid, for the runner's head joint.
int writeHats(const std::filesystem::path& dir);

}  // namespace content
