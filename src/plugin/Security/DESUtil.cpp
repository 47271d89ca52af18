/*
 * Runs DES-CBC on bytes and builds the text forms on top of that. Text encryption goes from text
 * to bytes to cipher to Base64, and decryption runs the same steps backwards. The default variants
 * load the key asset on each call and then use the same overloads.
 */
#include "plugin/Security/DESUtil.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/Cipher.h"
#include "plugin/Security/CipherErrors.h"
#include "plugin/Security/DESKey.h"

namespace VelmoPlugin::Security {

using platform::Base64;
using platform::Bytes;
using platform::ByteView;
using platform::Cipher;
using platform::TextEncoding;

Bytes DESUtil::Encrypt(ByteView bytes, std::string_view key, std::string_view iv) {
    // take either returns the cipher's bytes or throws with this operation name at the front of
    // the message.
    return detail::take("DESUtil.Encrypt",
                        Cipher::desCbcEncrypt(TextEncoding::asciiBytes(key), TextEncoding::asciiBytes(iv), bytes));
}

Bytes DESUtil::Decrypt(ByteView bytes, std::string_view key, std::string_view iv) {
    return detail::take("DESUtil.Decrypt",
                        Cipher::desCbcDecrypt(TextEncoding::asciiBytes(key), TextEncoding::asciiBytes(iv), bytes));
}

std::string DESUtil::Encrypt(std::string_view text, std::string_view key, std::string_view iv) {
    return Base64::encode(Encrypt(TextEncoding::bytesOf(text), key, iv));
}

std::string DESUtil::Decrypt(std::string_view text, std::string_view key, std::string_view iv) {
    const std::optional<Bytes> cipher = Base64::decode(text);
    // Bad Base64 is raised as a Data error before the key is looked at, so it hides a wrong key
    // length.
    if (!cipher) detail::raiseBadBase64("DESUtil.Decrypt");
    // The explicit ByteView selects the byte overload, whose plain bytes then become UTF-8 text.
    return TextEncoding::utf8FromBytes(Decrypt(ByteView(*cipher), key, iv));
}

std::string DESUtil::DefaultEncrypt(std::string_view text) {
    const DESKey k = DESKey::Load(DESKey::DEFAULT_NAME);
    return Encrypt(text, k.key, k.iv);
}

std::string DESUtil::DefaultDecrypt(std::string_view text) {
    const DESKey k = DESKey::Load(DESKey::DEFAULT_NAME);
    return Decrypt(text, k.key, k.iv);
}

Bytes DESUtil::DefaultEncrypt(ByteView bytes) {
    const DESKey k = DESKey::Load(DESKey::DEFAULT_NAME);
    return Encrypt(bytes, k.key, k.iv);
}

Bytes DESUtil::DefaultDecrypt(ByteView bytes) {
    const DESKey k = DESKey::Load(DESKey::DEFAULT_NAME);
    return Decrypt(bytes, k.key, k.iv);
}

}  // namespace VelmoPlugin::Security
