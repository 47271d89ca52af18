/*
 * Holds the process's one tally and resets it in place, so references stay good.
 */
#include "session/RunTally.h"

namespace session {

RunTally& runTally() {
    static RunTally tally;
    return tally;
}

void startRunTally(bool daily) {
    RunTally& t = runTally();
    const unsigned serial = t.serial + 1;
    t = RunTally{};
    t.serial = serial;
    t.daily = daily;
}

}  // namespace session
