#include "platform/core/Utf8.h"

#include <gtest/gtest.h>

namespace {

// A text cut for a log line ends between characters, never inside one.
TEST(Utf8, APrefixNeverEndsInsideACharacter) {
    const struct {
        std::string text;
        size_t max;
        std::string prefix;
    } cases[] = {
        {"abc", 5, "abc"},
        {"abc", 3, "abc"},
        {"ab\xE6\x97\xA5", 4, "ab"},  // three bytes, only two fit
        {"ab\xE6\x97\xA5", 5, "ab\xE6\x97\xA5"},
        {"a\xF0\x9F\x8F\x83z", 4, "a"},  // four bytes, three fit
        {"\xC3\xA9\xC3\xA9", 3, "\xC3\xA9"},
        {"a\xFF\xFE"
         "bc",
         3, "a\xFF\xFE"},  // bytes that are no character count one each
        {"", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::utf8Prefix(c.text, c.max), c.prefix) << c.text << " " << c.max;
}

}  // namespace
