/*
 * Turns a run's running totals into progress on the mission slots, and pays and replaces the
 * missions that reach their target. update() takes the difference from the tally it saw last,
 * applies it by kind and gets a successor from draw(), which walks kTable in a fixed order driven
 * by one stored counter. While held, changes gather in slots_, owed_ and draws_ until flush()
 * writes them, so whoever holds must also flush or that progress and pay are lost.
 */
#include "frontend/Missions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frontend/Economy.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "platform/ui/UiLocalization.h"
#include "platform/ui/UiSystem.h"
#include "session/RunTally.h"

using platform::Store;

namespace frontend {

namespace {

// The order of the rows sets the rotation, but the store keeps the enum's number. Moving a row
// changes only what is drawn next, while renumbering MissionKind would turn saved missions into
// other kinds.
struct KindInfo {
    MissionKind kind;
    const char* text;  // string table key; {0} is the target
    int base;          // the first target; each later round adds as much again
    int reward;        // diamonds in the first round; each later round adds half as much again
};

// In the order they are drawn.
constexpr KindInfo kTable[] = {
    {MissionKind::Jumps, "mission_jumps", 10, 50},
    {MissionKind::DiamondsInRun, "mission_diamonds_run", 20, 60},
    {MissionKind::MetresInRun, "mission_metres_run", 300, 60},
    {MissionKind::SlidesUnderBars, "mission_slides", 5, 60},
    {MissionKind::CarsDodged, "mission_dodges", 5, 60},
    {MissionKind::MetresInAll, "mission_metres_all", 2000, 80},
    {MissionKind::Magnets, "mission_magnets", 2, 70},
    {MissionKind::CleanMetres, "mission_clean", 250, 80},
    {MissionKind::Revive, "mission_revive", 1, 50},
    {MissionKind::DailyRun, "mission_daily", 1, 50},
};

const KindInfo& info(MissionKind k) {
    for (const KindInfo& i : kTable)
        if (i.kind == k) return i;
    return kTable[0];
}

// The stored names, made once: a frame that saves a mission's progress allocates nothing.
const std::string& slotKey(const char* what, int slot) {
    static const std::array<std::array<std::string, Missions::kSlots>, 4> names = [] {
        std::array<std::array<std::string, Missions::kSlots>, 4> n;
        const char* parts[] = {"Kind", "Target", "Progress", "Reward"};
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < Missions::kSlots; ++i) n[p][i] = std::string("Mission") + parts[p] + std::to_string(i);
        return n;
    }();
    // Only the first letter is looked at, so the part names must keep different initials; anything
    // but K, T or P counts as Reward.
    const int part = what[0] == 'K' ? 0 : what[0] == 'T' ? 1 : what[0] == 'P' ? 2 : 3;
    return names[part][slot];
}

Mission load(int slot) {
    Mission m;
    const int kind = Store::getInt(slotKey("Kind", slot), -1);
    // Bad values are pulled into range, not rejected: a kind of 12 becomes 9, and a target of 0
    // becomes 1 below, so no loaded mission is done before it has any progress.
    m.kind = static_cast<MissionKind>(std::clamp(kind, 0, kMissionKinds - 1));
    m.target = std::max(1, Store::getInt(slotKey("Target", slot), 1));
    m.progress = std::max(0, Store::getInt(slotKey("Progress", slot), 0));
    m.reward = std::max(0, Store::getInt(slotKey("Reward", slot), 0));
    return m;
}

void save(int slot, const Mission& m) {
    Store::setInt(slotKey("Kind", slot), static_cast<int>(m.kind));
    Store::setInt(slotKey("Target", slot), m.target);
    Store::setInt(slotKey("Progress", slot), m.progress);
    Store::setInt(slotKey("Reward", slot), m.reward);
}

// The next mission of the rotation that is playable and not among `taken`; `draws` counts the
// missions drawn so far.
Mission draw(const std::array<Mission, Missions::kSlots>& taken, int takenCount, int& draws) {
    constexpr int n = static_cast<int>(std::size(kTable));
    // A skipped kind moves `draws` on as well, so it loses its turn for this round. Two laps
    // without a match end the search.
    for (int tries = 0; tries < 2 * n; ++tries, ++draws) {
        const KindInfo& k = kTable[draws % n];
        const bool busy =
            std::any_of(taken.begin(), taken.begin() + takenCount, [&](const Mission& m) { return m.kind == k.kind; });
        if (busy || !Missions::available(k.kind)) continue;
        // With draws = 12 and ten rows, this is row 2 in round 1: target 300 * 2 = 600, reward 60
        // + 60 * 1 / 2 = 90. Adding a row changes n, and with it the round a stored counter stands
        // for.
        const int round = draws / n;
        Mission m;
        m.kind = k.kind;
        m.target = k.base * (1 + round);
        m.reward = k.reward + k.reward * round / 2;
        // The return skips the loop's own increment, so the counter is moved past this mission
        // here.
        ++draws;
        return m;
    }
    return Mission{MissionKind::Jumps, 10, 0, 50};
}

constexpr const char* kDraws = "MissionDraws";

}  // namespace

bool Missions::available(MissionKind) {
    // Every kind can be played in this build: the main menu starts daily runs.
    return true;
}

std::array<Mission, Missions::kSlots> Missions::active() {
    std::array<Mission, kSlots> out;
    int have = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        // A missing Kind marks a slot that was never filled. On a first start the slots take rows
        // 0, 1 and 2 in turn, and the counter ends at 3.
        if (Store::getInt(slotKey("Kind", slot), -1) < 0) {
            int draws = Store::getInt(kDraws, 0);
            out[slot] = draw(out, have, draws);
            Store::setInt(kDraws, draws);
            save(slot, out[slot]);
        } else {
            out[slot] = load(slot);
        }
        ++have;
    }
    return out;
}

std::string Missions::describe(platform::Engine& engine, const Mission& m) {
    std::string text = engine.system<platform::UiSystem>().localization().text(info(m.kind).text);
    const size_t at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(m.target));
    return text;
}

int Missions::update(const session::RunTally& t, Mission* first) {
    // A new serial is another run, whose counts begin again. Without the reset the differences
    // would be negative, and the new run's first jumps or metres would be dropped below.
    if (t.serial != serial_) {
        serial_ = t.serial;
        jumps_ = slides_ = dodges_ = magnets_ = revives_ = 0;
        metres_ = 0;
        daily_ = false;
    }
    // What this call adds to the kinds that add up.
    const int jumps = t.jumps - jumps_, slides = t.slidesUnderBars - slides_, dodges = t.carsDodged - dodges_,
              magnets = t.magnets - magnets_, revives = t.revives - revives_;
    // Whole metres are subtracted, so fractions aren't lost between frames: 10.6 to 11.2 adds 1,
    // and 11.2 to 11.9 adds 0.
    const int metres = static_cast<int>(std::floor(t.metres)) - static_cast<int>(std::floor(metres_));
    // True in one call per run at most, the first with some distance covered; daily_ then keeps it
    // from counting again.
    const bool dailyNow = t.daily && !daily_ && t.metres > 0;
    jumps_ = t.jumps, slides_ = t.slidesUnderBars, dodges_ = t.carsDodged, magnets_ = t.magnets;
    revives_ = t.revives, metres_ = t.metres, daily_ = daily_ || dailyNow;

    // After this first read slots_ leads, and a later save overwrites whatever the store holds.
    if (!loaded_) {
        slots_ = active();
        loaded_ = true;
    }
    std::array<Mission, kSlots>& missions = slots_;
    int completed = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        Mission& m = missions[slot];
        int p = m.progress;
        // The kinds for one run compare with the tally's total, the others add the differences
        // from above. max(0, ...) keeps a count that falls from taking progress away.
        switch (m.kind) {
            case MissionKind::DiamondsInRun: p = std::max(p, t.diamonds); break;
            case MissionKind::MetresInRun: p = std::max(p, static_cast<int>(t.metres)); break;
            case MissionKind::CleanMetres: p = std::max(p, static_cast<int>(t.longestClean)); break;
            case MissionKind::MetresInAll: p += std::max(0, metres); break;
            case MissionKind::Jumps: p += std::max(0, jumps); break;
            case MissionKind::SlidesUnderBars: p += std::max(0, slides); break;
            case MissionKind::CarsDodged: p += std::max(0, dodges); break;
            case MissionKind::Magnets: p += std::max(0, magnets); break;
            case MissionKind::Revive: p += std::max(0, revives); break;
            case MissionKind::DailyRun: p += dailyNow ? 1 : 0; break;
        }
        if (p == m.progress) continue;
        // The excess is dropped, not passed on: 9 jumps plus 3 against a target of 10 gives 10.
        m.progress = std::min(p, m.target);
        if (m.done()) {
            // Copied now, because the draw below overwrites m. Further completions in the same
            // call are still counted and paid.
            if (completed++ == 0 && first) *first = m;
            if (held_)
                owed_ += m.reward;
            else
                creditDiamonds(m.reward);
            // Formatted in place: a completion comes in the middle of a run, whose frames allocate nothing.
            char line[96];
            std::snprintf(line, sizeof line, "Mission done: %s %d, +%d diamonds", info(m.kind).text, m.target,
                          m.reward);
            platform::Log::info(line);
            if (draws_ < 0) draws_ = Store::getInt(kDraws, 0);
            // The finished mission is still among the taken ones, so draw() passes over its kind
            // too. The successor gets none of this call's differences, but a kind for one run
            // picks up the run's total at the next call.
            m = draw(missions, kSlots, draws_);
            if (!held_) Store::setInt(kDraws, draws_);
        }
        if (held_)
            dirty_ = true;
        else
            save(slot, m);
    }
    return completed;
}

void Missions::flush() {
    // Paid before the dirty_ check and then cleared, so a second flush() pays nothing twice; the
    // tracker flushes on pause, quit and destruction alike.
    if (owed_ > 0) creditDiamonds(owed_);
    owed_ = 0;
    if (!dirty_) return;
    dirty_ = false;
    for (int slot = 0; slot < kSlots; ++slot) save(slot, slots_[slot]);
    // Still -1 when no mission was completed, and then the stored counter must stay as it is.
    if (draws_ >= 0) Store::setInt(kDraws, draws_);
}

}  // namespace frontend
