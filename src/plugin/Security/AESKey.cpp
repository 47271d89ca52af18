/*
 * Reads key assets by name; Key and IV each load the whole asset, so a caller needing both reads
 * it once through Load.
 */
#include "plugin/Security/AESKey.h"

#include "plugin/Security/KeyAssetLoader.h"

namespace VelmoPlugin::Security {

AESKey AESKey::Load(std::string_view keyName) {
    platform::KeyAsset asset = detail::loadKeyAsset(keyName);
    return AESKey{std::move(asset.key), std::move(asset.iv)};
}

std::string AESKey::Key(std::string_view keyName) { return Load(keyName).key; }

std::string AESKey::IV(std::string_view keyName) { return Load(keyName).iv; }

}  // namespace VelmoPlugin::Security
