#pragma once
// Whole-file encryption with AESUtil: the text forms keep Base64 text in the file, the byte forms
// raw cipher bytes. File-system errors raise std::filesystem::filesystem_error; cipher errors are
// those of AESUtil.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/crypto/TextEncoding.h"

namespace VelmoPlugin::Security {

class AESFileUtil {
public:
    static std::string ReadAllText(const std::filesystem::path& path, std::string_view key, std::string_view iv);
    static void WriteAllText(const std::filesystem::path& path, std::string_view text, std::string_view key,
                             std::string_view iv);
    // An empty optional when the data does not decrypt.
    static std::optional<platform::Bytes> ReadAllBytes(const std::filesystem::path& path, std::string_view key,
                                                       std::string_view iv);
    static void WriteAllBytes(const std::filesystem::path& path, platform::ByteView bytes, std::string_view key,
                              std::string_view iv);
};

}  // namespace VelmoPlugin::Security
