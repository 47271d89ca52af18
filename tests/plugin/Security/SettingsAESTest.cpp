/*
 * Covers typed settings that are stored encrypted, under the MD5 digest of their name. A setter
 * turns the value into text, encrypts it with the default AES key and hands it to the store
 * installed behind the Store facade; a getter goes the other way and returns the caller's fallback
 * when the entry is absent, damaged or not of the wanted type. A missing key asset is the
 * exception and raises from both. The fixture's two helpers read and write entries without
 * SettingsAES, so each direction can be checked alone.
 */
#include <cmath>
#include <regex>

#include "SecurityTestUtil.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/Store.h"
#include "plugin/Security/AESKey.h"
#include "plugin/Security/AESUtil.h"
#include "plugin/Security/MD5Util.h"
#include "plugin/Security/SecurityError.h"
#include "plugin/Security/SettingsAES.h"

using platform::Store;
using VelmoPlugin::Security::AESKey;
using VelmoPlugin::Security::AESUtil;
using VelmoPlugin::Security::MD5Util;
using VelmoPlugin::Security::SecurityError;
using VelmoPlugin::Security::SettingsAES;

namespace {

// A fresh in-memory store behind the facade for every test.
class SettingsAESTest : public security_test::SecurityTest {
protected:
    void SetUp() override {
        SecurityTest::SetUp();
        Store::install(&store);
    }
    // The facade lets go of the store first, since the store is a member and dies with the
    // fixture.
    void TearDown() override {
        Store::install(nullptr);
        SecurityTest::TearDown();
    }
    // The text stored under a setting name, decrypted by hand.
    static std::string storedText(std::string_view name) {
        // Goes through the facade, so it sees whichever store is installed at the moment.
        return AESUtil::Decrypt(Store::getString(MD5Util::GetMD5(name)), AESKey::DefaultKey(), AESKey::DefaultIV());
    }
    // Writes an entry the way another build (or a tamperer) would.
    static void storeText(std::string_view name, std::string_view text) {
        Store::setString(MD5Util::GetMD5(name), AESUtil::Encrypt(text, AESKey::DefaultKey(), AESKey::DefaultIV()));
    }

    platform::SettingsStore store;
    platform::CaptureLogSink log;
};

}  // namespace

TEST_F(SettingsAESTest, StoresUnderTheDigestOfTheNameWithAnEncryptedValue) {
    SettingsAES::SetInt("bestScore", 5);
    const std::string digest = SettingsAES::StoreKey("bestScore");
    EXPECT_EQ(digest, MD5Util::GetMD5("bestScore"));
    EXPECT_TRUE(std::regex_match(digest, std::regex("[0-9a-f]{32}")));
    const std::string stored = store.getString(digest);
    // The single character "5" is padded to one 16-byte block, and 16 bytes make 24 Base64
    // characters.
    EXPECT_EQ(stored.size(), 24u);
    EXPECT_EQ(stored, AESUtil::Encrypt("5", AESKey::DefaultKey(), AESKey::DefaultIV()));
    // The readable name must not turn up as a key in the store.
    EXPECT_FALSE(store.hasKey("bestScore"));
    EXPECT_TRUE(SettingsAES::HasKey("bestScore"));
    EXPECT_EQ(SettingsAES::GetInt("bestScore", 0), 5);
}

TEST_F(SettingsAESTest, ValueTextsByType) {
    SettingsAES::SetString("s", "caf\xc3\xa9");
    // The smallest int is written as a difference because 2147483648 does not fit an int literal.
    SettingsAES::SetInt("i", -2147483647 - 1);
    // This is 2 to the power 53 plus 1, the first whole number a double cannot hold, so a detour
    // through floating point would change it.
    SettingsAES::SetLong("l", 9007199254740993LL);
    SettingsAES::SetFloat("f", 1.5f);
    // Formatting must work at float precision. Widened to double, 0.1f is about 0.100000001490116
    // and would be stored that way.
    SettingsAES::SetFloat("f2", 0.1f);
    SettingsAES::SetFloat("f3", 1e-5f);
    SettingsAES::SetDouble("d", 0.1);
    SettingsAES::SetDouble("d2", 1e15);
    SettingsAES::SetBool("t", true);
    SettingsAES::SetBool("b", false);
    const std::pair<const char*, const char*> expected[] = {
        {"s", "caf\xc3\xa9"}, {"i", "-2147483648"}, {"l", "9007199254740993"}, {"f", "1.5"},  {"f2", "0.1"},
        {"f3", "1E-05"},      {"d", "0.1"},         {"d2", "1E+15"},           {"t", "True"}, {"b", "False"},
    };
    for (const auto& [name, text] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(storedText(name), text);
    }
    EXPECT_EQ(SettingsAES::GetString("s", "x"), "caf\xc3\xa9");
    EXPECT_EQ(SettingsAES::GetInt("i", 0), -2147483647 - 1);
    EXPECT_EQ(SettingsAES::GetLong("l", 0), 9007199254740993LL);
    EXPECT_EQ(SettingsAES::GetFloat("f2", 0), 0.1f);
    EXPECT_EQ(SettingsAES::GetDouble("d", 0), 0.1);
    EXPECT_TRUE(SettingsAES::GetBool("t", false));
    EXPECT_FALSE(SettingsAES::GetBool("b", true));
    // Doubles keep 15 significant digits, so some values come back rounded.
    SettingsAES::SetDouble("pi", 3.14159265358979323846);
    EXPECT_EQ(storedText("pi"), "3.14159265358979");
}

TEST_F(SettingsAESTest, AbsentEntriesGiveTheFallback) {
    EXPECT_FALSE(SettingsAES::HasKey("nothing"));
    EXPECT_EQ(SettingsAES::GetInt("nothing", 42), 42);
    EXPECT_EQ(SettingsAES::GetString("nothing", "opt"), "opt");
    // FindString is the way to tell an absent entry from one that happens to equal the fallback.
    EXPECT_FALSE(SettingsAES::FindString("nothing").has_value());
    SettingsAES::SetString("blank", "");
    EXPECT_EQ(SettingsAES::GetString("blank", "opt"), "opt");  // an empty entry counts as absent
    EXPECT_EQ(SettingsAES::GetInt("blank", 3), 3);
}

TEST_F(SettingsAESTest, TypedGettersParseLenientlyAndFallBackOnOtherTexts) {
    struct Case {
        const char* text;
        std::int32_t asInt;  // 99 = fallback
        float asFloat;       // -99 = fallback
        int asBool;          // 0 false, 1 true, 2 fallback
    };
    // The table shows what is accepted: outer spaces and a plus sign pass, and a comma serves as a
    // decimal point, so "1,5" reads as 1.5. 2147483648 is one above the int range and falls back
    // as int but not as float. Numbers do not count as booleans, and trailing letters spoil the
    // whole text.
    const Case cases[] = {
        {"5", 5, 5.0f, 2},       {" +12 ", 12, 12.0f, 2},      {"-7", -7, -7.0f, 2},
        {"1.5", 99, 1.5f, 2},    {"1,5", 99, 1.5f, 2},         {"2147483648", 99, 2147483648.0f, 2},
        {"1E-05", 99, 1e-5f, 2}, {"12abc", 99, -99, 2},        {"+-1", 99, -99, 2},
        {"yes", 99, -99, 2},     {"true", 99, -99, 1},         {" FALSE ", 99, -99, 0},
        {"True", 99, -99, 1},    {"\xef\xbf\xbd", 99, -99, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        storeText("v", c.text);
        EXPECT_EQ(SettingsAES::GetInt("v", 99), c.asInt);
        EXPECT_EQ(SettingsAES::GetFloat("v", -99), c.asFloat);
        // Asking twice with opposite fallbacks tells a parsed value from a returned fallback. For
        // "5" the answers are true and false, for "true" they are both true.
        EXPECT_EQ(SettingsAES::GetBool("v", true), c.asBool == 2 ? true : c.asBool == 1);
        EXPECT_EQ(SettingsAES::GetBool("v", false), c.asBool == 2 ? false : c.asBool == 1);
    }
    storeText("nan", "NaN");
    // NaN is unequal even to itself, so an equality check could not pass.
    EXPECT_TRUE(std::isnan(SettingsAES::GetDouble("nan", 0)));
    storeText("inf", "-Infinity");
    EXPECT_EQ(SettingsAES::GetFloat("inf", 0), -INFINITY);
}

TEST_F(SettingsAESTest, EntryUnderAnotherKeyReadsAsFallback) {
    // The key has a valid length of 16 characters, so the entry is well formed and just belongs to
    // another key.
    Store::setString(MD5Util::GetMD5("coins"), AESUtil::Encrypt("250", "another key 16 b", AESKey::DefaultIV()));
    EXPECT_EQ(SettingsAES::GetInt("coins", -1), -1);
}

TEST_F(SettingsAESTest, DamagedEntryIsLoggedAndReadAsAbsent) {
    // QUJD is correct Base64 but decodes to three bytes, so it fails at the block length and not
    // at the decoding.
    for (const char* damaged : {"not base64 at all!", "QUJD"}) {  // bad Base64; not whole blocks
        SCOPED_TRACE(damaged);
        // Cleared on each pass, or entries from the first text would satisfy the checks for the
        // second.
        log.clear();
        Store::setString(MD5Util::GetMD5("coins"), damaged);
        EXPECT_EQ(SettingsAES::GetInt("coins", 7), 7);
        EXPECT_EQ(SettingsAES::GetString("coins", "opt"), "opt");
        EXPECT_TRUE(log.contains("SettingsAES"));
        // The log identifies the entry by its digest, which is also its key in the store.
        EXPECT_TRUE(log.contains(MD5Util::GetMD5("coins")));
    }
}

TEST_F(SettingsAESTest, MissingKeyAssetRaisesFromSettersAndGetters) {
    // Written while the development key is still in force, so that the getter below finds an entry
    // it must decrypt.
    SettingsAES::SetInt("coins", 1);
    security_test::ScopedEnv keyDir("RUNAWAY_KEY_DIR", scratch.string());  // a key folder without keys
    EXPECT_THROW(SettingsAES::SetInt("coins", 2), SecurityError);
    EXPECT_THROW(SettingsAES::GetInt("coins", 0), SecurityError);
    // The lookup comes before the key is fetched, which is why an absent entry works without a key
    // folder.
    EXPECT_EQ(SettingsAES::GetInt("absent", 4), 4);  // nothing to decrypt, no key needed
}

TEST_F(SettingsAESTest, WritesLeaveSavingToTheCaller) {
    platform::SettingsStore persistent((scratch / "settings.db").string());
    Store::install(&persistent);
    SettingsAES::SetString("name", "runner");
    // A setter changes the store in memory and marks it dirty. Until save is called, nothing
    // promises that the value is on disk.
    EXPECT_TRUE(persistent.dirty());
    EXPECT_TRUE(Store::save());
    EXPECT_FALSE(persistent.dirty());
    // The fixture's store goes back in before the local one is destroyed, so the facade is not
    // left with a dangling pointer.
    Store::install(&store);
}
