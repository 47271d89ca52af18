#include "plugin/Security/KeyAssetLoader.h"

#include <string>

#include "plugin/Security/SecurityError.h"

namespace VelmoPlugin::Security::detail {

platform::KeyAsset loadKeyAsset(std::string_view keyName) {
    // Read on every use: a key asset swapped on disk takes effect without a restart, and no
    // secret stays in memory longer than one operation needs it.
    std::optional<platform::KeyAsset> asset = platform::Resources::loadKeyAsset(keyName);
    if (!asset) {
        throw SecurityError(SecurityError::Kind::KeyAsset,
                            "key asset \"" + std::string(keyName) + "\" is missing or unreadable");
    }
    return std::move(*asset);
}

}  // namespace VelmoPlugin::Security::detail
