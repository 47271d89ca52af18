/*
 * Joins DESUtil's encryption with whole-file reads and writes. The text pair stores Base64 text
 * and the byte pair stores raw cipher bytes, so a file must be read with the same pair that wrote
 * it.
 */
#include "plugin/Security/DESFileUtil.h"

#include "plugin/Security/DESUtil.h"
#include "plugin/Security/FileIO.h"

namespace VelmoPlugin::Security {

std::string DESFileUtil::ReadAllText(const std::filesystem::path& path, std::string_view key, std::string_view iv) {
    // The reader drops a leading byte-order mark, which would otherwise reach the Base64 decoder.
    return DESUtil::Decrypt(detail::readWholeTextFile(path), key, iv);
}

void DESFileUtil::WriteAllText(const std::filesystem::path& path, std::string_view text, std::string_view key,
                               std::string_view iv) {
    // Encrypt first, so a cipher error leaves an existing file untouched.
    const std::string cipher = DESUtil::Encrypt(text, key, iv);
    detail::writeWholeFile(path, platform::TextEncoding::bytesOf(cipher));
}

platform::Bytes DESFileUtil::ReadAllBytes(const std::filesystem::path& path, std::string_view key,
                                          std::string_view iv) {
    // The temporary buffer lives until the return expression ends, so the view stays valid
    // throughout the decryption.
    return DESUtil::Decrypt(platform::ByteView(detail::readWholeFile(path)), key, iv);
}

void DESFileUtil::WriteAllBytes(const std::filesystem::path& path, platform::ByteView bytes, std::string_view key,
                                std::string_view iv) {
    const platform::Bytes cipher = DESUtil::Encrypt(bytes, key, iv);
    detail::writeWholeFile(path, cipher);
}

}  // namespace VelmoPlugin::Security
