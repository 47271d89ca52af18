/*
 * Fills the configuration fields in steps that can lie far apart. InitConfig reads and decodes the
 * packaged file, hands the object to Set, then asks the native module for the channel name and
 * device identifier. Set subscribes OnConfigInited to the reporter, so server values arrive
 * through that handler, which ends by running the OnChange handlers. ModNative calls
 * SetNativeConfig when the plug-in answers init. GameConfig holds no data: it reads Defines and
 * the live client modules at each call.
 */
#include "client/ModConfig.h"

#include <exception>

#include "client/Client.h"
#include "client/Defines.h"
#include "client/ModNative.h"
#include "platform/core/Log.h"
#include "platform/net/WebRequest.h"
#include "plugin/Data/Json/JToken.h"
#include "plugin/Security/DESUtil.h"
#include "plugin/Update/UResources.h"

namespace GameClient {

using VelmoPlugin::JObject;
using VelmoPlugin::JObjectPtr;

namespace {
// A missing or mistyped key leaves the field as it was: SupportShare starts true and stays true
// until a server configuration carries a boolean for it.
void keepBool(const JObjectPtr& json, std::string_view key, bool& field) { field = json->GetItem(key)->OptBool(field); }
}  // namespace

// The flag goes false before the subscriptions are removed, so a handler the reporter still calls
// during this destructor returns without touching the module.
ModConfig::~ModConfig() {
    *alive_ = false;
    for (uint64_t id : subscriptions_) Reporter::current().RemoveOnConfigInited(id);
}

// Decrypting and parsing are caught separately so that the log tells which of the two failed.
JObjectPtr ModConfig::DecodePackaged(std::string_view text) {
    std::string plain;
    try {
        plain = VelmoPlugin::Security::DESUtil::DefaultDecrypt(text);
    } catch (const std::exception& e) {
        platform::Log::error(std::string("[ConfigModule] Config.json does not decrypt: ") + e.what());
        return nullptr;
    }
    // Parse may also give null without throwing; this text is then the logged reason, while an
    // exception replaces it with its own.
    std::string why = "not an object";
    try {
        if (JObjectPtr parsed = JObject::Parse(plain)) return parsed;
    } catch (const std::exception& e) {
        why = e.what();
    }
    platform::Log::error("[ConfigModule] Config.json holds no JSON object: " + why);
    return nullptr;
}

bool ModConfig::InitConfig() {
    JObjectPtr data;
    auto request = VelmoPlugin::Update::UResources::LoadStreamingAsset(Defines::CONFIG_FILE_NAME);
    if (!request || !request->succeeded()) {
        platform::Log::error("[ConfigModule] Config.json cannot be read" +
                             (request ? ": " + request->error() : std::string()));
    } else {
        data = DecodePackaged(request->text());
    }
    // Taken before the empty object replaces a null one; afterwards a failed read could no longer
    // be told from a good one.
    const bool read = data != nullptr;
    // Set still has to run after a failed read, because it also subscribes to the server
    // configuration.
    if (!data) data = VelmoPlugin::MakeToken<JObject>();
    Set(data);
    // The backend application id travels with the packaged configuration: it is build data.
    if (const std::string id = data->GetItem("AppID")->OptString(std::string()); !id.empty()) Defines::SetAppID(id);
    // Without a native module both texts stay empty; that does not change the returned result.
    ModNative* native = Client::Native();
    ChannelName = native ? native->GetChannelName() : std::string();
    DeviceID = native ? native->GetDeviceID() : std::string();
    return read;
}

void ModConfig::Set(JObjectPtr data) {
    if (!data) data = VelmoPlugin::MakeToken<JObject>();
    Version = data->GetItem("Version")->OptString(std::string());
    VersionCode = data->GetItem("VersionCode")->OptInt(0);
    TVMode = data->GetItem("TVMode")->OptBool(false);
    Log = data->GetItem("Log")->OptBool(false);
    ShowFPS = data->GetItem("ShowFPS")->OptBool(false);
    // Where the reporter sends to is build data too; a build without one keeps its log.
    if (const std::string url = data->GetItem("BackendURL")->OptString(std::string()); !url.empty())
        Reporter::current().SetBackendUrl(url);
    // The reporter outlives this module: a handler arriving after it went does nothing.
    std::weak_ptr<bool> alive = alive_;
    // Each call of Set adds a subscription, and its id is kept for the destructor to remove.
    subscriptions_.push_back(Reporter::current().AddOnConfigInited([this, alive](const JObjectPtr& config) {
        if (auto a = alive.lock(); a && *a) OnConfigInited(config);
    }));
}

JObjectPtr ModConfig::ToJson() {
    auto json = VelmoPlugin::MakeToken<JObject>();
    json->Add("TVMode", TVMode);
    json->Add("Log", Log);
    json->Add("ShowFPS", ShowFPS);
    return json;
}

// Null changes nothing. In any other object a missing flag becomes false and a missing SarvoAppID
// empty, but a missing TypeName keeps its present value.
void ModConfig::SetNativeConfig(const JObjectPtr& config) {
    if (!config) return;
    TypeName = config->GetItem("TypeName")->OptString(TypeName);
    CanAutoLogin = config->GetItem("CanAutoLogin")->OptBool(false);
    SupportPay = config->GetItem("SupportPay")->OptBool(false);
    SupportQuit = config->GetItem("SupportQuit")->OptBool(false);
    SupportReview = config->GetItem("SupportReview")->OptBool(false);
    UseSarvo = config->GetItem("UseSarvo")->OptBool(false);
    SarvoAppID = config->GetItem("SarvoAppID")->OptString(std::string());
    IsKeldar = config->GetItem("IsKeldar")->OptBool(false);
    NativeConfig = config;
}

// Null skips the fields yet still runs the OnChange handlers. Unlike the flags, which keep their
// value, ShareURL becomes empty when its key is missing.
void ModConfig::OnConfigInited(const JObjectPtr& config) {
    if (config) {
        keepBool(config, "SupportIAP", SupportIAP);
        keepBool(config, "SupportFeedback", SupportFeedback);
        keepBool(config, "SupportUserCenter", SupportUserCenter);
        keepBool(config, "SupportCDKey", SupportCDKey);
        keepBool(config, "SupportQRCode", SupportQRCode);
        keepBool(config, "SupportShare", SupportShare);
        keepBool(config, "SupportLeaderboard", SupportLeaderboard);
        CheckUpdateURL = Reporter::current().CheckUpdateURL();
        FeedbackURL = Reporter::current().FeedBackURL();
        ShareURL = config->GetItem("share_url")->OptString(std::string());
        ServerConfig = config;
    }
    // A snapshot: a handler may subscribe another.
    const auto handlers = OnChange;
    for (const auto& h : handlers) {
        // Empty handlers are skipped, since calling an empty std::function throws.
        if (h) h();
    }
}

std::string ModConfig::GameConfig::AppID() const { return Defines::VELMO_GAME_CENTER_APPID(); }
std::string ModConfig::GameConfig::UDID() const {
    ModNative* native = Client::Native();
    return native ? native->GetDeviceID() : std::string();
}
std::string ModConfig::GameConfig::PkgType() const {
    ModNative* native = Client::Native();
    return native ? native->GetPkgType() : std::string();
}
// The version code as decimal text, so 12 gives "12"; without a configuration module it gives "0".
std::string ModConfig::GameConfig::PkgVersion() const {
    ModConfig* config = Client::Config();
    return std::to_string(config ? config->VersionCode : 0);
}
JObjectPtr ModConfig::GameConfig::DeviceInfo() const {
    ModNative* native = Client::Native();
    return native ? native->GetDeviceInfo() : VelmoPlugin::MakeToken<JObject>();
}

}  // namespace GameClient
