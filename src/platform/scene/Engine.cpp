/*
 * Drives the frame and keeps the lists of what takes part in it: scripts, routines, posted work
 * and engine systems. runFrame advances the clock, takes input and posted work, wakes and starts
 * scripts, then runs the fixed, update and late passes, with the routines resumed after the last
 * two. New scripts sit in newScripts_ until merged in order, and destroyed ones leave nulls that
 * compact removes later, so a pass can walk its list by index while handlers create and destroy.
 * Queued nodes are freed at the end of the frame.
 */
#include "platform/scene/Engine.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/Store.h"

namespace platform {
namespace {

Engine* currentEngine = nullptr;
// With 0.02 s steps this allows 0.2 s of game time per frame; runFrame throws away what is left
// beyond it.
constexpr int kMaxFixedStepsPerFrame = 10;

}  // namespace

// Defined with the clock, the generator and the input state: the facades read whatever the current engine installed.
void installTime(TimeState* state);
void installRandom(Random* random);
void installInput(InputState* state);

Engine::Engine(std::unique_ptr<SettingsStore> store) : store_(std::move(store)) {
    if (!store_) store_ = std::make_unique<SettingsStore>();
    scenes_ = std::make_unique<SceneManager>(*this);
    makeCurrent();
}

Engine::~Engine() {
    // Teardown handlers may use the facades, so they must read this engine. Queued nodes go first,
    // while the routines, systems and store still exist for onDestroy and onDetach to use.
    makeCurrent();
    scenes_->clear();
    flushDestroyed();
    for (auto& slot : routines_)
        if (slot.handle) slot.handle.destroy();
    routines_.clear();
    systems_.clear();
    systemsById_.clear();
    // Saved last, so that settings changed by the teardown above are written too.
    if (store_->dirty()) store_->save();
    if (currentEngine == this) {
        currentEngine = nullptr;
        installTime(nullptr);
        installRandom(nullptr);
        installInput(nullptr);
        Store::install(nullptr);
    }
}

Engine* Engine::current() { return currentEngine; }

void Engine::makeCurrent() {
    currentEngine = this;
    installTime(&time_);
    installRandom(&random_);
    installInput(&input_);
    Store::install(store_.get());
}

// Ids count up by first use of a system type and are shared by all engines in the process, so one
// engine's systemsById_ can have null gaps.
size_t Engine::nextSystemId() {
    static size_t next = 0;
    return next++;
}

void Engine::addSystem(size_t id, std::unique_ptr<EngineSystem> system) {
    EngineSystem* raw = system.get();
    systemsById_[id] = std::move(system);
    // upper_bound puts a system after those of equal order: with orders 10 and 20 present, another
    // 10 goes between them. Systems of equal order thus run in the order they were added.
    auto pos = std::upper_bound(systems_.begin(), systems_.end(), raw,
                                [](EngineSystem* a, EngineSystem* b) { return a->order() < b->order(); });
    systems_.insert(pos, raw);
}

// The caller gets the old store as it is, with no save made here. A null argument is replaced by a
// fresh SettingsStore, so store_ is never left null.
std::unique_ptr<SettingsStore> Engine::swapStore(std::unique_ptr<SettingsStore> store) {
    if (!store) store = std::make_unique<SettingsStore>();
    std::swap(store, store_);
    if (currentEngine == this) Store::install(store_.get());
    return store;
}

Node* Engine::createNode(std::string name) { return scenes_->sceneRoot()->createChild(std::move(name)); }

size_t Engine::scriptCount() const {
    // Nulls stand for destroyed scripts not yet compacted. A script is in scripts_ or newScripts_,
    // not both, so the sum counts it once.
    return static_cast<size_t>(std::count_if(scripts_.begin(), scripts_.end(), [](Script* s) { return s; })) +
           newScripts_.size();
}

size_t Engine::routineCount() const {
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const RoutineSlot& r) { return bool(r.handle); }));
}

// --- scripts ---

void Engine::registerScript(Script* script) {
    // Numbers scripts by registration, which settles ties in executionOrder. The script is only
    // queued here, so a handler that creates scripts does not change the lists being walked.
    script->sequence_ = ++scriptSequence_;
    script->registered_ = true;
    newScripts_.push_back(script);
}

bool Engine::runsBefore(const Script* a, const Script* b) {
    // Sequence numbers differ, so no two scripts compare equal and the unstable std::sort still
    // gives one fixed order. Orders 0, 0, -5 with sequences 1, 2, 3 run as 3, 1, 2.
    return a->executionOrder != b->executionOrder ? a->executionOrder < b->executionOrder : a->sequence_ < b->sequence_;
}

void Engine::mergeInOrder(std::vector<Script*>& into, const std::vector<Script*>& added) {
    // `added` and `into` are both sorted (nulls dropped): one pass.
    mergeScratch_.clear();
    mergeScratch_.reserve(into.size() + added.size());
    // std::merge cannot write over its own inputs, hence the scratch list. runsBefore reads
    // through both pointers, so a null in either list would crash here.
    std::merge(into.begin(), into.end(), added.begin(), added.end(), std::back_inserter(mergeScratch_), runsBefore);
    into.assign(mergeScratch_.begin(), mergeScratch_.end());  // each list keeps its own memory
}

void Engine::mergeNewScripts() {
    if (newScripts_.empty()) return;
    scriptsMayBeDue_ = true;
    // Takes the nulls out of scripts_ before the merge compares its entries; waiting_ gets the
    // same below.
    compact();
    // A scene's pools add hundreds at once: sorted among themselves, then merged.
    std::sort(newScripts_.begin(), newScripts_.end(), runsBefore);
    mergeInOrder(scripts_, newScripts_);
    handlerListsStale_ = true;
    std::erase(waiting_, nullptr);
    mergeInOrder(waiting_, newScripts_);
    newScripts_.clear();
}

void Engine::awakeNewScripts() {
    mergeNewScripts();
    // Only scripts not yet started are looked at: waiting_ holds them in execution order.
    for (size_t i = 0; i < waiting_.size(); ++i) {
        Script* s = waiting_[i];
        // Awake needs only an active node, while start also needs the component enabled. A
        // disabled script on an active node is therefore awake but not started.
        if (s && !s->awoken_ && s->node()->activeInHierarchy()) {
            // Set before the call, so a nested awakeNewScripts from inside the handler does not
            // awake this script again.
            s->awoken_ = true;
            s->awake();
        }
    }
}

void Engine::startDueScripts() {
    if (!scriptsMayBeDue_ && newScripts_.empty()) return;
    // Cleared first: what the scripts' awake and start switch on is looked at in the next frame.
    scriptsMayBeDue_ = false;
    awakeNewScripts();
    bool started = false;
    // Starts come after the whole awake pass, so a script's start can count on the awake of the
    // others that were due with it.
    for (size_t i = 0; i < waiting_.size(); ++i) {
        Script* s = waiting_[i];
        if (s && s->awoken_ && !s->started_ && s->isActiveAndEnabled()) {
            s->started_ = true;
            started = true;
            s->start();
        }
    }
    if (started) std::erase_if(waiting_, [](Script* s) { return !s || s->started_; });
}

// Shifts the entries of scripts_, so it must not run while a loop is walking that list by index.
void Engine::compact() {
    if (!scriptsRemoved_) return;
    scripts_.erase(std::remove(scripts_.begin(), scripts_.end(), nullptr), scripts_.end());
    scriptsRemoved_ = false;
    handlerListsStale_ = true;
}

void Engine::refreshHandlerLists() {
    if (!handlerListsStale_) return;
    handlerListsStale_ = false;
    fixedScripts_.clear();
    updateScripts_.clear();
    lateScripts_.clear();
    // Walking scripts_ in order gives each list the same execution order. A script with several
    // handlers goes into several lists.
    for (Script* s : scripts_) {
        if (!s) continue;
        if (s->handlers_ & Script::kFixedUpdate) fixedScripts_.push_back(s);
        if (s->handlers_ & Script::kUpdate) updateScripts_.push_back(s);
        if (s->handlers_ & Script::kLateUpdate) lateScripts_.push_back(s);
    }
}

// --- the frame ---

void Engine::runFrame(double frameSeconds) {
    makeCurrent();
    TimeState& t = time_;
    // The clock adds up in double precision, so long runs keep exact frame times.
    double unscaled = std::max(0.0, frameSeconds);
    // The cap applies to real time, before scaling: a 1 s frame with maximumDeltaTime 0.1 and
    // timeScale 2 gives a deltaTime of 0.2, while unscaledDeltaTime stays 1.
    double scaled = std::min(unscaled, static_cast<double>(t.maximumDeltaTime)) * t.timeScale;
    t.frameCount++;
    t.unscaledDeltaTime = static_cast<float>(unscaled);
    t.deltaTime = static_cast<float>(scaled);
    t.unscaledTime += unscaled;
    t.time += scaled;

    input_.beginFrame();
    if (inputSource_) inputSource_->poll(*this, input_);
    // The observer sees the input after the source has filled it and before posted work, systems
    // or scripts act on it.
    if (inputObserver_) inputObserver_->frame(frameSeconds, input_);
    runPosted(kMaxPostedPerFrame);
    for (EngineSystem* sys : systems_) sys->inputUpdate();

    startDueScripts();
    // Runs `handler` of each script in `list` that has it, is started, enabled and active. A
    // handler found empty (Script.h) leaves the lists at the next rebuild.
    auto run = [this](const std::vector<Script*>& list, uint8_t handler, auto call) {
        // The length is read once. A script destroyed during the pass turns into a null in the
        // list, so indices stay valid and the null is skipped.
        for (size_t i = 0, n = list.size(); i < n; ++i) {
            Script* s = list[i];
            // isActiveAndEnabled, read in place: a couple of hundred scripts a pass.
            if (s && (s->handlers_ & handler) && s->started_ && s->enabled_ && s->node_ &&
                s->node_->activeInHierarchy_) {
                call(s);
                if (!(s->handlers_ & handler)) handlerListsStale_ = true;
            }
        }
    };

    // Game time joins what earlier frames left. With 0.02 s steps and 1/60 s frames, the first
    // frame runs no step (0.0167), the second runs one (0.0333, leaving 0.0133), and six frames
    // run five. A timeScale of 0 adds nothing.
    accumulator_ += scaled;
    int steps = 0;
    // A small tolerance, so that 1/60 s frames give the 0.02 s steps they add up to.
    while (t.fixedDeltaTime > 0 && accumulator_ + 1e-7 >= t.fixedDeltaTime) {
        t.inFixedStep = true;
        t.fixedTime += t.fixedDeltaTime;
        for (EngineSystem* sys : systems_) sys->fixedStepBegin();
        // Checked in each step, since the step before may have found a handler empty.
        refreshHandlerLists();
        run(fixedScripts_, Script::kFixedUpdate, [](Script* s) { s->fixedUpdate(); });
        for (EngineSystem* sys : systems_) sys->fixedStep(t.fixedDeltaTime);
        t.inFixedStep = false;
        accumulator_ -= t.fixedDeltaTime;
        // Without the cap, slow steps would make the next frame longer and so ask for still more
        // steps. The whole remainder is dropped, even one shorter than a step.
        if (++steps >= kMaxFixedStepsPerFrame) {
            accumulator_ = 0;
            break;
        }
    }
    // The tolerance in the loop can let a step take slightly more than was there, leaving a tiny
    // negative value.
    if (accumulator_ < 0) accumulator_ = 0;

    refreshHandlerLists();
    run(updateScripts_, Script::kUpdate, [](Script* s) { s->update(); });
    for (EngineSystem* sys : systems_) sys->frameUpdate(t.deltaTime);
    resumeRoutines(false);

    refreshHandlerLists();
    run(lateScripts_, Script::kLateUpdate, [](Script* s) { s->lateUpdate(); });
    resumeRoutines(true);

    for (EngineSystem* sys : systems_) sys->endOfFrame(t.deltaTime);
    // Uses unscaled time, so the store's clock goes on while timeScale is 0.
    store_->tick(t.unscaledTime);

    // Flushed twice: first the nodes destroyed during the frame, then any that the scene manager's
    // end of frame queued. compact comes last, when no pass is walking scripts_.
    flushDestroyed();
    scenes_->endOfFrame();
    flushDestroyed();
    compact();
}

float Engine::fixedStepFraction() const {
    const double step = time_.fixedDeltaTime;
    // 0.005 s left of a 0.02 s step gives 0.25. Without a positive step the answer is 1, which
    // also avoids dividing by zero.
    return step > 0 ? static_cast<float>(std::clamp(accumulator_ / step, 0.0, 1.0)) : 1.0f;
}

void Engine::PostQueue::push(uint64_t order, std::function<void()> work) {
    // Compacts only once at least half the items are spent, so no more items are moved than were
    // popped: with 10 items and head at 5, five move down.
    if (head > 0 && head * 2 >= items.size()) {
        // Move the live part to the front; the memory stays.
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
    items.push_back({order, std::move(work)});
}

std::function<void()> Engine::PostQueue::pop() {
    // The queue must not be empty. The work is moved out, and its hollow item stays behind head
    // until the queue empties or push compacts it.
    std::function<void()> work = std::move(items[head].work);
    if (++head == items.size()) {
        items.clear();
        head = 0;
    }
    return work;
}

void Engine::post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(postedMutex_);
    // Both queues draw from one counter under one lock, which lets runPosted restore the order of
    // posting across them.
    posted_.push(postOrder_++, std::move(work));
}

void Engine::postFromOutside(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(postedMutex_);
    // Makes room before adding, so the queue never holds more than kMaxOutsidePosts.
    if (outside_.size() >= kMaxOutsidePosts) {
        outside_.pop();
        ++outsideDropped_;
    }
    outside_.push(postOrder_++, std::move(work));
}

void Engine::runPosted(size_t limit) {
    std::vector<std::function<void()>> batch;
    batch.swap(draining_);  // a buffer kept from frame to frame (and safe if work runs this again)
    uint64_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(postedMutex_);
        // The batch is gathered under the lock and run after it is released, so work can itself
        // post without deadlock; what it posts is not part of this batch.
        while (batch.size() < limit && (posted_.size() > 0 || outside_.size() > 0)) {
            // Takes the older of the two heads: orders 3 and 7 in posted_ with 5 in outside_ come
            // out as 3, 5, 7.
            const bool ours = outside_.size() == 0 || (posted_.size() > 0 && posted_.items[posted_.head].order <
                                                                                 outside_.items[outside_.head].order);
            batch.push_back((ours ? posted_ : outside_).pop());
        }
        if (outsideDropped_ > 0) {
            const int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count();
            // Zero means no warning has been given, so the first drop is reported at once. Later
            // drops add up until a second has passed.
            if (lastDropWarningMs_ == 0 || nowMs - lastDropWarningMs_ >= 1000) {
                dropped = outsideDropped_;
                outsideDropped_ = 0;
                lastDropWarningMs_ = nowMs;
            }
        }
    }
    if (dropped > 0) {
        Log::warning("Engine: dropped " + std::to_string(dropped) +
                     " calls from outside the program, the oldest first: more came than the queue keeps (" +
                     std::to_string(kMaxOutsidePosts) + ")");
    }
    for (auto& work : batch) {
        // Caught one by one, so that a failing item does not keep the rest of the batch from
        // running.
        try {
            work();
        } catch (const std::exception& e) {
            Log::exception(std::string("Posted work failed: ") + e.what());
        } catch (...) {
            Log::exception("Posted work failed with an unknown exception");
        }
    }
    batch.clear();
    // Keeps the larger buffer, since a nested call may have left one of its own in draining_.
    if (draining_.capacity() < batch.capacity()) draining_.swap(batch);
}

void Engine::sendApplicationPause(bool paused) {
    if (pauseMuted_) return;
    makeCurrent();
    if (inputObserver_) inputObserver_->applicationPause(paused);
    for (size_t i = 0, n = scripts_.size(); i < n; ++i) {
        Script* s = scripts_[i];
        if (s && s->awoken_ && s->isActiveAndEnabled()) s->onApplicationPause(paused);
    }
    for (EngineSystem* sys : systems_) sys->applicationPause(paused);
    // Mobile systems can end a paused program without a quit notification, so the settings are
    // written now.
    if (paused) store_->save();
}

EngineSystem::Released Engine::sendLowMemory() {
    makeCurrent();
    EngineSystem::Released all;
    for (EngineSystem* sys : systems_) {
        EngineSystem::Released r = sys->releaseMemory();
        all.bytes += r.bytes;
        if (!r.what.empty()) all.what += (all.what.empty() ? "" : "; ") + r.what;
    }
    return all;
}

void Engine::sendApplicationQuit() {
    makeCurrent();
    if (inputObserver_) inputObserver_->applicationQuit();
    for (size_t i = 0, n = scripts_.size(); i < n; ++i) {
        Script* s = scripts_[i];
        // Unlike the pause notification, this also reaches disabled scripts and those on inactive
        // nodes, as long as they are awake.
        if (s && s->awoken_) s->onApplicationQuit();
    }
    // After the handlers, so that what they store on quitting is saved.
    store_->save();
    quitRequested_ = true;
}

// --- destruction ---

void Engine::queueDestroy(Node* node) {
    // The mark lets flushDestroyed recognise descendants of a queued node. Nothing is freed here.
    node->destroyPending_ = true;
    destroyQueue_.push_back(node);
}

void Engine::flushDestroyed() {
    while (!destroyQueue_.empty()) {
        std::vector<Node*> queue;
        // The queue is swapped out because teardown handlers may queue more nodes; the outer loop
        // goes round again until none are left.
        queue.swap(destroyQueue_);
        // A node whose ancestor also goes is destroyed with it.
        std::vector<Node*> tops;
        for (Node* n : queue) {
            bool covered = false;
            for (Node* p = n->parent_; p; p = p->parent_)
                if (p->destroyPending_) covered = true;
            // With a parent and its child both queued, only the parent is kept: destroying it
            // frees the child, and a second visit would touch freed memory.
            if (!covered) tops.push_back(n);
        }
        for (Node* n : tops) destroyNow(n);
    }
}

void Engine::collectScripts(Node* node, std::vector<Script*>& out) {
    // A node's scripts come before those of its children, so the reverse walk in destroyNow tears
    // down children before parents.
    for (auto& c : node->components_)
        if (auto* s = dynamic_cast<Script*>(c.get())) out.push_back(s);
    for (auto& ch : node->children_) collectScripts(ch.get(), out);
}

void Engine::destroyNow(Node* node) {
    makeCurrent();
    node->destroyPending_ = true;
    std::vector<Script*> scripts;
    collectScripts(node, scripts);
    // Reverse order: what was set up last is torn down first.
    for (auto it = scripts.rbegin(); it != scripts.rend(); ++it)
        if ((*it)->awoken_) (*it)->onDestroy();
    // Unhooking waits until every onDestroy has run, so those handlers still find the scripts
    // registered and their routines alive.
    for (Script* s : scripts) {
        stopAllRoutines(s);
        s->registered_ = false;
        auto pos = std::find(scripts_.begin(), scripts_.end(), s);
        if (pos != scripts_.end()) {
            *pos = nullptr;
            // The entry was nulled rather than erased because a handler may have called this in
            // the middle of a pass over these lists.
            scriptsRemoved_ = true;
            for (auto* list : {&fixedScripts_, &updateScripts_, &lateScripts_})
                std::replace(list->begin(), list->end(), s, static_cast<Script*>(nullptr));
        }
        if (!s->started_) std::replace(waiting_.begin(), waiting_.end(), s, static_cast<Script*>(nullptr));
        // No handler runs while newScripts_ is being walked, so its entries can be erased
        // outright.
        newScripts_.erase(std::remove(newScripts_.begin(), newScripts_.end(), s), newScripts_.end());
    }
    std::vector<Node*> stack{node};
    std::vector<Component*> components;
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (auto& c : n->components_) components.push_back(c.get());
        for (auto& ch : n->children_) stack.push_back(ch.get());
    }
    // Parents were gathered before their children, so in reverse the children detach first. The
    // whole subtree is still in memory at this point.
    for (auto it = components.rbegin(); it != components.rend(); ++it) (*it)->onDetach();
    // Anything still queued inside this subtree is gone with it.
    destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                       [&](Node* q) {
                                           for (Node* p = q; p; p = p->parent_)
                                               if (p == node) return true;
                                           return false;
                                       }),
                        destroyQueue_.end());
    // A node without a parent is torn down but not freed here; that is left to its owner.
    if (node->parent_) node->parent_->detachChild(node);  // the unique_ptr frees the subtree
}

// --- routines ---

RoutineId Script::startRoutine(Routine routine) {
    // A script that is not on a node of an engine gets 0, which no routine has, as ids start at 1.
    Engine* e = node() ? node()->engine() : nullptr;
    return e ? e->startRoutine(this, std::move(routine)) : 0;
}
void Script::stopRoutine(RoutineId id) {
    if (Engine* e = node() ? node()->engine() : nullptr) e->stopRoutine(id);
}
void Script::stopAllRoutines() {
    if (Engine* e = node() ? node()->engine() : nullptr) e->stopAllRoutines(this);
}

RoutineId Engine::startRoutine(Script* owner, Routine routine) {
    // From here on the engine owns the coroutine frame and has to destroy it itself.
    Routine::Handle h = routine.release();
    if (!h) return 0;
    RoutineId id = nextRoutineId_++;
    routines_.push_back({owner, h, id});
    resume(routines_.size() - 1);  // runs up to its first wait, as a plain call would
    return id;
}

void Engine::stopRoutine(RoutineId id) {
    for (auto& slot : routines_) {
        if (slot.id != id || !slot.handle) continue;
        // A coroutine cannot free its own frame while it runs. The flag makes resume destroy it
        // once control comes back, while the slot is emptied right away.
        if (slot.handle == runningRoutine_) {
            runningRoutineStopped_ = true;
        } else {
            slot.handle.destroy();
        }
        slot.handle = {};
    }
}

void Engine::stopAllRoutines(Script* owner) {
    for (auto& slot : routines_)
        if (slot.owner == owner && slot.handle) stopRoutine(slot.id);
}

bool Engine::resume(size_t index) {
    Routine::Handle h = routines_[index].handle;
    // Resumes nest when a routine starts another, so the outer routine's state is kept here and
    // put back afterwards.
    Routine::Handle outer = runningRoutine_;
    bool outerStopped = runningRoutineStopped_;
    runningRoutine_ = h;
    runningRoutineStopped_ = false;
    // Clears the wait just served, so it cannot be mistaken for a new one.
    h.promise().kind = WaitKind::None;
    h.resume();
    bool stopped = runningRoutineStopped_;
    runningRoutine_ = outer;
    runningRoutineStopped_ = outerStopped;
    if (stopped) {
        h.destroy();
        return false;
    }
    if (h.done()) {
        // The exception is thrown again only to read its message for the log; it does not leave
        // the engine.
        if (h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& ex) {
                Log::exception(std::string("Routine failed: ") + ex.what());
            } catch (...) {
                Log::exception("Routine failed with an unknown exception");
            }
        }
        h.destroy();
        // The slot may have moved if the routine started others.
        for (auto& slot : routines_)
            if (slot.handle == h) slot.handle = {};
        return false;
    }
    return true;
}

void Engine::resumeRoutines(bool endOfFrame) {
    // Routines started during this pass lie beyond n. They have already run to their first wait,
    // so they are not resumed again here.
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        Routine::Handle h = routines_[i].handle;
        if (!h) continue;
        Script* owner = routines_[i].owner;
        // An inactive owner holds its routine back without ending it. Game time runs on meanwhile,
        // so a wait in seconds may be due as soon as the owner is active again.
        if (owner && !owner->isActiveAndEnabled()) continue;
        auto& p = h.promise();
        bool due = false;
        if (endOfFrame) {
            due = p.kind == WaitKind::EndOfFrame;
        } else {
            switch (p.kind) {
                // Strictly greater: a stamp of 10 comes due in frame 11, not again in frame 10.
                case WaitKind::Frame: due = time_.frameCount > p.frameStamp; break;
                // The small tolerance keeps rounding in the summed time from delaying the routine
                // by a frame.
                case WaitKind::Seconds: due = time_.time + 1e-6 >= p.resumeAt; break;
                case WaitKind::Until: due = !p.condition || p.condition(); break;
                case WaitKind::Operation: due = !p.operation || p.operation->isDone(); break;
                // End-of-frame waits land here and are left for the pass after lateUpdate.
                default: break;
            }
        }
        if (due) resume(i);
    }
    // Emptied slots go only after the loop, so its indices hold; the remaining routines keep their
    // starting order.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineSlot& s) { return !s.handle; }),
                    routines_.end());
}

}  // namespace platform
