#pragma once
// The game's configuration, merged from three sources that each set only their own fields: the
// packaged "Config.json" (Base64 text of DES cipher text, read once at start-up), the native
// plug-in's configuration (its answer to "init") and the backend's server configuration (from
// the reporter, at start-up and after uploads). Missing or mistyped keys fall back per field.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/ClientModule.h"
#include "client/Reporter.h"

namespace GameClient {

class ModConfig : public ClientModule {
public:
    ~ModConfig() override;

    std::string Version;
    int VersionCode = 0;
    bool TVMode = false;
    bool Log = false;
    bool ShowFPS = false;
    bool SupportIAP = false;
    bool SupportFeedback = true;
    bool SupportUserCenter = true;
    bool SupportCDKey = false;
    bool SupportQRCode = false;
    bool SupportShare = true;
    bool SupportLeaderboard = false;
    std::string CheckUpdateURL;
    std::string FeedbackURL;
    std::string ShareURL;
    std::string TypeName = "test";
    bool CanAutoLogin = false;
    bool SupportPay = false;
    bool SupportQuit = false;
    bool SupportReview = false;
    bool UseSarvo = false;
    std::string SarvoAppID;
    bool IsKeldar = false;
    std::string ChannelName;
    std::string DeviceID;
    // Invoked after each server configuration.
    std::vector<std::function<void()>> OnChange;
    VelmoPlugin::JObjectPtr NativeConfig = VelmoPlugin::MakeToken<VelmoPlugin::JObject>();
    VelmoPlugin::JObjectPtr ServerConfig = VelmoPlugin::MakeToken<VelmoPlugin::JObject>();

    // Start-up: the packaged file, then the channel name and the device identifier. A file that
    // is missing, does not decrypt or holds no JSON object is logged and leaves the packaged
    // fields at their defaults (false is returned); the rest of the start-up goes on.
    bool InitConfig();
    // The packaged configuration; also subscribes to the reporter's server configuration.
    virtual void Set(VelmoPlugin::JObjectPtr data);
    virtual VelmoPlugin::JObjectPtr ToJson();
    void SetNativeConfig(const VelmoPlugin::JObjectPtr& config);
    void OnConfigInited(const VelmoPlugin::JObjectPtr& config);

    // Decrypts and parses the packaged file's text; null (logged) when it cannot.
    static VelmoPlugin::JObjectPtr DecodePackaged(std::string_view text);

    // The reporter's view of the game, read from the live client's modules on every read.
    class GameConfig : public GameConfigView {
    public:
        std::string AppID() const override;
        std::string UDID() const override;
        std::string PkgType() const override;
        std::string PkgVersion() const override;
        VelmoPlugin::JObjectPtr DeviceInfo() const override;
    };

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<uint64_t> subscriptions_;
};

}  // namespace GameClient
