#pragma once
// MD5 digests as 32 lower-case hexadecimal digits.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/crypto/TextEncoding.h"

namespace VelmoPlugin::Security {

class MD5Util {
public:
    // Of the text's UTF-8 bytes.
    static std::string GetMD5(std::string_view text);
    static std::string GetMD5(platform::ByteView bytes);
    // Of the file's whole content, streamed; a missing or unreadable file raises
    // std::filesystem::filesystem_error.
    static std::string GetMD5ForFile(const std::filesystem::path& filePath);
    // Ordinal comparison ignoring ASCII letter case (digests differing only in case are equal).
    static bool EqualIgnoreCase(std::string_view thiz, std::string_view other);
};

}  // namespace VelmoPlugin::Security
