#pragma once
// Fixed constants of the client layer, and the backend application identifier, which is a
// setting: the packaged configuration carries it ("AppID"), and $RUNAWAY_APP_ID replaces it.
#include <string>
#include <string_view>

#include "platform/scene/Script.h"

namespace GameClient {

class Defines : public platform::Script {
public:
    static constexpr std::string_view CONFIG_FILE_NAME = "Config.json";
    static constexpr std::string_view DEVICE_ID = "DeviceID";
    static constexpr std::string_view LogoutEvent = "User.Logout";
    static constexpr std::string_view VELMO_GAME_SHARE_URL = "";
    static constexpr std::string_view ShareAssetsImage = "AssetImage";
    static constexpr std::string_view ShareMacketUrl = "MarketURL";

    // The backend application identifier: 32 upper-case hexadecimal characters, or empty while
    // none is set. $RUNAWAY_APP_ID, when set and well-formed, wins over the set value.
    static std::string VELMO_GAME_CENTER_APPID();
    // Takes `id` when it is well-formed; otherwise logs and keeps the current value.
    static bool SetAppID(std::string_view id);
    static bool IsValidAppID(std::string_view id);
    static void ResetProcessState();
};

}  // namespace GameClient
