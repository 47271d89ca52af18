/*
 * Checks the conversions between bytes, UTF-8 text, ASCII, UTF-16 length and hex on literal inputs
 * with exact expected results. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "CryptoTestUtil.h"
#include "platform/crypto/TextEncoding.h"

using platform::TextEncoding;

TEST(TextEncoding, Utf8FromBytesKeepsValidTextAndReplacesIllFormedSequences) {
    struct Case {
        const char* what;
        const char* bytes;
        const char* expected;
    };
    // The number of replacement characters (EF BF BD) matters as much as their presence. A cut-off
    // but so far valid sequence such as E4 B8 gives one, while C0 AF gives two, because C0 can
    // start no valid sequence and AF is then a stray byte.
    const Case cases[] = {
        {"ASCII", "abc", "abc"},
        {"two, three and four byte characters", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80",
         "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
        {"stray continuation byte", "a\x80z", "a\xef\xbf\xbdz"},
        {"truncated sequence at the end", "a\xe4\xb8", "a\xef\xbf\xbd"},
        {"truncated sequence before ASCII", "\xe4\xb8z", "\xef\xbf\xbdz"},
        {"overlong encoding", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"surrogate code point", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"invalid lead byte", "\xff", "\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextEncoding::utf8FromBytes(TextEncoding::bytesOf(c.bytes)), c.expected);
    }
}

TEST(TextEncoding, AsciiReplacesEachNonAsciiCharacterByOneQuestionMark) {
    // Replacement goes by character, not by byte: the two bytes of C3 A9 and the four of F0 9F 98
    // 80 each give a single question mark.
    EXPECT_EQ(crypto_test::asText(TextEncoding::asciiBytes("k\xc3\xa9y\xf0\x9f\x98\x80!")), "k?y?!");
    EXPECT_EQ(crypto_test::asText(TextEncoding::asciiBytes("12345678")), "12345678");
}

TEST(TextEncoding, Utf16LengthCountsSurrogatePairsAsTwo) {
    EXPECT_EQ(TextEncoding::utf16Length(""), 0u);
    EXPECT_EQ(TextEncoding::utf16Length("abc"), 3u);
    EXPECT_EQ(TextEncoding::utf16Length("\xc3\xa9\xe4\xb8\xad"), 2u);
    // U+1F600 lies above U+FFFF, so UTF-16 needs two units for it.
    EXPECT_EQ(TextEncoding::utf16Length("\xf0\x9f\x98\x80"), 2u);
}

TEST(TextEncoding, HexIsLowerCaseTwoDigitsPerByte) {
    EXPECT_EQ(TextEncoding::toHex(crypto_test::hex("00ff0aA0")), "00ff0aa0");
}
