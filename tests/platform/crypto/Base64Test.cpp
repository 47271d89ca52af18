/*
 * Checks encoding and decoding against published pairs, then the alphabet, the blanks that may be
 * skipped and the malformed texts that must give no value.
 */
#include <gtest/gtest.h>

#include "CryptoTestUtil.h"
#include "platform/crypto/Base64.h"

using platform::Base64;
using platform::TextEncoding;

TEST(Base64, MatchesRfc4648TestVectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Base64::encode(TextEncoding::bytesOf(plain)), encoded);
        const auto decoded = Base64::decode(encoded);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(crypto_test::asText(*decoded), plain);
    }
}

TEST(Base64, UsesStandardAlphabetWithoutLineBreaks) {
    // The 24 bits split into the six-bit values 62, 63, 62, 63, which are the two characters that
    // differ in the URL alphabet.
    const platform::Bytes bytes = {0xfb, 0xff, 0xbf};
    EXPECT_EQ(Base64::encode(bytes), "+/+/");
    // 200 bytes become 268 characters, longer than the 76 at which MIME encoders break lines.
    const std::string longText = Base64::encode(platform::Bytes(200, 0xAB));
    EXPECT_EQ(longText.find('\n'), std::string::npos);
    EXPECT_EQ(Base64::decode(longText), platform::Bytes(200, 0xAB));
}

TEST(Base64, SkipsBlanksAndRejectsInvalidText) {
    EXPECT_EQ(Base64::decode("Zm9v\r\nYmFy\n"), Base64::decode("Zm9vYmFy"));
    EXPECT_EQ(Base64::decode(" Zg== "), Base64::decode("Zg=="));
    // Covers missing or excess padding, padding before the end, URL alphabet characters, and
    // control or non-ASCII bytes.
    for (const char* bad : {"Zg=", "Zm9", "Zg", "Z===", "====", "Zg==Zg==", "Zm=v", "Zm9-", "Zm9_",
                            "Zm9v*A==", "Zm\x01v", "Zm9v\xc3\xa9"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Base64::decode(bad).has_value());
    }
}
