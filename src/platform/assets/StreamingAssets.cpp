#include "platform/assets/StreamingAssets.h"

#include "platform/assets/Resources.h"

namespace platform {
namespace {

std::string& configured() {
    static std::string folder;
    return folder;
}

}  // namespace

std::string StreamingAssets::path() {
    std::string folder = configured().empty() ? (Resources::assetsRoot() / "StreamingAssets").string() : configured();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

void StreamingAssets::setPath(const std::filesystem::path& folder) { configured() = folder.string(); }

std::string StreamingAssets::url(std::string_view relative) {
    std::string joined = path();
    if (!relative.empty() && relative.front() != '/') joined.push_back('/');
    joined.append(relative);
    if (joined.find("://") != std::string::npos) return joined;
    return "file://" + joined;
}

}  // namespace platform
