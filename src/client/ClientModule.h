#pragma once
// Base of the client's modules. The five hooks stay empty: the client starts each module
// through the module's own Init… operation instead.
#include "platform/scene/Script.h"
#include "plugin/Data/Json/JObject.h"

namespace GameClient {

class ClientModule : public platform::Script {
public:
    virtual void InitData() {}
    virtual void InitInfo(VelmoPlugin::JObjectPtr /*json*/) {}
    virtual void InitEnd() {}
    virtual void ResetData() {}
    virtual void ResetInfo() {}
};

}  // namespace GameClient
