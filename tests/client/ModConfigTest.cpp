/*
 * Checks the three sources that fill the client's configuration and how each treats absent values.
 * Set takes the packaged file and falls back to defaults, SetNativeConfig takes the plug-in's
 * answer and resets its switches but not the type name, and a delivery from the reporter keeps
 * switches it does not mention. Further tests cover the live view handed to the reporter, decoding
 * of the encrypted package file and the form of the app id. The config object is shared within a
 * test, so the order of the steps matters.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ClientFixture.h"
#include "plugin/Data/Json/JObject.h"
#include "plugin/Security/DESUtil.h"

namespace client_test {
namespace {

using GameClient::Client;
using GameClient::ModConfig;
using VelmoPlugin::JObject;

VelmoPlugin::JObjectPtr json(const char* text) { return JObject::Parse(text); }

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    // A file that cannot be opened gives an empty text here, not an error, and the caller's parse
    // then shows it.
    s << in.rdbuf();
    return s.str();
}

TEST_F(ClientFixture, PackagedValuesReadLeniently) {
    struct Case {
        const char* text;
        int versionCode;
        bool tvMode;
        std::string version;
    };
    // Text "12" reads as 12, 3.9 is cut to 3 and "x" gives 0. For a boolean, a true in text form
    // counts in any case, while 1 and "yes" give false. A number in a text field becomes its
    // digits and null becomes empty.
    const Case cases[] = {
        {R"({"VersionCode":"12","TVMode":"TRUE","Version":"1.2"})", 12, true, "1.2"},
        {R"({"VersionCode":3.9,"TVMode":1,"Version":7})", 3, false, "7"},
        {R"({"VersionCode":"x","TVMode":"yes","Version":null})", 0, false, ""},
        {R"({})", 0, false, ""},
    };
    startClient();
    for (const auto& c : cases) {
        ModConfig* config = Client::Config();
        // The same object is filled each time. TVMode going from true to false in the second case
        // shows that an unusable value resets the field and does not keep the old one.
        config->Set(json(c.text));
        EXPECT_EQ(config->VersionCode, c.versionCode) << c.text;
        EXPECT_EQ(config->TVMode, c.tvMode) << c.text;
        EXPECT_EQ(config->Version, c.version) << c.text;
    }
    // After the empty case the three switches are written even when false, while the zero version
    // code and the empty version are left out.
    EXPECT_EQ(Client::Config()->ToJson()->ToString(), R"({"TVMode":false,"Log":false,"ShowFPS":false})");
}

TEST_F(ClientFixture, PackagedBackendUrlReachesTheReporterAndAnAbsentOneLeavesItAlone) {
    startClient();
    ModConfig* config = Client::Config();
    config->Set(json(R"({"BackendURL":"https://backend.example:8443"})"));
    EXPECT_EQ(reporter->backendUrl, "https://backend.example:8443");
    // Without the key the reporter's address is not touched, so it is not overwritten with an
    // empty one.
    config->Set(json(R"({"Version":"1.0"})"));
    EXPECT_EQ(reporter->backendUrl, "https://backend.example:8443");
}

TEST_F(ClientFixture, NativeConfigResetsSwitchesButKeepsTheTypeName) {
    startClient();
    ModConfig* config = Client::Config();
    config->SetNativeConfig(json(R"({"TypeName":"google","SupportPay":true,"SarvoAppID":5})"));
    EXPECT_EQ(config->TypeName, "google");
    EXPECT_TRUE(config->SupportPay);
    EXPECT_EQ(config->SarvoAppID, "5");
    // An empty object clears the switch and the id from the step before; the type name alone
    // outlives it here.
    config->SetNativeConfig(json("{}"));
    EXPECT_EQ(config->TypeName, "google");
    EXPECT_FALSE(config->SupportPay);
    EXPECT_EQ(config->SarvoAppID, "");
    // Null counts as an empty object, so NativeConfig can still be read afterwards.
    config->SetNativeConfig(nullptr);
    EXPECT_EQ(config->NativeConfig->ToString(), "{}");
}

TEST_F(ClientFixture, ServerConfigKeepsWhatItDoesNotSay) {
    startClient();
    ModConfig* config = Client::Config();
    int changes = 0;
    config->OnChange.push_back([&] { ++changes; });
    EXPECT_TRUE(config->SupportShare);
    reporter->deliver(json(R"({"SupportShare":false,"SupportIAP":"True","share_url":"https://s"})"));
    EXPECT_FALSE(config->SupportShare);
    EXPECT_TRUE(config->SupportIAP);
    EXPECT_EQ(config->ShareURL, "https://s");
    reporter->deliver(json(R"({"SupportIAP":1})"));
    EXPECT_FALSE(config->SupportShare) << "stays until a later configuration says otherwise";
    EXPECT_TRUE(config->SupportIAP) << "a number is no boolean: the field keeps its value";
    // Unlike the switches, the share URL is taken anew from each delivery, so leaving it out
    // empties it.
    EXPECT_EQ(config->ShareURL, "");
    // An empty object refreshes the URLs (the feedback URL carries the current user).
    const std::string before = config->FeedbackURL;
    reporter->deliver(json("{}"));
    EXPECT_NE(config->FeedbackURL, before);
    EXPECT_EQ(config->CheckUpdateURL, "https://backend.test/api/update/check");
    reporter->deliver(nullptr);
    // Each of the four deliveries notifies once, the empty object and null included.
    EXPECT_EQ(changes, 4);
}

TEST_F(ClientFixture, ConfigurationViewReadsTheModulesEachTime) {
    startClient();
    ModConfig::GameConfig view;
    EXPECT_EQ(view.PkgVersion(), "1") << "the committed development file says VersionCode 1";
    // The view keeps no copy: a change to the module after the view was made shows in the next
    // read.
    Client::Config()->VersionCode = 0;
    EXPECT_EQ(view.PkgVersion(), "0");
    EXPECT_EQ(view.UDID(), "plugin-device");
    EXPECT_EQ(view.PkgType(), "apk");
    EXPECT_EQ(view.AppID(), "D3E10C5A7B2F4E6C9A8B1D0F2E3C4A5B");
    bridge->results["getDeviceInfo"] = JavaResult::of(std::string(R"({"os":"android"})"));
    EXPECT_EQ(view.DeviceInfo()->ToString(), R"({"os":"android"})");
    // Start-up and the view together ask the plug-in for the package type a single time.
    EXPECT_EQ(bridge->count("getPkgType"), 1u);
}

TEST_F(ClientFixture, CommittedConfigIsTheDevelopmentFileEncrypted) {
    const std::filesystem::path assets = RUNAWAY_SOURCE_DIR "/assets";
    auto packaged = ModConfig::DecodePackaged(readFile(assets / "StreamingAssets/Config.json"));
    ASSERT_TRUE(packaged);
    auto plain = JObject::Parse(readFile(assets / "config/Config.dev.json"));
    // Comparing the parsed objects as text ignores the layout of the development file but still
    // catches a changed value.
    EXPECT_EQ(packaged->ToString(), plain->ToString()) << "re-encrypt with tools/config_crypt";
    EXPECT_NE(plain->GetItem("_note")->OptString().find("DEVELOPMENT VALUES"), std::string::npos);
}

TEST_F(ClientFixture, BadPackagedTextIsLoggedAndGivesNothing) {
    platform::CaptureLogSink log;
    const std::string notJson = VelmoPlugin::Security::DESUtil::DefaultEncrypt("[1,2]");
    // The three texts fail at different steps: the first is no base64, the second is base64
    // without a usable ciphertext, and the third decrypts well but holds an array where an object
    // is needed.
    for (const std::string& text : {std::string("%%% not base64"), std::string("QUJDRA=="), notJson}) {
        EXPECT_FALSE(ModConfig::DecodePackaged(text)) << text;
    }
    // One error for each text, so no failure is silent or reported twice.
    EXPECT_EQ(log.count(platform::LogLevel::Error), 3u);
}

TEST_F(ClientFixture, AppIdIsASettingCheckedForItsForm) {
    platform::CaptureLogSink log;
    EXPECT_TRUE(GameClient::Defines::SetAppID("0123456789ABCDEF0123456789ABCDEF"));
    // Lower case letters, too few characters, and a last character beyond F.
    for (const char* bad : {"0123456789abcdef0123456789abcdef", "0123", "0123456789ABCDEF0123456789ABCDEG"}) {
        EXPECT_FALSE(GameClient::Defines::SetAppID(bad)) << bad;
    }
    // The refused values have left the accepted one in place.
    EXPECT_EQ(GameClient::Defines::VELMO_GAME_CENTER_APPID(), "0123456789ABCDEF0123456789ABCDEF");
}

}  // namespace
}  // namespace client_test
