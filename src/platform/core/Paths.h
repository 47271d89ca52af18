#pragma once
// Where the game keeps what it writes: the persistent data path (settings, downloaded updates,
// caches, the device id). The runner sets it from its data-directory option before the first
// scene loads; until then it is the per-user data directory.
#include <filesystem>
#include <string>

namespace platform {

class Paths {
public:
    // Absolute, without a trailing "/". Never empty.
    static std::string persistentDataPath();
    // An empty path goes back to the per-user default. A relative path is made absolute against
    // the working directory, so later changes of directory do not move the data.
    static void setPersistentDataPath(const std::filesystem::path& path);
    // $XDG_DATA_HOME/runaway, else $HOME/.local/share/runaway, else ".runaway" in the working
    // directory.
    static std::filesystem::path defaultDataDir();
};

}  // namespace platform
