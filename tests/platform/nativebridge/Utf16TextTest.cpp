/*
 * Checks the conversion between UTF-8 and UTF-16 in both directions: valid text must come back
 * unchanged, and malformed input must turn into U+FFFD.
 */
#include "platform/nativebridge/Utf16Text.h"

#include <gtest/gtest.h>

namespace {

using platform::jni::utf16FromUtf8;
using platform::jni::utf8FromUtf16;

TEST(Utf16Text, ValidTextRoundTrips) {
    // The last case gives its length, since a plain literal would end at the zero byte.
    const std::string cases[] = {"", "abc", "é跑", "\xF0\x9F\x8F\x83", std::string("a\0b", 3)};
    for (const std::string& s : cases) {
        const std::u16string u = utf16FromUtf8(s);
        EXPECT_EQ(utf8FromUtf16(u.data(), u.size()), s);
    }
    // U+1F3C3 less 0x10000 is 0xF3C3: its top ten bits, 0x3C, give 0xD83C and its low ten, 0x3C3,
    // give 0xDFC3.
    EXPECT_EQ(utf16FromUtf8("\xF0\x9F\x8F\x83"), (std::u16string{0xD83C, 0xDFC3}));
}

TEST(Utf16Text, InvalidInputBecomesReplacementCharacters) {
    struct Case {
        std::string in;
        std::u16string out;
    };
    const Case cases[] = {
        {"\xFF", u"\xFFFD"},
        {"a\xC3", u"a\xFFFD"},                              // cut short
        {"\xC0\xAF", u"\xFFFD\xFFFD"},                      // overlong
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // past U+10FFFF
        {"\xE2\x82x", u"\xFFFDx"},                          // one bad sequence, one U+FFFD, as Java decodes it
    };
    for (const auto& c : cases) EXPECT_EQ(utf16FromUtf8(c.in), c.out);
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00};
    // The literal is split because b is a hex digit and would join the escape before it.
    EXPECT_EQ(utf8FromUtf16(lone, 4),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

}  // namespace
