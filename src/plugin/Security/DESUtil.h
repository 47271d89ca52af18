#pragma once
// DES-CBC helpers with PKCS #7 padding. Key and IV are 8 ASCII characters each (anything outside
// ASCII counts as '?'); text travels as UTF-8 inside and Base64 outside. Every failure (bad
// Base64, key or IV of the wrong length, bad padding) raises SecurityError for the caller to handle.
#include <string>
#include <string_view>

#include "platform/crypto/TextEncoding.h"

namespace VelmoPlugin::Security {

class DESUtil {
public:
    static std::string Encrypt(std::string_view text, std::string_view key, std::string_view iv);
    static std::string Decrypt(std::string_view text, std::string_view key, std::string_view iv);
    static platform::Bytes Encrypt(platform::ByteView bytes, std::string_view key, std::string_view iv);
    static platform::Bytes Decrypt(platform::ByteView bytes, std::string_view key, std::string_view iv);

    // The same with the DESKey asset's default key and IV.
    static std::string DefaultEncrypt(std::string_view text);
    static std::string DefaultDecrypt(std::string_view text);
    static platform::Bytes DefaultEncrypt(platform::ByteView bytes);
    static platform::Bytes DefaultDecrypt(platform::ByteView bytes);
};

}  // namespace VelmoPlugin::Security
