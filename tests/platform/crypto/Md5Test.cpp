/*
 * Compares digests with the published suite, first in one call and then through an object fed in
 * pieces, which must give the same result and be usable again after finish().
 */
#include <gtest/gtest.h>

#include "platform/crypto/Md5.h"

using platform::Md5;
using platform::TextEncoding;

namespace {

// RFC 1321, appendix A.5.
struct Vector {
    // The text is plain characters, the digest 32 lower-case hex digits.
    const char* text;
    const char* digest;
};
const Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

}  // namespace

TEST(Md5, MatchesRfc1321TestSuite) {
    for (const Vector& v : kRfc1321) {
        SCOPED_TRACE(v.text);
        EXPECT_EQ(Md5::hex(TextEncoding::bytesOf(v.text)), v.digest);
    }
}

TEST(Md5, PiecewiseEqualsOneShotAndRestartsAfterFinish) {
    const std::string text = kRfc1321[6].text;
    Md5 md5;
    // The 80 characters go in as eleven pieces of 7 and one of 3. The tenth covers positions 63 to
    // 69 and so straddles MD5's 64-byte block boundary.
    for (std::size_t pos = 0; pos < text.size(); pos += 7) {
        md5.update(TextEncoding::bytesOf(std::string_view(text).substr(pos, 7)));
    }
    EXPECT_EQ(TextEncoding::toHex(md5.finish()), kRfc1321[6].digest);
    // Bytes left over from the first message would change this digest.
    md5.update(TextEncoding::bytesOf("abc"));
    EXPECT_EQ(TextEncoding::toHex(md5.finish()), kRfc1321[2].digest);
}
