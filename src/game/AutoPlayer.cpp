#include "game/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/RunLayers.h"
#include "session/Classic.h"

namespace game {
namespace {

using platform::Node;
using platform::Vector3;

platform::Key keyFor(BotKey k) {
    switch (k) {
        case BotKey::Jump: return platform::Key::Up;
        case BotKey::Slide: return platform::Key::Down;
        case BotKey::Left: return platform::Key::Left;
        case BotKey::Right: return platform::Key::Right;
        case BotKey::None: break;
    }
    return platform::Key::Up;
}

// Moves worth trying against an obstacle, its own answer first. A move is a key, pressed once
// or (lane changes across the road) in two frames running.
struct Move {
    BotKey key;
    bool twice;
};

int movesFor(BotKey own, const RunnerState& s, Move out[6]) {
    int n = 0;
    auto add = [&](BotKey k, bool twice) {
        for (int i = 0; i < n; ++i)
            if (out[i].key == k && out[i].twice == twice) return;
        if (k == BotKey::Left && s.iLanePosition <= -1) return;
        if (k == BotKey::Right && s.iLanePosition >= 1) return;
        if (twice && s.iLanePosition == 0) return;
        out[n++] = {k, twice};
    };
    const BotKey inward = s.iLanePosition > 0 ? BotKey::Left : BotKey::Right;
    if (own == BotKey::Left || own == BotKey::Right) {
        // Towards the middle first: from there both sides stay open.
        add(inward, false);
        add(inward == BotKey::Left ? BotKey::Right : BotKey::Left, false);
        add(inward, true);
    } else {
        add(own, false);
    }
    add(BotKey::Jump, false);
    add(BotKey::Slide, false);
    add(BotKey::Left, false);
    add(BotKey::Right, false);
    add(inward, true);
    return n;
}

// Two states of the runner at the start of a frame go on alike: what the forecast reads of them
// agrees to the bit. Left out are what every fixed step writes before it reads (the speed's
// easing terms, the sideways distance, the contact height, the path's direction), the lane
// left last (never read), the height and upward speed on the ground (set again when the runner
// leaves it), the slide's frame counts out of a slide (set again when one begins) and the
// queued request's direction while none is queued.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool goOnAlike(const RunnerState& a, const RunnerState& b) {
    if (!sameBits(a.d, b.d) || !sameBits(a.pos.x, b.pos.x) || !sameBits(a.pos.z, b.pos.z) ||
        !sameBits(a.pos.y, b.pos.y) || !sameBits(a.fCurrentStrafePosition, b.fCurrentStrafePosition))
        return false;
    if (!sameBits(a.fCurrentForwardSpeed, b.fCurrentForwardSpeed) ||
        !sameBits(a.fCurrentWalkSpeed, b.fCurrentWalkSpeed) || !sameBits(a.lastGroundY, b.lastGroundY) ||
        std::memcmp(&a.acc, &b.acc, sizeof a.acc) != 0)
        return false;
    if (a.iLanePosition != b.iLanePosition || a.patch != b.patch || a.shield != b.shield || a.absorbed != b.absorbed)
        return false;
    if (a.bInAir != b.bInAir || a.bJumpFlag != b.bJumpFlag || a.bInJump != b.bInJump || a.bInDuck != b.bInDuck ||
        a.bDiveFlag != b.bDiveFlag || a.bExecuteLand != b.bExecuteLand ||
        a.JumpAnimationFirstTime != b.JumpAnimationFirstTime || a.bDirectionQueueFlag != b.bDirectionQueueFlag ||
        a.frontHalved != b.frontHalved)
        return false;
    if (a.bInAir && (!sameBits(a.fCurrentUpwardVelocity, b.fCurrentUpwardVelocity) ||
                     !sameBits(a.fCurrentHeight, b.fCurrentHeight)))
        return false;
    if (a.bInDuck && (a.slideFrames != b.slideFrames || a.slideAge != b.slideAge)) return false;
    if (a.bDirectionQueueFlag && a.directionQueue != b.directionQueue) return false;
    return true;
}

// RUNAWAY_BOT_DEBUG set: every plan and every time the runner leaves the forecast go to stderr.
bool debugging() {
    static const bool on = std::getenv("RUNAWAY_BOT_DEBUG") != nullptr;
    return on;
}

}  // namespace

std::string AutoPlayer::describe(platform::Engine& engine) {
    Node* player = engine.find("Player");
    auto* c = player ? player->getComponent<run::ControllerScript>() : nullptr;
    if (!c) return "no runner";
    Vector3 at = player->position();
    char buf[200];
    std::snprintf(buf, sizeof buf, "runner at (%.0f, %.1f, %.1f) lane %d strafe %.2f air %d duck %d ground %.1f", at.x,
                  at.y, at.z, c->iLanePosition, c->fCurrentStrafePosition, c->bInAir, c->bInDuck, c->fContactPointY);
    std::string out = buf;
    if (Node* front = engine.find("PlayerFrontCollider")) {
        std::snprintf(buf, sizeof buf, " front sensor scale %.2f", front->localScale().y);
        out += buf;
    }
    Node* pool = engine.find("PFHandlesGroup");
    for (size_t i = 0; pool && i < pool->childCount(); ++i) {
        Node* n = pool->child(i);
        auto* box = n->getComponent<platform::BoxCollider>();
        if (!n->activeInHierarchy() || !box || box->layer() != run::RunLayers::kObstacle) continue;
        auto b = box->worldBounds();
        if (b.max.x < at.x - 15 || b.min.x > at.x + 30) continue;
        // The ground under its middle, to see whether it stands on the road.
        const Vector3 mid = (b.min + b.max) * 0.5f;
        platform::RaycastHit hit;
        const bool ground = platform::Physics::lineCast(
            Vector3(mid.x, mid.y + 100, mid.z), Vector3(mid.x, mid.y - 100, mid.z), hit, run::RunLayers::kGroundMask);
        std::snprintf(buf, sizeof buf, "; %s x %.0f..%.0f y %.1f..%.1f z %.0f..%.0f ground %.1f", n->name().c_str(),
                      b.min.x - at.x, b.max.x - at.x, b.min.y, b.max.y, b.min.z, b.max.z,
                      ground ? hit.point.y : -999.0f);
        out += buf;
    }
    return out;
}

std::vector<AutoPlayer::Decision> AutoPlayer::recentDecisions() const {
    std::vector<Decision> out;
    const size_t n = std::min(decisionCount_, decisions_.size());
    for (size_t i = decisionCount_ - n; i < decisionCount_; ++i) out.push_back(decisions_[i % decisions_.size()]);
    return out;
}

void AutoPlayer::record(BotKey key, double now, const RunnerState& s) {
    Decision& d = decisions_[decisionCount_++ % decisions_.size()];
    d.time = now;
    d.key = key;
    d.lane = s.iLanePosition;
    d.speed = s.fCurrentWalkSpeed;
    d.status = status_;
    d.nextAhead = -1;
    d.nextName.clear();
    // The nearest obstacle ahead that the runner's lane meets, for the log.
    for (const ObstacleBox& o : forecast_.obstacles()) {
        if (o.bounds.max.x < s.pos.x) continue;
        if (o.bounds.max.z < s.pos.z - 4 || o.bounds.min.z > s.pos.z + 4) continue;
        d.nextAhead = o.bounds.min.x - s.pos.x;
        d.nextName = o.node ? o.node->name() : "";
        break;
    }
}

bool AutoPlayer::onCourse(const Vector3& actual, int lane, uint64_t frame) const {
    // `lane` carries the slide too: lane * 2 + sliding, as recorded.
    if (frame < planFrame_ || frame - planFrame_ >= expected_.size()) return false;
    const size_t k = frame - planFrame_;
    return (actual - expected_[k]).magnitude() < 0.25f && expectedLane_[k] == lane;
}

bool AutoPlayer::solve(int f, const RunnerState& s, int budget, float margin, bool followPrevious, int mustPass,
                       Plan& current, Plan& longest) {
    // Run on (with the keys of the plan before this one, the first time, so that a plan that
    // still holds is kept; else without a key) until something goes wrong or the horizon ends;
    // keep the states, so that a key can be tried in any of those frames.
    // A run without keys from a state met before in this plan ends as it did then: taken from
    // the record where the outcome alone decides (a way through, or short of the fault to pass).
    Rollout* known = followPrevious || !shortcuts ? nullptr : recall(f, s, margin);
    if (known && known->generation == generation_) {
        if (known->fault < 0 || known->fault <= mustPass) {
            if (!spend(known->frames)) return false;
            knownFrames += static_cast<uint64_t>(known->frames);
            if (known->fault < 0) current.survives = horizon_;
            return known->fault < 0;
        }
        known = nullptr;  // followed up: its states are needed
    }
    const int expandedBefore = expansions_;
    const int depth = std::clamp(kBudget - budget, 0, kBudget);
    std::vector<RunnerState>& states = states_[depth];
    std::vector<RunnerState>& stepped = stepped_[depth];
    RunnerState t = s;
    int fault = -1, faultObstacle = -1;
    int keyless = f;  // the first frame from which this run presses no key
    const size_t base = current.keys.size();
    // The earlier plan's keys this run pressed: a key tried in a frame keeps those before it.
    constexpr int kMaxApplied = 8;
    std::pair<int, BotKey> appliedKeys[kMaxApplied];
    int applied = 0;
    size_t next = 0;
    while (followPrevious && next < previous_.size() && previous_[next].first < f) ++next;
    RunForecast::Outcome outcome = RunForecast::Outcome::Fine;
    int g = f, last = horizon_ - 1;  // the last frame whose state this run left
    for (; g < horizon_; ++g) {
        const bool keysToCome = followPrevious && next < previous_.size();
        if (!keysToCome && shortcuts) {
            // Where an earlier run stood in this frame, this one goes on as that did: to a fault
            // that ends it here, when the key before was meant to get past a later one.
            const Passage* p = met(g, t);
            if (p && p->fault <= mustPass) {
                if (!spend(p->fault - g + 1)) break;
                knownFrames += static_cast<uint64_t>(p->fault - g + 1);
                fault = p->fault;
                faultObstacle = p->obstacle;
                outcome = static_cast<RunForecast::Outcome>(p->outcome);
                last = g - 1;
                break;
            }
        }
        if (!spend(1)) break;
        states[g] = t;
        passage(g, depth).epoch = 0;  // how it goes on is not known yet
        BotKey key = BotKey::None;
        if (keysToCome && previous_[next].first == g) {
            key = previous_[next++].second;
            current.keys.emplace_back(g, key);
            if (applied < kMaxApplied) appliedKeys[applied++] = {g, key};
            keyless = g + 1;
        }
        int hit = -1;
        outcome = forecast_.steps(t, margin, &hit);
        if (outcome == RunForecast::Outcome::Fine) {
            stepped[g] = t;
            forecast_.input(t, key);
        }
        if (outcome == RunForecast::Outcome::Beyond) {
            last = g;
            break;
        }
        if (outcome != RunForecast::Outcome::Fine) {
            fault = g;
            faultObstacle = hit;
            last = g;
            break;
        }
    }
    if (cut_) {
        current.keys.resize(base);
        return false;
    }
    if (known) {
        known->generation = generation_;
        known->fault = fault;
        known->frames = expansions_ - expandedBefore;
    }
    // The states this run left without keys to come, for later runs that come to one of them.
    if (fault >= 0) {
        Passage p{passageEpoch_,
                  0,
                  0,
                  static_cast<int16_t>(fault),
                  static_cast<int16_t>(faultObstacle),
                  static_cast<uint8_t>(outcome)};
        for (int k = keyless; k <= last; ++k) {
            std::memcpy(&p.d, &states[static_cast<size_t>(k)].d, sizeof p.d);
            std::memcpy(&p.x, &states[static_cast<size_t>(k)].pos.x, sizeof p.x);
            passage(k, depth) = p;
        }
    }
    if (debugging() && f == 0)
        std::fprintf(stderr, "  rollout from 0 (follow %d, margin %.1f, %zu old keys): fault %d on %d, outcome %d\n",
                     followPrevious, margin, previous_.size(), fault, faultObstacle, static_cast<int>(outcome));
    if (fault < 0) {
        current.survives = horizon_;
        if (depth == 0 && f == 0) throughTo_ = last;
        return true;
    }
    // A key that does not get the runner past the fault it was meant for is not followed up.
    if (fault <= mustPass) {
        current.keys.resize(base);
        return false;
    }
    if (fault > longest.survives) {
        longest = current;
        longest.survives = fault;
        longest.failKind = static_cast<int>(outcome);
        longest.failObstacle = faultObstacle;
    }
    if (budget <= 0 || expansions_ > kMaxExpansions) {
        current.keys.resize(base);
        return false;
    }

    // What it ran into decides which keys come first.
    BotKey own = BotKey::Jump;
    if (faultObstacle >= 0) own = forecast_.obstacles()[static_cast<size_t>(faultObstacle)].answer;
    // A key pressed up to a second before the fault, latest first (a late jump lands early, a
    // late slide still lasts past the bar), every other frame.
    const int earliest = std::max(f, fault - window_);
    Move moves[6];
    for (int pass = 0; pass < 6; ++pass) {
        for (int g = fault; g >= earliest; g -= stride_) {
            if (g + 1 >= horizon_) continue;
            const RunnerState& at = states[g];
            const int n = movesFor(own, at, moves);
            if (pass >= n) continue;
            const Move move = moves[pass];
            if (move.key == BotKey::Jump && at.bInAir && at.queuedJump()) continue;
            if (move.key == BotKey::Slide && (at.bInDuck || at.bDiveFlag)) continue;
            // Keep the earlier plan's keys before this frame only (the states were run with them).
            current.keys.resize(base);
            for (int i = 0; i < applied && appliedKeys[i].first < g; ++i) current.keys.push_back(appliedKeys[i]);
            const size_t keep = current.keys.size();
            // The key's frame has the fixed steps this run took in it (or met its fault in).
            RunnerState u = shortcuts ? stepped[g] : at;
            RunForecast::Outcome o = g < fault ? RunForecast::Outcome::Fine : outcome;
            if (!spend(1)) {
                current.keys.resize(base);
                return false;
            }
            if (!shortcuts)
                o = forecast_.frame(u, move.key, margin);
            else if (o == RunForecast::Outcome::Fine)
                forecast_.input(u, move.key);
            current.keys.emplace_back(g, move.key);
            int h = g + 1;
            if (move.twice && o == RunForecast::Outcome::Fine) {
                if (!spend(1)) {
                    current.keys.resize(base);
                    return false;
                }
                o = forecast_.frame(u, move.key, margin);
                current.keys.emplace_back(h++, move.key);
            }
            if (o == RunForecast::Outcome::Beyond) {
                current.survives = horizon_;
                return true;
            }
            if (o == RunForecast::Outcome::Fine && solve(h, u, budget - 1, margin, false, fault, current, longest))
                return true;
            current.keys.resize(keep);
            if (cut_ || expansions_ > kMaxExpansions) {
                current.keys.resize(base);
                return false;
            }
        }
    }
    current.keys.resize(base);
    return false;
}

void AutoPlayer::newPassages() {
    if (++passageEpoch_ == 0) {
        std::fill(passages_.begin(), passages_.end(), Passage{});
        passageEpoch_ = 1;
    }
}

const AutoPlayer::Passage* AutoPlayer::met(int g, const RunnerState& t) const {
    const size_t k = static_cast<size_t>(g);
    uint32_t d, x;
    std::memcpy(&d, &t.d, sizeof d);
    std::memcpy(&x, &t.pos.x, sizeof x);
    const Passage* at = &passages_[k * (kBudget + 1)];
    for (int depth = 0; depth <= kBudget; ++depth) {
        const Passage& p = at[depth];
        if (p.epoch == passageEpoch_ && p.d == d && p.x == x && goOnAlike(t, states_[depth][k])) return &p;
    }
    return nullptr;
}

AutoPlayer::Rollout* AutoPlayer::recall(int f, const RunnerState& s, float margin) {
    // A multiply-and-fold hash of the state's bytes, eight at a time, with the frame and margin.
    uint64_t h = static_cast<uint64_t>(f) * 0x9E3779B97F4A7C15ull;
    uint32_t m;
    std::memcpy(&m, &margin, sizeof m);
    h ^= m;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&s);
    for (size_t i = 0; i + 8 <= sizeof s; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, sizeof w);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    for (size_t i = sizeof s & ~size_t{7}; i < sizeof s; ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
    const size_t mask = rollouts_.size() - 1;
    for (size_t probe = 0; probe < 8; ++probe) {
        Rollout& r = rollouts_[(h + probe) & mask];
        if (r.generation != generation_) {
            // Free: taken for this run, filled in when it ends.
            r.hash = h;
            r.f = f;
            r.margin = margin;
            r.start = s;
            r.generation = 0;
            return &r;
        }
        if (r.hash == h && r.f == f && r.margin == margin && std::memcmp(&r.start, &s, sizeof s) == 0) return &r;
    }
    return nullptr;
}

// Searches spread over frames run on a thread of their own, which holds the search's place
// (its recursion) between polls; the poll and it take turns, never running together.
struct AutoPlayer::Worker {
    std::mutex mutex;
    std::condition_variable turn;
    bool workerTurn = false;
    bool busy = false;  // a search under way
    bool quit = false;
    std::thread thread;
};

AutoPlayer::AutoPlayer(platform::InputSource* inner) : inner_(inner) {}

AutoPlayer::~AutoPlayer() {
    if (!worker_) return;
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->quit = true;
        cancelled_ = true;
        worker_->workerTurn = true;
        worker_->turn.notify_all();
    }
    worker_->thread.join();
}

void AutoPlayer::workerLoop() {
    std::unique_lock<std::mutex> lock(worker_->mutex);
    for (;;) {
        worker_->turn.wait(lock, [&] { return worker_->workerTurn || worker_->quit; });
        if (worker_->quit) return;
        worker_->busy = true;
        lock.unlock();
        search();
        lock.lock();
        worker_->busy = false;
        worker_->workerTurn = false;
        worker_->turn.notify_all();
    }
}

bool AutoPlayer::nextSlice() {
    // On the worker: the poll's share is spent; wait for the next poll's.
    std::unique_lock<std::mutex> lock(worker_->mutex);
    worker_->workerTurn = false;
    worker_->turn.notify_all();
    worker_->turn.wait(lock, [&] { return worker_->workerTurn || worker_->quit; });
    return !cancelled_ && !worker_->quit;
}

bool AutoPlayer::slice() {
    // On the poll: the worker searches on for up to this poll's share; true when it is done.
    if (!worker_) {
        worker_ = std::make_unique<Worker>();
        worker_->thread = std::thread([this] { workerLoop(); });
    }
    pollFrames_ = 0;
    ++slices;
    std::unique_lock<std::mutex> lock(worker_->mutex);
    worker_->workerTurn = true;
    worker_->turn.notify_all();
    worker_->turn.wait(lock, [&] { return !worker_->workerTurn; });
    mostFramesInAPoll = std::max(mostFramesInAPoll, pollFrames_);
    return !worker_->busy;
}

void AutoPlayer::cancelSearch() {
    if (!searching_) return;
    cancelled_ = true;
    while (!slice()) {}
    cancelled_ = false;
    searching_ = false;
}

bool AutoPlayer::beginPlan(platform::Engine& engine, uint64_t frame) {
    // The keys still to come of the plan being followed, for the search to keep if they hold.
    previous_.clear();
    for (auto& [at, key] : schedule_)
        if (at >= frame && at - frame < static_cast<uint64_t>(horizon_))
            previous_.emplace_back(static_cast<int>(at - frame), key);
    const float speed = 300.0f;  // above the fastest a jump carries the runner
    forecast_.keepsSteps = shortcuts;
    if (!forecast_.capture(engine, speed * kHorizonSeconds + 60)) {
        schedule_.clear();
        expected_.clear();
        expectedLane_.clear();
        return false;
    }
    // Frames of the horizon and of the search at this frame rate.
    const float dt = forecast_.frameSeconds();
    horizon_ = std::clamp(static_cast<int>(std::lround(kHorizonSeconds / dt)), 30, 600);
    window_ = std::max(1, static_cast<int>(std::lround(1.0f / dt)));
    stride_ = std::max(1, static_cast<int>(std::lround((2.0f / 60) / dt)));
    for (auto& buffer : states_)
        if (buffer.size() < static_cast<size_t>(horizon_) + 1) buffer.resize(static_cast<size_t>(horizon_) + 1);
    for (auto& buffer : stepped_)
        if (buffer.size() < static_cast<size_t>(horizon_) + 1) buffer.resize(static_cast<size_t>(horizon_) + 1);
    if (passages_.size() < (static_cast<size_t>(horizon_) + 1) * (kBudget + 1))
        passages_.resize((static_cast<size_t>(horizon_) + 1) * (kBudget + 1));
    ++plans;
    searchFrame_ = frame;
    // Runs recorded for an earlier plan do not hold: the forecast has captured the scene again.
    if (++generation_ == 0) {
        for (Rollout& r : rollouts_) r.generation = 0;
        generation_ = 1;
    }
    return true;
}

void AutoPlayer::search() {
    // Kept between plans, so that planning allocates nothing once their lists have grown.
    Plan& found = found_;
    Plan& longest = longest_;
    longest.keys.clear();
    longest.survives = -1;
    longest.failKind = 0;
    longest.failObstacle = -1;
    ok_ = false;
    cut_ = false;
    planFrames_ = 0;
    // A search cut short counts for nothing: it is made again whole.
    const uint64_t searchedBefore = searched, knownBefore = knownFrames;
    auto uncount = [&] {
        searched = searchedBefore;
        knownFrames = knownBefore;
    };
    // The plan being followed is tried first, then a fresh one.
    for (float margin : {kMargin, 0.0f}) {
        newPassages();
        for (bool keep : {true, false}) {
            if (!keep && previous_.empty()) continue;
            expansions_ = 0;
            throughTo_ = -1;
            found.keys.clear();
            found.survives = 0;
            found.failKind = 0;
            found.failObstacle = -1;
            const bool through = solve(0, forecast_.now(), kBudget, margin, keep, -1, found, longest);
            searched += static_cast<uint64_t>(expansions_);
            if (cut_) return uncount();
            if (through) {
                ok_ = true;
                status_ = margin > 0 ? PlanStatus::WithMargin : PlanStatus::WithoutMargin;
                break;
            }
        }
        if (ok_) break;
    }
    if (!ok_ && forecast_.shielded()) {
        // No way through that keeps the shield: one through its one hit.
        RunnerState shielded = forecast_.now();
        shielded.shield = 1;
        expansions_ = 0;
        throughTo_ = -1;
        found.keys.clear();
        found.survives = 0;
        found.failKind = 0;
        found.failObstacle = -1;
        const bool through = solve(0, shielded, kBudget, 0.0f, false, -1, found, longest);
        searched += static_cast<uint64_t>(expansions_);
        throughTo_ = -1;  // its states carry the shield, which the runner is not shown to use
        if (cut_) return uncount();
        if (through) {
            ok_ = true;
            status_ = PlanStatus::WithoutMargin;
            ++plansOnShield;
        }
    }
}

void AutoPlayer::makePlan(platform::Engine& engine, uint64_t frame) {
    if (!beginPlan(engine, frame)) return;
    pollFrames_ = 0;
    inWorker_ = false;
    search();
    mostFramesInAPoll = std::max(mostFramesInAPoll, pollFrames_);
    if (cut_) {
        // Over this frame's share: the same search again, whole, spread over the next frames,
        // while the runner follows the plan it has.
        searching_ = true;
        ++plansSpread;
        return;
    }
    endPlan(engine, frame);
}

void AutoPlayer::endPlan(platform::Engine& engine, uint64_t frame) {
    Plan& found = found_;
    Plan& longest = longest_;
    const bool ok = ok_;
    std::sort(found.keys.begin(), found.keys.end());
    // A search that ended frames after its start holds only if it presses the keys that the
    // runner has pressed since, and no others.
    const uint64_t now = engine.time().frameCount;
    if (now > frame) {
        const int late = static_cast<int>(now - frame);
        auto before = [late](const std::vector<std::pair<int, BotKey>>& keys) {
            size_t n = 0;
            while (n < keys.size() && keys[n].first < late) ++n;
            return n;
        };
        const size_t n = before(found.keys);
        const bool holds =
            n == before(previous_) && std::equal(found.keys.begin(), found.keys.begin() + n, previous_.begin());
        if (!holds) {
            ++plansTooLate;
            replanNow_ = true;
            return;
        }
    }
    planFrame_ = frame;
    schedule_.clear();
    expected_.clear();
    expectedLane_.clear();
    mostFramesInAPlan = std::max(mostFramesInAPlan, planFrames_);
    if (!ok) {
        found = longest;
        status_ = PlanStatus::NoAnswer;
        ++plansWithoutAnswer;
        lastNoAnswerTime = engine.time().time;
        lastNoAnswer = "no way through: fault in " + std::to_string(longest.survives) + " frames";
        if (longest.failObstacle >= 0 && static_cast<size_t>(longest.failObstacle) < forecast_.obstacles().size()) {
            const ObstacleBox& o = forecast_.obstacles()[static_cast<size_t>(longest.failObstacle)];
            char buf[160];
            std::snprintf(buf, sizeof buf, " at %s x %.0f..%.0f z %.0f..%.0f", o.node ? o.node->name().c_str() : "?",
                          o.bounds.min.x - forecast_.now().pos.x, o.bounds.max.x - forecast_.now().pos.x,
                          o.bounds.min.z, o.bounds.max.z);
            lastNoAnswer += buf;
        } else if (longest.failKind == static_cast<int>(RunForecast::Outcome::Pit)) {
            lastNoAnswer += " in a gap";
        }
    } else if (status_ == PlanStatus::WithoutMargin) {
        ++plansWithoutMargin;
    }
    if (debugging()) {
        const RunnerState& n = forecast_.now();
        std::fprintf(stderr,
                     "plan at %.3f: status %d, %d frames, searched %d of %d, %d late; x %.1f h %.1f air %d lane %d "
                     "strafe %.2f keys",
                     engine.time().time, static_cast<int>(status_), found.survives, expansions_, planFrames_,
                     static_cast<int>(now - frame), n.pos.x, n.pos.y, n.bInAir, n.iLanePosition,
                     n.fCurrentStrafePosition);
        for (auto& [offset, key] : found.keys) std::fprintf(stderr, " %s@%d", botKeyName(key), offset);
        std::fprintf(stderr, "\n");
        if (status_ == PlanStatus::NoAnswer)
            std::fprintf(stderr, "    fails by %d on %d\n", longest.failKind, longest.failObstacle);
        if (status_ == PlanStatus::NoAnswer)
            for (const ObstacleBox& o : forecast_.obstacles())
                std::fprintf(stderr, "    %s x %.0f..%.0f y %.1f..%.1f z %.1f..%.1f\n", o.node->name().c_str(),
                             o.bounds.min.x - n.pos.x, o.bounds.max.x - n.pos.x, o.bounds.min.y, o.bounds.max.y,
                             o.bounds.min.z, o.bounds.max.z);
    }
    for (auto& [offset, key] : found.keys) schedule_.emplace_back(frame + static_cast<uint64_t>(offset), key);

    // Where the plan takes the runner, to see whether it goes as forecast. When the search's
    // first run went through with the plan's keys (or none), those are its states: no margin
    // meets less than the search's did.
    if (ok && shortcuts && throughTo_ >= 0) {
        for (int g = 0; g <= throughTo_; ++g) {
            const RunnerState& t = states_[0][static_cast<size_t>(g)];
            expected_.push_back(t.pos);
            expectedLane_.push_back(t.iLanePosition * 2 + (t.bInDuck ? 1 : 0));
        }
        return;
    }
    RunnerState s = forecast_.now();
    size_t next = 0;
    for (int g = 0; g < horizon_; ++g) {
        expected_.push_back(s.pos);
        expectedLane_.push_back(s.iLanePosition * 2 + (s.bInDuck ? 1 : 0));
        BotKey key = BotKey::None;
        if (next < found.keys.size() && found.keys[next].first == g) key = found.keys[next++].second;
        if (forecast_.frame(s, key, 0.0f) != RunForecast::Outcome::Fine) break;
    }
}

void AutoPlayer::poll(platform::Engine& engine, platform::InputState& state) {
    if (inner_) inner_->poll(engine, state);
    if (!held_ || engine.scenes().loadCount() != sceneLoads_) {
        held_ = true;
        sceneLoads_ = engine.scenes().loadCount();
        player_ = platform::NodeHandle(engine.find("Player"));
        running_ = 0;
        bounded_ = !session::classicMode();
        cancelSearch();
        replanNow_ = false;
        schedule_.clear();
        expected_.clear();
    }
    // A finger that was down when the run stopped taking input is lifted.
    auto stop = [&] {
        if (gesture_.active) state.releasePointer(state.pointerPosition);
        gesture_.active = false;
    };
    Node* player = player_.get();
    if (!player) {
        cancelSearch();
        return stop();
    }
    auto* c = player->getComponent<run::ControllerScript>();
    auto* s = player->getComponent<run::InGameScript>();
    if (!c || !s || s->isGamePaused() || s->isEnergyZero() || !c->bControlsEnabled) {
        cancelSearch();
        schedule_.clear();
        expected_.clear();
        return stop();
    }
    running_ += engine.time().deltaTime;
    if (givesUpAfter >= 0 && running_ > givesUpAfter) return stop();
    const uint64_t frame = engine.time().frameCount;
    const float dt = engine.time().deltaTime > 0 ? engine.time().deltaTime : 1.0f / 60;
    const uint64_t every = static_cast<uint64_t>(std::max(2L, std::lround(kReplanSeconds / dt)));
    const bool due = schedule_.empty() ? frame - planFrame_ >= every / 2 : frame - planFrame_ >= every;
    bool worked = false;
    if (searching_) {
        // A search under way goes on while the runner is where the plan it follows says.
        if (expected_.empty() || onCourse(player->position(), c->iLanePosition * 2 + (c->bInDuck ? 1 : 0), frame)) {
            worked = true;
            inWorker_ = true;
            if (slice()) {
                searching_ = false;
                endPlan(engine, searchFrame_);
            }
        } else {
            cancelSearch();
            ++offCourse;
            replanNow_ = true;
        }
    }
    bool replan = !worked && (expected_.empty() || due || replanNow_);
    if (!worked && !replan && !onCourse(player->position(), c->iLanePosition * 2 + (c->bInDuck ? 1 : 0), frame)) {
        replan = true;
        ++offCourse;
        const size_t k = frame - planFrame_;
        if (k < expected_.size()) {
            const double off = (player->position() - expected_[k]).magnitude();
            worstOffCourse = std::max(worstOffCourse, off);
            if (debugging())
                std::fprintf(stderr, "off course at %.2f (+%zu frames): %.2f off, lane %d/%d, air %d\n",
                             engine.time().time, k, off, c->iLanePosition, expectedLane_[k], c->bInAir);
        }
    }
    if (replan) {
        replanNow_ = false;
        makePlan(engine, frame);
    }

    if (touch) {
        swipe(engine, state, *c, frame);
        return;
    }
    for (auto& [at, key] : schedule_) {
        if (at != frame) continue;
        state.pressKey(keyFor(key));
        pressed(key, engine, *c);
        break;
    }
}

void AutoPlayer::pressed(BotKey key, platform::Engine& engine, const run::ControllerScript& c) {
    RunnerState now = forecast_.now();
    now.iLanePosition = c.iLanePosition;
    now.pos = c.node()->position();
    now.fCurrentWalkSpeed = c.fCurrentWalkSpeed;
    record(key, engine.time().time, now);
    if (key == BotKey::Jump) ++jumps;
    if (key == BotKey::Slide) ++slides;
    if (key == BotKey::Left || key == BotKey::Right) ++dodges;
}

void AutoPlayer::swipe(platform::Engine& engine, platform::InputState& state, const run::ControllerScript& c,
                       uint64_t frame) {
    const float w = static_cast<float>(state.screenWidth), h = static_cast<float>(state.screenHeight);
    const float reach = w / 5;
    if (gesture_.active) {
        if (frame < gesture_.drawAt) return;  // the finger rests where it went down
        if (frame == gesture_.drawAt) {
            // Drawn out only while the plan still wants it; lifted short, a press is no swipe.
            bool wanted = false;
            for (const auto& [f, k] : schedule_) wanted = wanted || (f == gesture_.at && k == gesture_.key);
            if (wanted) {
                platform::Vector2 d{0, 0};
                if (gesture_.key == BotKey::Jump) d = {0, reach};
                if (gesture_.key == BotKey::Slide) d = {0, -reach};
                if (gesture_.key == BotKey::Left) d = {-reach, 0};
                if (gesture_.key == BotKey::Right) d = {reach, 0};
                state.movePointer({gesture_.from.x + d.x, gesture_.from.y + d.y});
                pressed(gesture_.key, engine, c);
                ++swipes;
            }
            return;
        }
        state.releasePointer(state.pointerPosition);
        gesture_.active = false;
    }
    // The next key one or two frames ahead: the finger goes down now, in the middle of the
    // screen (away from the HUD's buttons), and is drawn out in the frame before the key's, or
    // in the next one when the key comes that soon.
    for (const auto& [at, key] : schedule_) {
        if (at <= frame || at > frame + 2) continue;
        gesture_ = {true, at, std::max(at - 1, frame + 1), key, {w * 0.5f, h * 0.45f}};
        if (state.pointerHeld) state.releasePointer(state.pointerPosition);
        state.pressPointer(gesture_.from);
        break;
    }
}
}  // namespace game
