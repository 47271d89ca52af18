/*
 * Loads a named key asset and moves its two strings into a DESKey. Key and IV each do a full load,
 * so code that needs both should call Load once.
 */
#include "plugin/Security/DESKey.h"

#include "plugin/Security/KeyAssetLoader.h"

namespace VelmoPlugin::Security {

DESKey DESKey::Load(std::string_view keyName) {
    platform::KeyAsset asset = detail::loadKeyAsset(keyName);
    return DESKey{std::move(asset.key), std::move(asset.iv)};
}

std::string DESKey::Key(std::string_view keyName) { return Load(keyName).key; }

std::string DESKey::IV(std::string_view keyName) { return Load(keyName).iv; }

}  // namespace VelmoPlugin::Security
