/*
 * Tests DESUtil through its text form, which returns Base64, its byte form, and the default form
 * that takes key and IV from an asset. Text and byte forms must agree on the same input, and all
 * of them pad with PKCS #7. Failures surface as SecurityError, with one kind for a bad key or IV
 * and another for bad data.
 */
#include <functional>

#include "SecurityTestUtil.h"
#include "platform/crypto/Base64.h"
#include "plugin/Security/DESKey.h"
#include "plugin/Security/DESUtil.h"
#include "plugin/Security/SecurityError.h"

using platform::Bytes;
using VelmoPlugin::Security::DESKey;
using VelmoPlugin::Security::DESUtil;
using VelmoPlugin::Security::SecurityError;

namespace {

// Lets a test compare the error kind directly; a call that throws nothing is recorded as a failure
// here.
SecurityError::Kind kindOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const SecurityError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no SecurityError";
    return SecurityError::Kind::KeyAsset;
}

// Used by the default-key test alone; the others pass key and IV themselves and need no fixture.
class DESUtilTest : public security_test::SecurityTest {};

}  // namespace

TEST(DESUtil, TextRoundTripsAndPadsWithPkcs7) {
    struct Case {
        std::string plain;
        std::size_t base64Length;
    };
    // Padding adds 1 to 8 bytes, so n bytes become (n / 8 + 1) * 8: 7 give 8 and 12 Base64
    // characters, 8 give 16 and 24, and the 50-byte JSON text gives 56 and 76.
    const Case cases[] = {
        {"", 12},  // one padding block
        {"1234567", 12},
        {"12345678", 24},  // aligned: one more block
        {"{\"Version\":\"1.0.3\",\"VersionCode\":7,\"TVMode\":false}", 76},
        {"\xe4\xb8\xad\xe6\x96\x87 caf\xc3\xa9", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        const std::string cipher = DESUtil::Encrypt(c.plain, "k3y!k3y!", "iv-iv-iv");
        EXPECT_EQ(cipher.size(), c.base64Length);
        EXPECT_EQ(DESUtil::Decrypt(cipher, "k3y!k3y!", "iv-iv-iv"), c.plain);
    }
}

TEST(DESUtil, KeyAndIvAreAsciiWithQuestionMarksForOtherCharacters) {
    // "é" is one character: it becomes one "?", so the 8-character key stays 8 bytes.
    EXPECT_EQ(DESUtil::Encrypt("data",
                               "\xc3\xa9"
                               "1234567",
                               "ivivivi\xe4\xb8\xad"),
              DESUtil::Encrypt("data", "?1234567", "ivivivi?"));
}

TEST(DESUtil, ByteFormsMatchTheTextForms) {
    const Bytes plain = {0, 1, 2, 250, 251};
    const Bytes cipher = DESUtil::Encrypt(plain, "k3y!k3y!", "iv-iv-iv");
    // Five bytes plus three of padding fill one block.
    EXPECT_EQ(cipher.size(), 8u);
    EXPECT_EQ(DESUtil::Decrypt(cipher, "k3y!k3y!", "iv-iv-iv"), plain);
    EXPECT_EQ(
        platform::Base64::encode(DESUtil::Encrypt(platform::TextEncoding::bytesOf("abc"), "k3y!k3y!", "iv-iv-iv")),
        DESUtil::Encrypt("abc", "k3y!k3y!", "iv-iv-iv"));
}

TEST(DESUtil, ErrorsPropagate) {
    using Kind = SecurityError::Kind;
    const std::string cipher = DESUtil::Encrypt("hello", "k3y!k3y!", "iv-iv-iv");
    EXPECT_EQ(kindOf([] { DESUtil::Encrypt("x", "short", "iv-iv-iv"); }), Kind::Key);
    EXPECT_EQ(kindOf([] { DESUtil::Encrypt("x", "k3y!k3y!", "iv"); }), Kind::Key);
    EXPECT_EQ(kindOf([] { DESUtil::Decrypt("%%%", "k3y!k3y!", "iv-iv-iv"); }), Kind::Data);
    // Even an empty text encrypts to one block, so empty cipher text can't be a valid result and
    // is refused as data.
    EXPECT_EQ(kindOf([] { DESUtil::Decrypt("", "k3y!k3y!", "iv-iv-iv"); }), Kind::Data);
    EXPECT_EQ(kindOf([] { DESUtil::Decrypt(Bytes(7, 1), "k3y!k3y!", "iv-iv-iv"); }), Kind::Data);
    // With this wrong key the padding check fails.
    EXPECT_EQ(kindOf([&] { DESUtil::Decrypt(cipher, "wrongkey", "iv-iv-iv"); }), Kind::Data);
}

TEST_F(DESUtilTest, DefaultsUseTheDesKeyAsset) {
    const DESKey k = DESKey::Load(DESKey::DEFAULT_NAME);
    // The same key and IV give the same output each time, so comparing cipher texts proves that
    // the defaults come from this asset.
    EXPECT_EQ(DESUtil::DefaultEncrypt("{\"Log\":true}"), DESUtil::Encrypt("{\"Log\":true}", k.key, k.iv));
    EXPECT_EQ(DESUtil::DefaultDecrypt(DESUtil::DefaultEncrypt("{\"Log\":true}")), "{\"Log\":true}");
    const Bytes bytes = {9, 8, 7};
    // The ByteView selects the byte overload, so raw bytes come back without a detour through
    // Base64 text.
    EXPECT_EQ(DESUtil::DefaultDecrypt(DESUtil::DefaultEncrypt(platform::ByteView(bytes))), bytes);
}
