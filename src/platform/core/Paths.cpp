/*
 * Resolves the data directory from an override held in one static path, or from the environment
 * when that is empty, and puts either through the same clean-up.
 */
#include "platform/core/Paths.h"

#include <cstdlib>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;
namespace {

// Built on first call; empty means no override. There is no lock, so set it before other threads
// read it.
fs::path& configured() {
    static fs::path path;
    return path;
}

std::string normalised(const fs::path& p) {
    std::error_code ec;
    fs::path abs = p.is_absolute() ? p : fs::absolute(p, ec);
    // If the working directory cannot be read, the path is kept as given instead of throwing.
    if (ec) abs = p;
    std::string text = abs.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

fs::path Paths::defaultDataDir() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "runaway";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/runaway";
    return fs::path(".runaway");
}

std::string Paths::persistentDataPath() {
    const fs::path& p = configured();
    return normalised(p.empty() ? defaultDataDir() : p);
}

void Paths::setPersistentDataPath(const fs::path& path) {
    configured() = path.empty() ? fs::path() : fs::path(normalised(path));
}

}  // namespace platform
