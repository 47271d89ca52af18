#pragma once
// The AES key asset: key and IV texts kept among the built-in resources, never in the code.
// DEFAULT_NAME is the resource the utilities' default key comes from.
#include <string>
#include <string_view>

namespace VelmoPlugin::Security {

class AESKey {
public:
    static constexpr std::string_view DEFAULT_NAME = "AESKey";

    std::string key;
    std::string iv;

    // The asset named keyName, read now. Raises SecurityError (Kind::KeyAsset) when it is missing.
    static AESKey Load(std::string_view keyName);
    static std::string Key(std::string_view keyName);
    static std::string IV(std::string_view keyName);
    static std::string DefaultKey() { return Key(DEFAULT_NAME); }
    static std::string DefaultIV() { return IV(DEFAULT_NAME); }
};

}  // namespace VelmoPlugin::Security
