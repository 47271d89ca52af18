#pragma once
// How the reporter asks the game who it is. The game implements it (the config module's
// GameConfig); the reporter reads the values each time it builds a URL or an upload, so a
// change in the game's configuration shows up in the next one.
#include <string>

#include "plugin/Data/Json/JObject.h"

namespace VelmoPlugin::VelmoGameCenter {

class VelmoGameConfig {
public:
    virtual ~VelmoGameConfig() = default;

    // The backend application identifier.
    virtual std::string AppID() const = 0;
    // The device identifier.
    virtual std::string UDID() const = 0;
    virtual std::string PkgType() const = 0;
    virtual std::string PkgVersion() const = 0;
    // A description of the device, sent with the first upload of a session.
    virtual JObjectPtr DeviceInfo() const = 0;
};

}  // namespace VelmoPlugin::VelmoGameCenter
