/*
 * Prints the three status enumerations as words and lists the names of the keys that live in
 * memory only. Each printer hands its own name table to one shared template, and the key list is
 * filtered by the keys' own lifetime flag.
 */
#include "session/StatusKeys.h"

#include <iterator>
#include <ostream>

namespace session {

namespace {

// N is deduced from the table, so the bounds check follows its length: with kPause, 3 prints
// "Resumed", while 4 prints "unknown (4)".
template <class E, size_t N>
std::ostream& print(std::ostream& out, E s, const char* const (&names)[N]) {
    const int v = static_cast<int>(s);
    if (v >= 0 && static_cast<size_t>(v) < N) return out << names[v];
    return out << "unknown (" << v << ")";
}

// A name's position is its enumerator's value, so the order must match the enumeration.
constexpr const char* kPause[] = {"None", "Requested", "Paused", "Resumed"};
constexpr const char* kResume[] = {"Idle", "Requested", "CountingDown"};
constexpr const char* kRevive[] = {"None", "Offered", "Acknowledged", "DialogShown", "Paid", "Revived"};

const platform::StoreKey* const kAll[] = {
    &key::iPauseStatus,       &key::iResumeStatus,   &key::resumeCountDownTime, &key::iReviveStatus,
    &key::isHidePlayMenu,     &key::isPlayerTrigger, &key::isPowerUp,           &key::PowerUpTime,
    &key::levelScore,         &key::levelCurrency,   &key::longestRun,          &key::isOverGame,
    &key::DiamondCount,       &key::SaveCount,       &key::NeedDiamondNum,      &key::productType,
    &key::BuySuccess,         &key::isMainToStore,   &key::isOverToStore,       &key::isPauseMenu,
    &key::isMoreDialog,       &key::isSoundPause,    &key::isMusicPause,        &key::ControlsType,
    &key::ShowTipNum,         &key::isShield,        &key::ShieldTime,          &key::isDoubleDiamonds,
    &key::DoubleDiamondsTime,
};

}  // namespace

std::ostream& operator<<(std::ostream& out, PauseStatus s) { return print(out, s, kPause); }
std::ostream& operator<<(std::ostream& out, ResumeStatus s) { return print(out, s, kResume); }
std::ostream& operator<<(std::ostream& out, ReviveStatus s) { return print(out, s, kRevive); }

std::vector<std::string> transientKeys() {
    std::vector<std::string> names;
    // A transient key has to be in kAll to be reported here.
    for (const platform::StoreKey* k : kAll)
        if (k->transient()) names.emplace_back(k->name());
    return names;
}

}  // namespace session
