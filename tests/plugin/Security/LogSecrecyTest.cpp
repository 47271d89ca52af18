// Keys and IVs must never reach the log, whatever fails.
#include <functional>

#include "SecurityTestUtil.h"
#include "platform/core/Log.h"
#include "platform/crypto/Base64.h"
#include "platform/net/WWWForm.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/Store.h"
#include "plugin/Security/AESFileUtil.h"
#include "plugin/Security/AESKey.h"
#include "plugin/Security/AESUtil.h"
#include "plugin/Security/DESKey.h"
#include "plugin/Security/DESUtil.h"
#include "plugin/Security/FormAESExtention.h"
#include "plugin/Security/SettingsAES.h"

using namespace VelmoPlugin::Security;
using platform::TextEncoding;

namespace {

class LogSecrecyTest : public security_test::SecurityTest {};

// The outcome of f does not matter to this test, just what it logs on the way.
void ignoringErrors(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception&) {}
}

}  // namespace

TEST_F(LogSecrecyTest, NoKeyOrIvAppearsInAnyLogEntry) {
    // The sink has to exist before the first failing call, or its entries would be missed.
    platform::CaptureLogSink log;
    platform::SettingsStore store;
    platform::Store::install(&store);

    // Read while the fixture keeps the key folder unset, so these are the development keys. The
    // folder set further down would make these calls fail.
    std::vector<std::string> secrets = {AESKey::DefaultKey(), AESKey::DefaultIV(), DESKey::DefaultKey(),
                                        DESKey::DefaultIV()};
    const std::string userKey = "UserKey-0123456789abcdef-XYZ";  // wrong length for the text form
    const std::string userIv = "UserIV-fedcba98";
    secrets.push_back(userKey);
    secrets.push_back(userIv);

    // Failures of every kind, with the secrets as inputs.
    ignoringErrors([&] { AESUtil::Encrypt("text", userKey, userIv); });
    ignoringErrors([&] { AESUtil::Decrypt("###", AESKey::DefaultKey(), AESKey::DefaultIV()); });
    // 33 bytes are not whole 16-byte blocks while 32 are exactly two, so the pair covers input of
    // a bad length and input that passes the length check.
    ignoringErrors([&] { AESUtil::Decrypt(platform::Bytes(33, 1), userKey, userIv); });
    ignoringErrors([&] { AESUtil::Decrypt(platform::Bytes(32, 1), userKey, userIv); });
    // Valid Base64 for 8 zero bytes, one full DES block, so decoding and length give no reason to
    // stop before the key is used.
    ignoringErrors([&] { DESUtil::Decrypt("AAAAAAAAAAA=", DESKey::DefaultKey(), DESKey::DefaultIV()); });
    ignoringErrors([&] { DESUtil::Encrypt("x", userKey, userIv); });
    ignoringErrors([&] { AESFileUtil::ReadAllText(scratch / "missing", userKey, userIv); });
    // The "!" is not a Base64 character, so the getter meets an entry it cannot decode.
    platform::Store::setString(SettingsAES::StoreKey("coins"), "garbage!");
    ignoringErrors([&] { SettingsAES::GetInt("coins", 0); });
    SettingsAES::SetInt("ok", 1);
    platform::WWWForm form;
    FormAESExtention::AddFieldAESAll(form, "name", "value");

    // Key folders with broken or missing files.
    security_test::writeFile(scratch / "AESKey.bytes", "key=" + userKey + "\n");  // no IV line
    // Here the IV and the key have the wrong length and the key line comes twice, so the reader
    // has secrets in hand when it finds the fault.
    security_test::writeFile(scratch / "DESKey.bytes", "iv=" + userIv + "\nkey=" + userKey + "\nkey=again\n");
    {
        security_test::ScopedEnv keyDir("RUNAWAY_KEY_DIR", scratch.string());
        ignoringErrors([] { AESKey::DefaultKey(); });
        ignoringErrors([] { DESUtil::DefaultEncrypt("x"); });
        ignoringErrors([] { SettingsAES::GetInt("ok", 0); });
    }
    // The facade holds a pointer to the local store, so it is detached before that store goes out
    // of scope.
    platform::Store::install(nullptr);

    // Without this floor the searches below would pass on an empty log and prove nothing.
    ASSERT_GE(log.entries.size(), 6u);  // the logged failures above
    for (const std::string& secret : secrets) {
        // A secret could also leak as hex or Base64, so each one is searched for in three
        // spellings.
        const std::string forms[] = {secret, TextEncoding::toHex(TextEncoding::bytesOf(secret)),
                                     platform::Base64::encode(TextEncoding::bytesOf(secret))};
        for (const std::string& form : forms) {
            EXPECT_FALSE(log.contains(form)) << "found " << form;
        }
        // Nor any 8-character piece of it (a key cut or padded before it is used).
        for (std::size_t pos = 0; pos + 8 <= secret.size(); ++pos) {
            EXPECT_FALSE(log.contains(secret.substr(pos, 8))) << "found part of a key";
        }
    }
}
