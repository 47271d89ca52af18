#pragma once
// Built-in resources: files shipped in the game's resource folder "<assets>/Resources/", loaded by
// name (a relative path without extension, "/" separated) and type.
//
// The assets root is $RUNAWAY_ASSETS when set, else "<executable dir>/assets" when that exists,
// else the source tree's "assets". Loads are synchronous, read the file on every call and never
// throw: a missing or unreadable resource logs an error naming it and gives an empty optional.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ResourceType {
    Text,      // ".txt", ".json", ".xml", ".csv", ".bytes" as UTF-8 text
    Bytes,     // ".bytes", then the text extensions, as raw bytes
    KeyAsset,  // ".bytes" holding "key=" and "iv=" lines
};

// A cipher key and IV, as the texts the cipher helpers prepare into bytes.
struct KeyAsset {
    std::string key;
    std::string iv;
};

class Resources {
  public:
    static std::optional<std::string> loadText(std::string_view name);
    static std::optional<std::vector<std::uint8_t>> loadBytes(std::string_view name);
    // Key assets are deployment secrets. They are looked for first in a key folder chosen for the
    // build or the run ($RUNAWAY_KEY_DIR at run time, else the RUNAWAY_KEY_DIR the build was
    // configured with); only when neither is set do the development keys in the resource folder
    // serve. A key folder that lacks the asset is an error: it never falls back to development keys.
    // Nothing of the asset's content is ever logged.
    static std::optional<KeyAsset> loadKeyAsset(std::string_view name);

    // The file a resource name resolves to, or empty when the name is refused or nothing exists.
    static std::optional<std::filesystem::path> find(std::string_view name, ResourceType type);

    static std::filesystem::path assetsRoot();
    static std::filesystem::path resourceFolder() { return assetsRoot() / "Resources"; }
    // The key folder in force (run time before build time), empty for the development keys.
    static std::filesystem::path keyFolder();

    // A resource name is relative, non-empty, and has no "." or ".." parts, so it cannot reach
    // outside the resource folder.
    static bool isValidName(std::string_view name);
};

}  // namespace platform
