#pragma once
// Internal: reads a key asset for AESKey and DESKey, raising SecurityError when it is missing.
#include <string_view>

#include "platform/assets/Resources.h"

namespace VelmoPlugin::Security::detail {

platform::KeyAsset loadKeyAsset(std::string_view keyName);

}  // namespace VelmoPlugin::Security::detail
