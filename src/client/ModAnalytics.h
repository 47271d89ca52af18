#pragma once
// Starts the backend reporter at start-up, reports the login and the daily-valid mark to it,
// and keeps the analytics manager's ids fresh.
#include "client/ClientModule.h"

namespace GameClient {

class ModAnalytics : public ClientModule {
public:
    void InitAnalytics();
    // The login with the device identifier; nothing before the client is initialised.
    void OnEnterGame();
    // Name as the front end knows it: the reporter's daily-valid mark.
    void SetVaild();
    void onApplicationPause(bool paused) override;

private:
    void refreshIds();
};

}  // namespace GameClient
