/*
 * Joins whole-file reading and writing with AESUtil's two cipher formats. A file must be read back
 * with the form that wrote it, since the text and byte forms differ in encoding, key preparation
 * and padding.
 */
#include "plugin/Security/AESFileUtil.h"

#include "plugin/Security/AESUtil.h"
#include "plugin/Security/FileIO.h"
#include "plugin/Security/SecurityError.h"

namespace VelmoPlugin::Security {

std::string AESFileUtil::ReadAllText(const std::filesystem::path& path, std::string_view key, std::string_view iv) {
    return AESUtil::Decrypt(detail::readWholeTextFile(path), key, iv);
}

void AESFileUtil::WriteAllText(const std::filesystem::path& path, std::string_view text, std::string_view key,
                               std::string_view iv) {
    // Encrypt first, so a cipher error leaves an existing file untouched.
    const std::string cipher = AESUtil::Encrypt(text, key, iv);
    detail::writeWholeFile(path, platform::TextEncoding::bytesOf(cipher));
}

std::optional<platform::Bytes> AESFileUtil::ReadAllBytes(const std::filesystem::path& path, std::string_view key,
                                                         std::string_view iv) {
    // The buffer read from the file is a temporary that lives until this full expression ends, so
    // the view stays valid throughout Decrypt; a view kept in a variable would outlive its buffer.
    return AESUtil::Decrypt(platform::ByteView(detail::readWholeFile(path)), key, iv);
}

void AESFileUtil::WriteAllBytes(const std::filesystem::path& path, platform::ByteView bytes, std::string_view key,
                                std::string_view iv) {
    const std::optional<platform::Bytes> cipher = AESUtil::Encrypt(bytes, key, iv);
    // Writing nothing in place of the file would lose it; report instead.
    if (!cipher) throw SecurityError(SecurityError::Kind::Key, "AESFileUtil.WriteAllBytes: encryption failed");
    detail::writeWholeFile(path, *cipher);
}

}  // namespace VelmoPlugin::Security
