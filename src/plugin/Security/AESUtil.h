#pragma once
// AES-CBC helpers. The text and byte forms are NOT interchangeable:
//  - text: key and IV are the UTF-8 bytes of the texts as they are (16/24/32 and 16 bytes), zero
//    padding, Base64 cipher text; errors raise SecurityError. Decryption strips trailing U+0000,
//    and a wrong key does not fail, it yields unreadable text.
//  - bytes: key and IV are space-padded (or cut) to 32 and 16 bytes, always AES-256, PKCS #7
//    padding; any failure gives an empty optional.
#include <optional>
#include <string>
#include <string_view>

#include "platform/crypto/TextEncoding.h"

namespace VelmoPlugin::Security {

class AESUtil {
public:
    static std::string Encrypt(std::string_view text, std::string_view key, std::string_view iv);
    static std::string Decrypt(std::string_view text, std::string_view key, std::string_view iv);

    static std::optional<platform::Bytes> Encrypt(platform::ByteView data, std::string_view key, std::string_view iv);
    static std::optional<platform::Bytes> Decrypt(platform::ByteView data, std::string_view key, std::string_view iv);

    // The byte forms' key preparation: the text padded with spaces to `size` characters (UTF-16
    // units; a longer text is left as it is), UTF-8 encoded, cut to exactly `size` bytes.
    static platform::Bytes PrepareByteKey(std::string_view text, std::size_t size);
};

}  // namespace VelmoPlugin::Security
