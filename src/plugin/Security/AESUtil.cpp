/*
 * Wraps the platform's AES-CBC cipher in two pairs of overloads, chosen by whether the data is
 * text or bytes. The text pair reports failure through detail::take and raiseBadBase64, the byte
 * pair logs a warning and returns nullopt.
 */
#include "plugin/Security/AESUtil.h"

#include "platform/core/Log.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Cipher.h"
#include "plugin/Security/CipherErrors.h"

namespace VelmoPlugin::Security {

using platform::Base64;
using platform::Bytes;
using platform::ByteView;
using platform::Cipher;
using platform::CipherPadding;
using platform::TextEncoding;

std::string AESUtil::Encrypt(std::string_view text, std::string_view key, std::string_view iv) {
    const Bytes cipher =
        detail::take("AESUtil.Encrypt", Cipher::aesCbcEncrypt(TextEncoding::bytesOf(key), TextEncoding::bytesOf(iv),
                                                              TextEncoding::bytesOf(text), CipherPadding::Zeros));
    return Base64::encode(cipher);
}

std::string AESUtil::Decrypt(std::string_view text, std::string_view key, std::string_view iv) {
    const std::optional<Bytes> cipher = Base64::decode(text);
    // This has to raise, because *cipher is dereferenced below.
    if (!cipher) detail::raiseBadBase64("AESUtil.Decrypt");
    Bytes plain = detail::take(
        "AESUtil.Decrypt",
        Cipher::aesCbcDecrypt(TextEncoding::bytesOf(key), TextEncoding::bytesOf(iv), *cipher, CipherPadding::Zeros));
    // Zero padding cannot tell padding from text, so every trailing NUL goes.
    while (!plain.empty() && plain.back() == 0) plain.pop_back();
    return TextEncoding::utf8FromBytes(plain);
}

Bytes AESUtil::PrepareByteKey(std::string_view text, std::size_t size) {
    Bytes bytes(TextEncoding::bytesOf(text).begin(), TextEncoding::bytesOf(text).end());
    const std::size_t length = TextEncoding::utf16Length(text);
    // Padding counts UTF-16 units, not bytes: "é" with size 16 is one unit, gets 15 spaces and
    // reaches 17 bytes, so the resize drops the last space.
    if (length < size) bytes.insert(bytes.end(), size - length, static_cast<std::uint8_t>(' '));
    // Well-formed UTF-8 has at least one byte per UTF-16 unit, so this cuts and never adds zeros;
    // the cut may split a multi-byte character.
    bytes.resize(size);
    return bytes;
}

std::optional<Bytes> AESUtil::Encrypt(ByteView data, std::string_view key, std::string_view iv) {
    platform::CipherResult result =
        Cipher::aesCbcEncrypt(PrepareByteKey(key, 32), PrepareByteKey(iv, 16), data, CipherPadding::Pkcs7);
    if (!result) {
        platform::Log::warning("AESUtil.Encrypt: " + result.message);
        return std::nullopt;
    }
    return std::move(result.bytes);
}

// Key and IV must be prepared exactly as in Encrypt, or existing data no longer decrypts. An empty
// optional means failure, while an optional holding no bytes is the valid result for empty data.
std::optional<Bytes> AESUtil::Decrypt(ByteView data, std::string_view key, std::string_view iv) {
    platform::CipherResult result =
        Cipher::aesCbcDecrypt(PrepareByteKey(key, 32), PrepareByteKey(iv, 16), data, CipherPadding::Pkcs7);
    if (!result) {
        platform::Log::warning("AESUtil.Decrypt: " + result.message);
        return std::nullopt;
    }
    return std::move(result.bytes);
}

}  // namespace VelmoPlugin::Security
