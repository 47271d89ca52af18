#pragma once
// The animation component of a mesh: holds named clips, plays, stops, rewinds, cross-fades and
// queues them, and writes the blended pose to the nodes the clips' tracks name.
//
// Timing (AnimationSystem calls update once per frame, after the scripts' update, with the
// scaled frame time dt):
//   1. every playing clip advances: time += dt × speed; fades move their weights by
//      dt ÷ fade length; a clip fading out stops when its weight reaches 0;
//   2. a once clip whose time has reached its length (time ≥ length; ≤ 0 when playing
//      backwards) stops: is-playing is false from this update on, and it is sampled one last
//      time at its end; a looping clip wraps; a clamp-forever clip holds its end;
//   3. the first queued request starts when every playing clip has completed (a once clip has
//      stopped, a looping clip has wrapped, a clamp-forever clip has reached its end) since the
//      request reached the head of the queue, or at once when nothing plays;
//   4. the playing clips (and those that stopped in step 2) are sampled and blended by weight,
//      the weights normalised to sum 1. For a node property that one clip animates and another
//      lacks, the other clip contributes the node's rest pose (its local transform when the
//      player first bound it). Nothing is written while no clip has weight, nor while the
//      AnimationSystem's posing is off.
// A clip started during a frame (play, crossFade, a queued start) is advanced in that frame's
// update too, except a queued one started in step 3, which is sampled at its start time.
//
// Disabled (setEnabled(false)) or on an inactive node, the player is frozen: time does not
// advance and nothing is sampled; play/stop/... still change its state for when it resumes.
//
// Track paths are resolved to nodes when first needed and cached; they are resolved again when
// clips are added or removed, or when a bound node is destroyed. Sampling allocates nothing, and
// neither does the first frame a player plays after waiting frozen: AnimationSystem prepares a
// frozen player (the room its binding takes, the handles of the nodes it will animate) without
// binding it, so the rest poses are still taken when it first plays. Up to kQueueRoom queued
// requests take no allocation either.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationState.h"
#include "platform/scene/Component.h"
#include "platform/scene/NodeHandle.h"

namespace platform {

class AnimationSystem;
class Node;

class ClipPlayer : public Component {
public:
    ClipPlayer();
    ~ClipPlayer() override;

    // Adds a clip under its own name (or the given one). A clip of the same name is replaced.
    // An invalid clip (see AnimationClip::validate) is refused with a log entry: null.
    AnimationState* addClip(std::shared_ptr<const AnimationClip> clip);
    AnimationState* addClip(std::shared_ptr<const AnimationClip> clip, std::string name);
    bool removeClip(std::string_view name);
    size_t clipCount() const { return states_.size(); }
    AnimationState* clipState(size_t i) const { return states_[i].get(); }

    // The state of a named clip, or null.
    AnimationState* state(std::string_view name) const;
    // As state(), for player["run"].speed = x. A missing clip is reported on the log (once
    // per name) and a detached scratch state is returned, so the write goes nowhere.
    AnimationState& operator[](std::string_view name);

    // Each request naming a missing clip is ignored (false) and reported on the log once.
    // Plays the clip at full weight and stops every other; a clip that already plays goes on
    // from where it is (a stopped one starts from its time, 0 after stop or rewind).
    bool play(std::string_view name);
    // Fades the clip in and every other playing clip out over fadeLength seconds (≤ 0: play).
    bool crossFade(std::string_view name, float fadeLength);
    // Queues a play or a cross-fade to start when the playing clips complete (see step 3).
    bool playQueued(std::string_view name);
    bool crossFadeQueued(std::string_view name, float fadeLength);
    size_t queuedCount() const { return queue_.size(); }
    void clearQueue() { queue_.clear(); }

    // Stop ends playback and puts the time back to 0; stop() also clears the queue.
    void stop();
    bool stop(std::string_view name);
    // Time back to 0, playing or not.
    void rewind();
    bool rewind(std::string_view name);

    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;

    // One frame of playback (see the header comment); called by AnimationSystem.
    void update(float dt);
    // Writes the current pose without advancing time (after setTime, for example).
    void sample();

    // Resolves the track paths again before the next sample (after building nodes that were
    // missing when the player first bound).
    void rebind() { bound_ = false; }
    // Makes the room the next binding needs, without binding (see the header comment).
    void prepare();
    static constexpr size_t kQueueRoom = 4;
    // Number of node properties the player writes (after binding).
    size_t boundChannelCount() const { return channels_.size(); }

protected:
    void onAttach() override;
    void onDetach() override;

private:
    struct Channel {
        NodeHandle node;
        bool hasTranslation = false, hasRotation = false, hasScale = false;
        Vector3 restPosition;
        Quaternion restRotation;
        Vector3 restScale{1, 1, 1};
        // Accumulators of one sample pass.
        Vector3 position;
        float positionWeight = 0;
        Quaternion rotation;
        float rotationWeight = 0;
        Vector3 scale;
        float scaleWeight = 0;
    };
    struct Queued {
        AnimationState* state;
        float fadeLength;  // < 0: play
    };

    AnimationState* require(std::string_view name);
    void reportMissing(std::string_view name);
    void start(AnimationState& s);
    void stopState(AnimationState& s);
    void startQueued(const Queued& q);
    void armQueueHead();
    void bind();
    int channelFor(const std::string& path, std::vector<Channel>& previous);
    bool lostANode() const;
    void blend();

    std::vector<std::unique_ptr<AnimationState>> states_;
    std::vector<Queued> queue_;
    std::vector<Channel> channels_;
    std::vector<Channel> previousChannels_;  // kept to carry rest poses across a rebind
    std::vector<std::string> reportedMissing_;
    std::unique_ptr<AnimationState> scratch_;
    AnimationSystem* system_ = nullptr;
    bool bound_ = false;
    bool prepared_ = false;
};

}  // namespace platform
