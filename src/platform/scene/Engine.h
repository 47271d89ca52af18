#pragma once
// The engine: owns the scenes, the scripts' lifecycle, the clock, the frame's input, the
// random generator, the stored settings and the engine systems (physics, animation, audio, ...).
//
// One frame (runFrame):
//   1. input source → this frame's input state (and any pause/resume/quit notifications),
//      then the work posted from any thread since the last frame runs, in the order posted,
//      then the systems' input update (the widget toolkit takes its presses here);
//   2. awake and start of scripts that have not had them yet;
//   3. fixed steps while the accumulator holds one: every script's fixedUpdate, then the
//      systems' fixed step (physics reports contacts that began);
//   4. every script's update, the systems' frame update, then routines waiting for a frame,
//      for seconds, for a condition or for an operation;
//   5. every script's lateUpdate, routines waiting for the end of the frame;
//   6. the systems' end of frame (audio mix, render), stored-settings autosave;
//   7. nodes destroyed during the frame go, then a requested scene load takes effect.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/scene/EngineSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Script.h"
#include "platform/store/SettingsStore.h"

namespace platform {

class Engine {
public:
    // Without a store, the engine keeps its settings in memory.
    explicit Engine(std::unique_ptr<SettingsStore> store = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that the static facades (Time, Input, Store, Random) talk to: the last one
    // created or made current.
    static Engine* current();
    void makeCurrent();

    TimeState& time() { return time_; }
    InputState& input() { return input_; }
    void setInputSource(InputSource* source) { inputSource_ = source; }
    InputSource* inputSource() const { return inputSource_; }
    // Null for none; the observer must outlive its installation.
    void setInputObserver(InputObserver* observer) { inputObserver_ = observer; }
    InputObserver* inputObserver() const { return inputObserver_; }
    // The time not yet used by a fixed step: with the clock, what a replay restores.
    double fixedAccumulator() const { return accumulator_; }
    void setFixedAccumulator(double seconds) { accumulator_ = seconds; }
    SceneManager& scenes() { return *scenes_; }
    Random& random() { return random_; }
    SettingsStore& store() { return *store_; }
    // Puts another store in place (a replay's copy of the settings) and returns the one that was.
    std::unique_ptr<SettingsStore> swapStore(std::unique_ptr<SettingsStore> store);

    // A node at the top of the active scene.
    Node* createNode(std::string name);
    Node* find(std::string_view nameOrPath) const { return scenes_->find(nameOrPath); }

    void runFrame(double frameSeconds);
    // How far the clock stands past the last fixed step, in steps, in [0, 1]: where between the
    // last two fixed-step poses a frame is drawn (MotionInterpolation.h).
    float fixedStepFraction() const;
    // Queues work for the main loop; safe from any thread. It runs at the start of the next
    // frame, right after the input is polled and before any script's handlers, in the order
    // posted. Work posted while the queue drains runs in the frame after, and so does what is
    // beyond kMaxPostedPerFrame.
    void post(std::function<void()> work);
    // The same for work that comes from outside the program (a plug-in's calls from its own
    // threads), which may come without end: the queue keeps the newest kMaxOutsidePosts of it
    // and drops the oldest beyond them, counted in one warning a second.
    void postFromOutside(std::function<void()> work);
    // A frame runs at most this much posted work; the rest waits for the next frame.
    static constexpr size_t kMaxPostedPerFrame = 512;
    static constexpr size_t kMaxOutsidePosts = 4096;
    // Runs what has been posted so far, at most `limit` of it (the frame does this itself with
    // kMaxPostedPerFrame; tests may too).
    void runPosted(size_t limit = SIZE_MAX);
    void sendApplicationPause(bool paused);
    // The low-memory warning: every system drops what it can load again. What was given back,
    // system by system ("ContentCache: 3 models, 2 sounds"), with the byte total.
    EngineSystem::Released sendLowMemory();
    // While muted, pause notifications reach nobody: a replay polls the window's input for its
    // own keys, and the window's focus loss must not pause the recorded run.
    void setApplicationPauseMuted(bool muted) { pauseMuted_ = muted; }
    // Quit notification to every script, then the settings are saved.
    void sendApplicationQuit();
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    template <class T>
    T& system() {
        const size_t id = systemId<T>();
        if (id >= systemsById_.size()) systemsById_.resize(id + 1);
        if (!systemsById_[id]) addSystem(id, std::make_unique<T>(*this));
        return static_cast<T&>(*systemsById_[id]);
    }
    template <class T>
    T* findSystem() const {
        const size_t id = systemId<T>();
        return id < systemsById_.size() ? static_cast<T*>(systemsById_[id].get()) : nullptr;
    }

    size_t scriptCount() const;
    size_t routineCount() const;

    // --- used by nodes, scripts and the scene manager ---
    void registerScript(Script* script);
    void queueDestroy(Node* node);
    void destroyNow(Node* node);
    // Merges scripts added since the last call and runs the awake handlers that are due.
    void awakeNewScripts();
    RoutineId startRoutine(Script* owner, Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines(Script* owner);

private:
    struct RoutineSlot {
        Script* owner;
        Routine::Handle handle;
        RoutineId id;
    };
    static size_t nextSystemId();
    // One id per system type, shared by system<T> and findSystem<T>.
    template <class T>
    static size_t systemId() {
        static const size_t id = nextSystemId();
        return id;
    }
    void addSystem(size_t id, std::unique_ptr<EngineSystem> system);
    static bool runsBefore(const Script* a, const Script* b);
    void mergeInOrder(std::vector<Script*>& into, const std::vector<Script*>& added);
    void mergeNewScripts();
    void startDueScripts();
    void resumeRoutines(bool endOfFrame);
    bool resume(size_t slot);
    void flushDestroyed();
    void compact();
    void collectScripts(Node* node, std::vector<Script*>& out);

    TimeState time_;
    double accumulator_ = 0;
    InputState input_;
    InputSource* inputSource_ = nullptr;
    InputObserver* inputObserver_ = nullptr;
    Random random_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<SceneManager> scenes_;

    std::vector<Script*> scripts_;     // in execution order; null where a script went
    std::vector<Script*> newScripts_;  // added since the last merge
    std::vector<Script*> waiting_;     // not started yet, in execution order; null where one went
    std::vector<Script*> mergeScratch_;
    uint64_t scriptSequence_ = 0;
    bool scriptsRemoved_ = false;
    // The scripts_ that may have each per-frame handler, in the same order, made again after
    // scripts_ changes or a handler turns out empty: a run's pools hold hundreds of scripts with
    // only an update, or none, and the frame's loops need not look at each one three times.
    std::vector<Script*> fixedScripts_, updateScripts_, lateScripts_;
    bool handlerListsStale_ = true;
    void refreshHandlerLists();
    // Set when a script may have come due to awake or start (scripts added, a node gone active
    // in the hierarchy, a component enabled): the waiting scripts are looked at only then, not
    // in every frame (a run's pools keep hundreds waiting on inactive nodes).
    bool scriptsMayBeDue_ = true;
    friend class Node;
    friend class Component;

    std::vector<RoutineSlot> routines_;
    RoutineId nextRoutineId_ = 1;
    Routine::Handle runningRoutine_;
    bool runningRoutineStopped_ = false;

    // Posted work in order of posting: what the program posts, and what comes from outside.
    // Vectors read from a head index keep their memory, so a steady trickle allocates nothing.
    struct PostQueue {
        struct Item {
            uint64_t order;
            std::function<void()> work;
        };
        std::vector<Item> items;
        size_t head = 0;
        size_t size() const { return items.size() - head; }
        void push(uint64_t order, std::function<void()> work);
        std::function<void()> pop();
    };
    std::mutex postedMutex_;
    PostQueue posted_, outside_;
    uint64_t postOrder_ = 0;
    uint64_t outsideDropped_ = 0;    // since the last warning
    int64_t lastDropWarningMs_ = 0;  // steady clock
    std::vector<std::function<void()>> draining_;

    std::vector<Node*> destroyQueue_;
    std::vector<std::unique_ptr<EngineSystem>> systemsById_;
    std::vector<EngineSystem*> systems_;  // by order
    bool quitRequested_ = false;
    bool pauseMuted_ = false;
};

}  // namespace platform
