#pragma once
// Classic mode: the game as it first shipped. Missions, the daily reward, outfits and the
// power-ups beyond the magnet are all off, so that a seeded run plays and traces exactly as it
// did before they existed. Switched on for the process by the command line's --classic, or for
// good by the stored setting "ClassicMode". Both the run and the front end ask here.
#include "platform/store/StoreKey.h"

namespace session {

namespace key {
inline constinit platform::StoreKey ClassicMode{"ClassicMode"};
}

// Whether the new kinds are off: the option or the stored setting.
bool classicMode();
// The command line's choice, for this process.
void setClassicOption(bool on);

}  // namespace session
