#pragma once
// Top-down SVG preview of prepared track curves: x to the right, z up the page.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace prepare_track {

struct Labelled {
    std::string name;
    platform::Vector3 position;
};

struct PreviewGroup {
    std::string title;
    std::vector<Labelled> checkpoints;        // raw, in path order
    std::vector<platform::Vector3> prepared;  // the 53 control points
    float length = 0;
};

// False, with a message on stderr, when the file could not be written.
bool writePreviewSvg(const std::filesystem::path& file, const std::vector<PreviewGroup>& groups);

}  // namespace prepare_track
