#pragma once
// What happened in the current run, counted by the run as it happens and read by the front end
// (missions) while it goes and when it ends. One per process, in memory only: the run zeroes it
// at the first launch of each game scene and adds to it; nothing here is saved or traced, and
// nothing in the run reads it back, so counting changes nothing a run does.
namespace session {

struct RunTally {
    int jumps = 0;
    int slidesUnderBars = 0;  // bars passed over a sliding runner
    int carsDodged = 0;       // cars passed beside the runner that were in its lane on their way in
    int magnets = 0;          // magnets caught
    int diamonds = 0;         // the run's diamonds, as the HUD shows them
    int stumbles = 0;
    int revives = 0;
    float metres = 0;        // run so far, as the HUD shows it (the score)
    float longestClean = 0;  // the longest stretch without a stumble, in metres
    float cleanSince = 0;    // where the current stretch began
    bool daily = false;      // the run is a daily run
    bool over = false;       // the run has ended (no revive taken)
    unsigned serial = 0;     // goes up with each new run
};

RunTally& runTally();
// A new run: everything zero, a new serial.
void startRunTally(bool daily = false);

}  // namespace session
