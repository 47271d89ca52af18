/*
 * Tests the two forms of AESUtil side by side. The text form takes the key and IV bytes as they
 * are, pads with zeros, returns Base64 and throws SecurityError on bad input. The byte form first
 * stretches or cuts key and IV to 32 and 16 bytes, pads with PKCS #7 and returns an empty optional
 * on failure. Known vectors, length tables and round trips fix each form, and the last test shows
 * that their outputs differ even for the same key.
 */
#include <functional>

#include "SecurityTestUtil.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Cipher.h"
#include "plugin/Security/AESUtil.h"
#include "plugin/Security/SecurityError.h"

using platform::Bytes;
using security_test::hex;
using VelmoPlugin::Security::AESUtil;
using VelmoPlugin::Security::SecurityError;

namespace {

const std::string kKey16 = "0123456789abcdef";
const std::string kIv16 = "fedcba9876543210";

// Copies byte for byte with no decoding, so it can also build raw key and IV strings.
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Returns the kind of the SecurityError that f throws. If nothing is thrown it records a failure
// and returns KeyAsset, which no caller here expects, so the comparison fails as well. Other
// exception types pass through.
SecurityError::Kind kindOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const SecurityError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no SecurityError";
    return SecurityError::Kind::KeyAsset;
}

}  // namespace

TEST(AESUtilText, UsesKeyBytesAsTheyAreZeroPaddingAndBase64) {
    // NIST SP 800-38A F.2.1 through the text form: raw key/IV bytes, aligned text, no padding block.
    const std::string key = text(hex("2b7e151628aed2a6abf7158809cf4f3c"));
    const std::string iv = text(hex("000102030405060708090a0b0c0d0e0f"));
    // These 32 bytes fill two blocks exactly, so the cipher text has the same length. They are not
    // valid UTF-8, which is why the decrypted result is compared after the same byte-to-text
    // conversion.
    const std::string plain = text(hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"));
    const Bytes expected = hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
    EXPECT_EQ(AESUtil::Encrypt(plain, key, iv), platform::Base64::encode(expected));
    EXPECT_EQ(AESUtil::Decrypt(platform::Base64::encode(expected), key, iv),
              platform::TextEncoding::utf8FromBytes(platform::TextEncoding::bytesOf(plain)));
}

TEST(AESUtilText, LengthsAndRoundTrips) {
    struct Case {
        std::string plain;
        std::size_t base64Length;
    };
    // Length is rounded up to whole 16-byte blocks, then to Base64 groups: 3 bytes give 16 and so
    // 24 characters, while 17 bytes give 32 and so 44.
    const Case cases[] = {
        {"abc", 24},                                              // one block
        {"0123456789ABCDEF", 24},                                 // aligned: no padding block
        {"", 0},                                                  // empty stays empty
        {"0123456789ABCDEFG", 44},                                // two blocks
        {"Gr\xc3\xbc\xc3\x9f\x65 \xe4\xb8\xad\xe6\x96\x87", 24},  // UTF-8 text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        const std::string cipher = AESUtil::Encrypt(c.plain, kKey16, kIv16);
        EXPECT_EQ(cipher.size(), c.base64Length);
        EXPECT_EQ(AESUtil::Decrypt(cipher, kKey16, kIv16), c.plain);
    }
}

TEST(AESUtilText, AcceptsAllThreeKeySizes) {
    for (const std::string& key : {std::string(16, 'k'), std::string(24, 'k'), std::string(32, 'k')}) {
        EXPECT_EQ(AESUtil::Decrypt(AESUtil::Encrypt("level 7", key, kIv16), key, kIv16), "level 7");
    }
    // The key length selects the AES variant, so the same text under 16 and 32 bytes of "k" must
    // not encrypt alike.
    EXPECT_NE(AESUtil::Encrypt("x", std::string(16, 'k'), kIv16), AESUtil::Encrypt("x", std::string(32, 'k'), kIv16));
}

TEST(AESUtilText, TrailingNulsAreLostAndAWrongKeyGivesOtherText) {
    // The explicit length 4 keeps the two nuls in the string. After decryption they look the same
    // as zero padding and are stripped with it.
    EXPECT_EQ(AESUtil::Decrypt(AESUtil::Encrypt(std::string("ab\0\0", 4), kKey16, kIv16), kKey16, kIv16), "ab");
    const std::string cipher = AESUtil::Encrypt("12345", kKey16, kIv16);
    std::string garbled;
    // Zero padding carries nothing to verify, so a different key of valid length decrypts without
    // an error and merely yields other text.
    ASSERT_NO_THROW(garbled = AESUtil::Decrypt(cipher, "another-16-bytes", kIv16));
    EXPECT_NE(garbled, "12345");
}

TEST(AESUtilText, RaisesOnBadKeyIvOrCipherText) {
    using Kind = SecurityError::Kind;
    // The text form never adjusts a key: 5 and 17 bytes are both refused, as is a 2-byte IV.
    EXPECT_EQ(kindOf([] { AESUtil::Encrypt("x", "short", kIv16); }), Kind::Key);
    EXPECT_EQ(kindOf([] { AESUtil::Encrypt("x", std::string(17, 'k'), kIv16); }), Kind::Key);
    EXPECT_EQ(kindOf([] { AESUtil::Encrypt("x", kKey16, "iv"); }), Kind::Key);
    EXPECT_EQ(kindOf([] { AESUtil::Decrypt("not base64!", kKey16, kIv16); }), Kind::Data);
    EXPECT_EQ(kindOf([] { AESUtil::Decrypt("QUJD", kKey16, kIv16); }),
              Kind::Data);  // 3 bytes: no whole block
}

TEST(AESUtilBytes, PrepareKeySpacePadsShortAndCutsLongKeys) {
    EXPECT_EQ(text(AESUtil::PrepareByteKey("abcde", 32)), "abcde" + std::string(27, ' '));
    EXPECT_EQ(text(AESUtil::PrepareByteKey(std::string(40, 'x') + "!", 32)), std::string(32, 'x'));
    // Padding counts characters, then the UTF-8 bytes are cut: 30 x "é" is 60 bytes, cut to 32.
    std::string accents;
    for (int k = 0; k < 30; ++k) accents += "\xc3\xa9";
    EXPECT_EQ(text(AESUtil::PrepareByteKey(accents, 32)), accents.substr(0, 32));
    // One character is padded with 15 spaces to 16 characters, which makes 17 bytes; the cut to 16
    // drops one space and leaves 14.
    EXPECT_EQ(text(AESUtil::PrepareByteKey("\xc3\xa9", 16)), "\xc3\xa9" + std::string(14, ' '));
}

TEST(AESUtilBytes, IsAes256Pkcs7WithPreparedKey) {
    const Bytes data(16, 0x5A);
    const auto cipher = AESUtil::Encrypt(data, "abcde", "iv");
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(cipher->size(), 32u);  // PKCS #7 adds a whole block
    // Rebuilds the result from the prepared key and IV with the platform cipher, so a change in
    // preparation or padding shows up as a mismatch.
    const auto direct = platform::Cipher::aesCbcEncrypt(
        AESUtil::PrepareByteKey("abcde", 32), AESUtil::PrepareByteKey("iv", 16), data, platform::CipherPadding::Pkcs7);
    EXPECT_EQ(*cipher, direct.bytes);
    EXPECT_EQ(AESUtil::Decrypt(*cipher, "abcde", "iv"), data);
    // Empty data still encrypts to one padding block, so it round trips to empty bytes. Empty
    // cipher text, by contrast, is a failure in the next test.
    EXPECT_EQ(AESUtil::Decrypt(*AESUtil::Encrypt(Bytes{}, "k", "i"), "k", "i"), Bytes{});
}

TEST(AESUtilBytes, FailuresGiveEmptyOptional) {
    // 40 bytes are padded to 48; dropping one below leaves 47, which is no whole number of blocks.
    const Bytes cipher = *AESUtil::Encrypt(Bytes(40, 7), "the key", "the iv");
    EXPECT_FALSE(AESUtil::Decrypt(Bytes(cipher.begin(), cipher.end() - 1), "the key", "the iv").has_value());
    EXPECT_FALSE(AESUtil::Decrypt(Bytes(15, 0), "the key", "the iv").has_value());
    EXPECT_FALSE(AESUtil::Decrypt(Bytes{}, "the key", "the iv").has_value());
    // With this key the last block's padding check fails.
    EXPECT_FALSE(AESUtil::Decrypt(cipher, "not the key", "the iv").has_value());
}

TEST(AESUtil, TextAndByteFormsAreNotInterchangeable) {
    // Key and IV already have their full lengths, so preparation leaves them unchanged and the
    // padding is the difference being tested.
    const std::string key(32, 'K');
    const std::string iv(16, 'V');
    const std::string viaText = AESUtil::Encrypt("sixteen chars!!!", key, iv);
    const auto viaBytes = AESUtil::Encrypt(platform::TextEncoding::bytesOf("sixteen chars!!!"), key, iv);
    ASSERT_TRUE(viaBytes.has_value());
    EXPECT_NE(platform::Base64::decode(viaText), viaBytes);  // 16 bytes vs 32 bytes
}
