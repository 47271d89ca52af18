#pragma once
// Three missions at a time, drawn in turn from a table of kinds whose targets rise each time a
// kind comes round again. Progress comes from the run's tally (session/RunTally.h): kinds
// "in one run" keep the best a run has reached, the others add up over runs. A mission that
// reaches its target pays its diamonds onto the balance at once, and the next one takes its
// slot. Everything is kept in the stored settings (saved with the balance, so a crash loses no
// more of it than of the balance). The draw is a fixed rotation, not a random one, so missions
// never take a draw from the run's generator.
#include <array>
#include <string>
#include <vector>

namespace platform {
class Engine;
}
namespace session {
struct RunTally;
}

namespace frontend {

enum class MissionKind : int {
    DiamondsInRun,
    MetresInRun,
    MetresInAll,
    Jumps,
    SlidesUnderBars,
    CarsDodged,
    Magnets,
    CleanMetres,  // a run without a stumble for N m
    Revive,
    DailyRun,
};
constexpr int kMissionKinds = 10;

struct Mission {
    MissionKind kind = MissionKind::Jumps;
    int target = 0;
    int progress = 0;
    int reward = 0;  // diamonds
    bool done() const { return progress >= target; }
};

class Missions {
public:
    static constexpr int kSlots = 3;

    // The active three, as stored; a first start draws them.
    static std::array<Mission, kSlots> active();
    // Whether a kind can be played in this build (every kind can: a daily run is on the menu).
    static bool available(MissionKind kind);
    // The text of a mission in the current language ("Jump 10 times").
    static std::string describe(platform::Engine& engine, const Mission& m);

    // Takes what the tally holds into account (call every frame of a run, and once at its end):
    // the news since the last call for this run. Pays and replaces what it completes and returns
    // how many it completed (the first of them in `first`, for the toast). Reads the stored
    // missions once and writes them only when they change.
    int update(const session::RunTally& tally, Mission* first = nullptr);

    // Held: progress, new draws and rewards stay in memory until flush() (a running run saves
    // nothing; its missions are written and paid when it ends, as its diamonds are).
    void hold(bool on) { held_ = on; }
    void flush();
    // The missions as this object counts them (held changes included); null before the first update.
    const std::array<Mission, kSlots>* current() const { return loaded_ ? &slots_ : nullptr; }

private:
    std::array<Mission, kSlots> slots_{};
    bool loaded_ = false;
    unsigned serial_ = 0;
    // What of the current run's tally was counted already, for the kinds that add up.
    int jumps_ = 0, slides_ = 0, dodges_ = 0, magnets_ = 0, revives_ = 0;
    float metres_ = 0;
    bool daily_ = false;
    bool held_ = false, dirty_ = false;
    int owed_ = 0;    // rewards held back
    int draws_ = -1;  // missions drawn so far ("MissionDraws"); -1: not read yet
};

}  // namespace frontend
