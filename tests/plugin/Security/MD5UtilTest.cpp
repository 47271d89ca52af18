/*
 * Checks MD5 digests of text, bytes and files against known values and against each other, and the
 * comparison of digests that ignores letter case. The known values pin the text form first, and
 * the file test then uses that form as its reference.
 */
#include "SecurityTestUtil.h"
#include "plugin/Security/MD5Util.h"

using VelmoPlugin::Security::MD5Util;

namespace {
class MD5UtilTest : public security_test::SecurityTest {};
}  // namespace

TEST(MD5Util, TextDigestsMatchRfc1321InLowerCaseHex) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : vectors) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MD5Util::GetMD5(text), digest);
        // The text and byte overloads must agree, so every vector runs through both.
        EXPECT_EQ(MD5Util::GetMD5(platform::TextEncoding::bytesOf(text)), digest);
    }
}

TEST_F(MD5UtilTest, FileDigestStreamsTheWholeContent) {
    std::string big;
    // The lines add up to 228,890 bytes, and each differs from the others, so a block that is
    // skipped, repeated or swapped changes the digest.
    for (int k = 0; k < 20000; ++k) big += "chunk " + std::to_string(k) + "\n";  // spans several reads
    security_test::writeFile(scratch / "big.txt", big);
    security_test::writeFile(scratch / "empty.txt", "");
    EXPECT_EQ(MD5Util::GetMD5ForFile(scratch / "big.txt"), MD5Util::GetMD5(big));
    // An empty file is valid input and gives the digest of the empty text, unlike a missing file,
    // which throws.
    EXPECT_EQ(MD5Util::GetMD5ForFile(scratch / "empty.txt"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_THROW(MD5Util::GetMD5ForFile(scratch / "missing.txt"), std::filesystem::filesystem_error);
}

TEST(MD5Util, EqualIgnoreCase) {
    const std::string digest = MD5Util::GetMD5("abc");
    EXPECT_TRUE(MD5Util::EqualIgnoreCase(digest, "900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_TRUE(MD5Util::EqualIgnoreCase("", ""));
    // One digit short, 31 against 32, so a comparison that stops at the shorter text would wrongly
    // succeed.
    EXPECT_FALSE(MD5Util::EqualIgnoreCase(digest, "900150983CD24FB0D6963F7D28E17F7"));
    EXPECT_FALSE(MD5Util::EqualIgnoreCase(digest, "900150983CD24FB0D6963F7D28E17F73"));
    EXPECT_FALSE(MD5Util::EqualIgnoreCase("[", "{"));  // not a case pair despite the 0x20 gap
}
