#pragma once
// The stored-settings keys through which the run and the front end talk, and the keys of the
// player's lasting data, named once. The run and the HUD never call each other: each side polls
// these every frame, so a value written in one frame is acted on in that frame or the next.
//
// The run's signals are transient: they live in memory for the process, so that a running game
// writes nothing to the file and a new process never meets a signal of the last one. Everything
// else is saved as before.
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/store/Store.h"
#include "platform/store/StoreKey.h"

namespace session {

// "iPauseStatus"
enum class PauseStatus : int {
    None = 0,
    Requested = 1,  // by the HUD
    Paused = 2,     // the run is frozen
    Resumed = 3,    // a resume countdown just ended; None again one frame later
};

// "iResumeStatus"
enum class ResumeStatus : int {
    Idle = 0,
    Requested = 1,     // at scene start, after a revive, or by the HUD's resume button
    CountingDown = 2,  // the 3-s countdown runs
};

// "iReviveStatus"
enum class ReviveStatus : int {
    None = 0,
    Offered = 1,       // the death scene is over; the run is frozen
    Acknowledged = 2,  // the run has ended the power-ups; the HUD shows the dialog
    DialogShown = 3,
    Paid = 4,     // by the HUD
    Revived = 5,  // by the run; None one frame later
};

std::ostream& operator<<(std::ostream& out, PauseStatus s);
std::ostream& operator<<(std::ostream& out, ResumeStatus s);
std::ostream& operator<<(std::ostream& out, ReviveStatus s);

namespace key {
using platform::KeyLife;
using platform::StoreKey;

// The run's signals to the HUD and back.
inline constinit StoreKey iPauseStatus{"iPauseStatus", KeyLife::Transient};
inline constinit StoreKey iResumeStatus{"iResumeStatus", KeyLife::Transient};
inline constinit StoreKey resumeCountDownTime{"resumeCountDownTime", KeyLife::Transient};
inline constinit StoreKey iReviveStatus{"iReviveStatus", KeyLife::Transient};
inline constinit StoreKey isHidePlayMenu{"isHidePlayMenu", KeyLife::Transient};
inline constinit StoreKey isPlayerTrigger{"isPlayerTrigger", KeyLife::Transient};
inline constinit StoreKey isPowerUp{"isPowerUp", KeyLife::Transient};
inline constinit StoreKey PowerUpTime{"PowerUpTime", KeyLife::Transient};
// The shield's and double diamonds' state and remaining time, as the magnet's two above.
inline constinit StoreKey isShield{"isShield", KeyLife::Transient};
inline constinit StoreKey ShieldTime{"ShieldTime", KeyLife::Transient};
inline constinit StoreKey isDoubleDiamonds{"isDoubleDiamonds", KeyLife::Transient};
inline constinit StoreKey DoubleDiamondsTime{"DoubleDiamondsTime", KeyLife::Transient};
// The current run's score and diamonds: the menu after the run reads them in the same process.
inline constinit StoreKey levelScore{"levelScore", KeyLife::Transient};
inline constinit StoreKey levelCurrency{"levelCurrency", KeyLife::Transient};

// Results, diamonds and revives.
inline constinit StoreKey longestRun{"longestRun"};
inline constinit StoreKey isOverGame{"isOverGame"};
inline constinit StoreKey DiamondCount{"DiamondCount"};
inline constinit StoreKey SaveCount{"SaveCount"};
inline constinit StoreKey NeedDiamondNum{"NeedDiamondNum"};
inline constinit StoreKey productType{"productType"};
inline constinit StoreKey BuySuccess{"BuySuccess"};

// Menu navigation.
inline constinit StoreKey isMainToStore{"isMainToStore"};
inline constinit StoreKey isOverToStore{"isOverToStore"};
inline constinit StoreKey isPauseMenu{"isPauseMenu"};
inline constinit StoreKey isMoreDialog{"isMoreDialog"};

// Settings.
inline constinit StoreKey isSoundPause{"isSoundPause"};
inline constinit StoreKey isMusicPause{"isMusicPause"};
inline constinit StoreKey ControlsType{"ControlsType"};
inline constinit StoreKey ShowTipNum{"ShowTipNum"};
}  // namespace key

// The names of the transient keys, for the store a game runs with.
std::vector<std::string> transientKeys();

// The status keys, typed, with the readers' defaults.
inline PauseStatus pauseStatus() { return static_cast<PauseStatus>(platform::Store::getInt(key::iPauseStatus, 0)); }
inline void setPauseStatus(PauseStatus s) { platform::Store::setInt(key::iPauseStatus, static_cast<int>(s)); }
inline ResumeStatus resumeStatus() { return static_cast<ResumeStatus>(platform::Store::getInt(key::iResumeStatus, 0)); }
inline void setResumeStatus(ResumeStatus s) { platform::Store::setInt(key::iResumeStatus, static_cast<int>(s)); }
inline ReviveStatus reviveStatus() { return static_cast<ReviveStatus>(platform::Store::getInt(key::iReviveStatus, 0)); }
inline void setReviveStatus(ReviveStatus s) { platform::Store::setInt(key::iReviveStatus, static_cast<int>(s)); }

}  // namespace session
