/*
 * Checks where the default AES and DES keys come from: the development assets when no key folder
 * is set, otherwise the folder named by RUNAWAY_KEY_DIR. A key that cannot be found must raise a
 * SecurityError of kind KeyAsset. The fixture clears the variable, so a test that wants a folder
 * sets it again for its own scope.
 */
#include <functional>

#include "SecurityTestUtil.h"
#include "plugin/Security/AESKey.h"
#include "plugin/Security/AESUtil.h"
#include "plugin/Security/DESKey.h"
#include "plugin/Security/DESUtil.h"
#include "plugin/Security/SecurityError.h"

using security_test::ScopedEnv;
using security_test::writeFile;
using VelmoPlugin::Security::AESKey;
using VelmoPlugin::Security::AESUtil;
using VelmoPlugin::Security::DESKey;
using VelmoPlugin::Security::DESUtil;
using VelmoPlugin::Security::SecurityError;

namespace {

class KeyAssetTest : public security_test::SecurityTest {};

// Gives false both when f returns normally and when the SecurityError is of another kind. Other
// exception types pass through and fail the test.
bool raisesMissingKeyAsset(const std::function<void()>& f) {
    try {
        f();
    } catch (const SecurityError& e) {
        return e.kind() == SecurityError::Kind::KeyAsset;
    }
    return false;
}

}  // namespace

TEST_F(KeyAssetTest, DevelopmentKeysHaveTheFormTheCiphersNeed) {
    EXPECT_EQ(AESKey::DEFAULT_NAME, "AESKey");
    EXPECT_EQ(DESKey::DEFAULT_NAME, "DESKey");
    const std::string aesKey = AESKey::DefaultKey();
    EXPECT_TRUE(aesKey.size() == 16 || aesKey.size() == 24 || aesKey.size() == 32);
    EXPECT_EQ(AESKey::DefaultIV().size(), 16u);
    EXPECT_EQ(DESKey::DefaultKey().size(), 8u);
    EXPECT_EQ(DESKey::DefaultIV().size(), 8u);
    EXPECT_EQ(AESKey::Key("AESKey"), aesKey);
    EXPECT_EQ(DESKey::IV("DESKey"), DESKey::DefaultIV());
    // Usable as they are by the text forms.
    EXPECT_EQ(AESUtil::Decrypt(AESUtil::Encrypt("ok", aesKey, AESKey::DefaultIV()), aesKey, AESKey::DefaultIV()), "ok");
}

TEST_F(KeyAssetTest, MissingAssetRaises) {
    EXPECT_TRUE(raisesMissingKeyAsset([] { AESKey::Key("NoSuchKey"); }));
    EXPECT_TRUE(raisesMissingKeyAsset([] { DESKey::IV("NoSuchKey"); }));
    // A name with path parts counts as missing too, so it cannot be used to walk between folders.
    EXPECT_TRUE(raisesMissingKeyAsset([] { AESKey::Key("../Resources/AESKey"); }));
}

TEST_F(KeyAssetTest, KeyFolderAtRunTimeReplacesTheDevelopmentKeys) {
    // Must be taken before the variable is set, while the development key still applies.
    const std::string devCipher = DESUtil::DefaultEncrypt("{}");
    writeFile(scratch / "DESKey.bytes", "key=Deploy#1\niv=Deploy#2\n");
    // The new keys must show at once although the old ones were already used in this process, so a
    // cached key would fail here.
    ScopedEnv keyDir("RUNAWAY_KEY_DIR", scratch.string());
    EXPECT_EQ(DESKey::DefaultKey(), "Deploy#1");
    EXPECT_EQ(DESKey::DefaultIV(), "Deploy#2");
    EXPECT_NE(DESUtil::DefaultEncrypt("{}"), devCipher);
    EXPECT_EQ(DESUtil::DefaultEncrypt("{}"), DESUtil::Encrypt("{}", "Deploy#1", "Deploy#2"));
    // The folder has no AESKey: that is an error, not a silent return to the development key.
    EXPECT_TRUE(raisesMissingKeyAsset([] { AESKey::DefaultKey(); }));
}
