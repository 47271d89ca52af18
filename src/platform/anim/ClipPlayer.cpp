/*
 * Plays keyframed clips on a node and its descendants, mixing the playing ones by weight. Control
 * calls such as play and crossFade change only the clips' states and the queue; update then moves
 * fades and times on, starts a queued clip when its turn comes and writes the mixed pose. Tracks
 * reach their nodes through channels, one for each animated node, which all clips share. bind sets
 * the channels up, and runs again after clips are added or removed or when a bound node is gone.
 */
#include "platform/anim/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace platform {

// Not clamped: setTime accepts any value, so the result can lie outside 0 to 1.
float AnimationState::normalizedTime() const {
    return clip_->length > 0 ? static_cast<float>(time_ / clip_->length) : 0.0f;
}

// The clip must not be null. wrapMode is declared before clip_ and so is initialised first, while
// the parameter still holds the clip.
AnimationState::AnimationState(std::string name, std::shared_ptr<const AnimationClip> clip)
    : wrapMode(clip->wrapMode), name_(std::move(name)), clip_(std::move(clip)) {}

// Queueing up to kQueueRoom entries then allocates nothing.
ClipPlayer::ClipPlayer() { queue_.reserve(kQueueRoom); }

// Covers a player destroyed while still attached. onDetach sets system_ to null, so the player is
// not removed twice.
ClipPlayer::~ClipPlayer() {
    if (system_) system_->remove(this);
}

void ClipPlayer::onAttach() {
    system_ = &node()->engine()->system<AnimationSystem>();
    system_->add(this);
}

void ClipPlayer::onDetach() {
    if (system_) system_->remove(this);
    system_ = nullptr;
    channels_.clear();
}

// --- clips ---

AnimationState* ClipPlayer::addClip(std::shared_ptr<const AnimationClip> clip) {
    if (!clip) {
        Log::warning("ClipPlayer: addClip without a clip");
        return nullptr;
    }
    // Copied first, because clip is moved from in the call below.
    std::string name = clip->name;
    return addClip(std::move(clip), std::move(name));
}

AnimationState* ClipPlayer::addClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
    if (!clip) {
        Log::warning("ClipPlayer: addClip without a clip");
        return nullptr;
    }
    std::string why;
    if (!clip->validate(&why)) {
        Log::error("ClipPlayer: clip \"" + name + "\" refused: " + why);
        return nullptr;
    }
    // The channel numbers in the states no longer fit the clips, so the next update or sample
    // binds again.
    bound_ = false;
    prepared_ = false;
    if (AnimationState* s = state(name)) {
        // The state object is kept when its clip is replaced, so pointers to it and queue entries
        // stay valid. Its speed stays too, while time and weight are reset and the wrap mode comes
        // from the new clip.
        stopState(*s);
        s->clip_ = std::move(clip);
        s->wrapMode = s->clip_->wrapMode;
        return s;
    }
    states_.push_back(std::unique_ptr<AnimationState>(new AnimationState(std::move(name), std::move(clip))));
    return states_.back().get();
}

bool ClipPlayer::removeClip(std::string_view name) {
    auto it = std::find_if(states_.begin(), states_.end(), [&](auto& s) { return s->name_ == name; });
    if (it == states_.end()) return false;
    AnimationState* s = it->get();
    // Queue entries point at the state, so they must go before it is destroyed.
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const Queued& q) { return q.state == s; }),
                 queue_.end());
    states_.erase(it);
    bound_ = false;
    prepared_ = false;
    return true;
}

AnimationState* ClipPlayer::state(std::string_view name) const {
    for (auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

// An unknown name gives a spare state, so that player["run"].speed = 2 does no harm without such a
// clip. All unknown names share that one state. It is not in states_, so it is never played.
AnimationState& ClipPlayer::operator[](std::string_view name) {
    if (AnimationState* s = state(name)) return *s;
    reportMissing(name);
    if (!scratch_) {
        static const auto empty = std::make_shared<const AnimationClip>();
        scratch_.reset(new AnimationState("", empty));
    }
    return *scratch_;
}

// Warns once for each name, as scripts may ask for a missing clip on every frame.
void ClipPlayer::reportMissing(std::string_view name) {
    for (auto& n : reportedMissing_)
        if (n == name) return;
    reportedMissing_.emplace_back(name);
    std::string where = node() ? node()->path() : std::string("(detached)");
    Log::warning("ClipPlayer on \"" + where + "\": no clip named \"" + std::string(name) + "\"");
}

AnimationState* ClipPlayer::require(std::string_view name) {
    AnimationState* s = state(name);
    if (!s) reportMissing(name);
    return s;
}

// --- control ---

void ClipPlayer::start(AnimationState& s) {
    // A clip already playing keeps its time and its completed mark, so calling play again does not
    // restart it. Use rewind for that.
    if (!s.playing_) {
        s.playing_ = true;
        s.completed_ = false;
    }
    s.endedThisFrame_ = false;
}

// The nodes keep the pose they have, and the queue is left alone.
void ClipPlayer::stopState(AnimationState& s) {
    s.playing_ = false;
    s.endedThisFrame_ = false;
    s.weight_ = s.targetWeight_ = 0;
    s.fadeRate_ = 0;
    s.time_ = 0;
}

bool ClipPlayer::play(std::string_view name) {
    AnimationState* s = require(name);
    if (!s) return false;
    // The others stop at once and go back to time 0. An unknown name has returned before this, so
    // it disturbs nothing.
    for (auto& o : states_)
        if (o.get() != s) stopState(*o);
    start(*s);
    s->weight_ = s->targetWeight_ = 1;
    s->fadeRate_ = 0;
    return true;
}

bool ClipPlayer::crossFade(std::string_view name, float fadeLength) {
    // Written this way round so that NaN also ends up in play, along with zero and negative
    // lengths.
    if (!(fadeLength > 0)) return play(name);
    AnimationState* s = require(name);
    if (!s) return false;
    // Weight per second for a full fade: a length of 0.25 gives 4. A clip that starts at weight
    // 0.5 is therefore done in half the time.
    float rate = 1.0f / fadeLength;
    for (auto& o : states_) {
        if (o.get() == s || !o->playing_) continue;
        o->targetWeight_ = 0;
        o->fadeRate_ = rate;
    }
    start(*s);
    s->targetWeight_ = 1;
    s->fadeRate_ = s->weight_ < 1 ? rate : 0;
    return true;
}

// A negative length marks an entry that starts through play, without a fade.
bool ClipPlayer::playQueued(std::string_view name) { return crossFadeQueued(name, -1); }

bool ClipPlayer::crossFadeQueued(std::string_view name, float fadeLength) {
    AnimationState* s = require(name);
    if (!s) return false;
    queue_.push_back({s, fadeLength < 0 ? -1.0f : fadeLength});
    // Only a new head is armed. Arming again for later entries would wipe a completion the head is
    // already waiting on.
    if (queue_.size() == 1) armQueueHead();
    // With nothing playing there is no end to wait for, so the head starts now and not at the next
    // update.
    if (!isPlaying()) {
        Queued head = queue_.front();
        queue_.erase(queue_.begin());
        startQueued(head);
        armQueueHead();
    }
    return true;
}

void ClipPlayer::startQueued(const Queued& q) {
    if (q.fadeLength < 0)
        play(q.state->name_);
    else
        crossFade(q.state->name_, q.fadeLength);
}

// The head of the queue waits for completions from now on.
void ClipPlayer::armQueueHead() {
    // A loop that wrapped before this point has to wrap once more before the head may start.
    for (auto& s : states_) s->completed_ = false;
}

void ClipPlayer::stop() {
    for (auto& s : states_) stopState(*s);
    queue_.clear();
}

// Unlike stop without a name, this keeps the queue. If nothing else plays, the next update starts
// its head.
bool ClipPlayer::stop(std::string_view name) {
    AnimationState* s = require(name);
    if (!s) return false;
    stopState(*s);
    return true;
}

// Moves only the times. Weights and fades go on, and the nodes change at the next update or
// sample.
void ClipPlayer::rewind() {
    for (auto& s : states_) s->time_ = 0;
}

bool ClipPlayer::rewind(std::string_view name) {
    AnimationState* s = require(name);
    if (!s) return false;
    s->time_ = 0;
    return true;
}

// A clip that is fading out counts as playing until its weight reaches 0.
bool ClipPlayer::isPlaying() const {
    for (auto& s : states_)
        if (s->playing_) return true;
    return false;
}

bool ClipPlayer::isPlaying(std::string_view name) const {
    AnimationState* s = state(name);
    return s && s->playing_;
}

// --- playback ---

bool ClipPlayer::lostANode() const {
    // Tracks whose node was not found have no channel, so they do not cause a new bind, and a new
    // warning, on every frame.
    for (const Channel& c : channels_)
        if (!c.node) return true;
    return false;
}

// The order matters: fades and times first, then the queue, which needs this frame's completions,
// then the pose, and last the reset of clips that ended, since the pose still needs their time and
// weight.
void ClipPlayer::update(float dt) {
    // A bound node that is gone is let go; the tracks are resolved again.
    if (!bound_ || lostANode()) bind();
    for (auto& sp : states_) {
        AnimationState& s = *sp;
        if (!s.playing_) continue;
        if (s.fadeRate_ > 0) {
            // Fades run on dt alone; the clip's speed does not change them.
            float step = dt * s.fadeRate_;
            if (s.weight_ < s.targetWeight_)
                s.weight_ = std::min(s.targetWeight_, s.weight_ + step);
            else
                s.weight_ = std::max(s.targetWeight_, s.weight_ - step);
            // min and max above land exactly on the target, so comparing floats with == is sound
            // here.
            if (s.weight_ == s.targetWeight_) {
                s.fadeRate_ = 0;
                // Fully faded out: the clip stops and no longer holds up the queue.
                if (s.targetWeight_ <= 0) {
                    stopState(s);
                    continue;
                }
            }
        }
        const double len = s.clip_->length;
        s.time_ += static_cast<double>(dt) * s.speed;
        switch (s.wrapMode) {
            case WrapMode::Once:
                // Played backwards, a clip ends at 0. One started there ends on its first update,
                // so set its time to the length first.
                if (s.speed >= 0 ? s.time_ >= len : s.time_ <= 0) {
                    s.time_ = s.speed >= 0 ? len : 0;
                    s.playing_ = false;
                    s.endedThisFrame_ = true;
                    s.completed_ = true;
                }
                break;
            case WrapMode::Loop:
                if (len <= 0) {
                    s.time_ = 0;
                    s.completed_ = true;
                } else if (s.time_ >= len || s.time_ < 0) {
                    // fmod keeps the overshoot: with a length of 2, time 5 becomes 1. It also
                    // keeps the sign, so -0.5 stays -0.5 and the next line makes it 1.5.
                    s.time_ = std::fmod(s.time_, len);
                    if (s.time_ < 0) s.time_ += len;
                    s.completed_ = true;
                }
                break;
            case WrapMode::ClampForever:
                // Held at an end, the clip is marked completed again on each update, so a clip
                // queued later waits only for the next one.
                if (s.time_ >= len || s.time_ <= 0) {
                    s.time_ = std::clamp(s.time_, 0.0, len);
                    s.completed_ = true;
                }
                break;
        }
    }

    if (!queue_.empty()) {
        // Each playing clip must have completed since the head was armed; stopped clips do not
        // count. At most one entry starts per update.
        bool ready = true;
        for (auto& s : states_)
            if (s->playing_ && !s->completed_) ready = false;
        if (ready) {
            Queued head = queue_.front();
            queue_.erase(queue_.begin());
            startQueued(head);
            armQueueHead();
        }
    }

    if (!system_ || system_->posing()) blend();
    // The end pose has been written by now and stays on the nodes, as this clip no longer takes
    // part in blend. Resetting it lets the next play start from the beginning.
    for (auto& s : states_)
        if (s->endedThisFrame_) {
            s->endedThisFrame_ = false;
            s->time_ = 0;
            s->weight_ = s->targetWeight_ = 0;
            s->fadeRate_ = 0;
        }
}

// Writes the pose for the current times without moving them, for instance after setTime. Only
// playing clips with a weight above 0 show.
void ClipPlayer::sample() {
    if (!bound_ || lostANode()) bind();
    blend();
}

void ClipPlayer::blend() {
    float total = 0;
    for (auto& s : states_)
        if ((s->playing_ || s->endedThisFrame_) && s->weight_ > 0) total += s->weight_;
    // Without any weight the nodes keep their last pose, and the division below never sees zero.
    if (total <= 0) return;

    // rotation needs no reset: with rotationWeight at 0, the first clip to reach the channel
    // overwrites it.
    for (Channel& c : channels_) {
        c.position = Vector3{};
        c.positionWeight = 0;
        c.rotationWeight = 0;
        c.scale = Vector3{};
        c.scaleWeight = 0;
    }
    for (auto& sp : states_) {
        const AnimationState& s = *sp;
        if (!(s.playing_ || s.endedThisFrame_) || s.weight_ <= 0) continue;
        // Shares add up to 1: weights 0.5 and 0.25 become 2/3 and 1/3. A clip playing alone at
        // weight 0.2 therefore still shows in full.
        const float w = s.weight_ / total;
        const float t = static_cast<float>(s.time_);
        const AnimationClip& clip = *s.clip_;
        for (size_t i = 0; i < s.translationChannel_.size(); ++i) {
            int ch = s.translationChannel_[i];
            if (ch < 0) continue;
            Channel& c = channels_[ch];
            c.position += sampleTrack(clip.translations[i], t, c.restPosition) * w;
            c.positionWeight += w;
        }
        // Rotations are not summed like the vectors. With shares 0.5, 0.25 and 0.25 the second
        // clip pulls by 0.25 / 0.75 = 1/3 and the third by 0.25 / 1. With three or more clips the
        // result can depend on their order in states_.
        for (size_t i = 0; i < s.rotationChannel_.size(); ++i) {
            int ch = s.rotationChannel_[i];
            if (ch < 0) continue;
            Channel& c = channels_[ch];
            Quaternion q = sampleTrack(clip.rotations[i], t, c.restRotation);
            // Running slerp: each clip pulls the blend toward it by its share of the weight so far.
            c.rotation = c.rotationWeight > 0 ? Quaternion::slerp(c.rotation, q, w / (c.rotationWeight + w)) : q;
            c.rotationWeight += w;
        }
        for (size_t i = 0; i < s.scaleChannel_.size(); ++i) {
            int ch = s.scaleChannel_[i];
            if (ch < 0) continue;
            Channel& c = channels_[ch];
            c.scale += sampleTrack(clip.scales[i], t, c.restScale) * w;
            c.scaleWeight += w;
        }
    }
    // A smaller remainder is only rounding in shares that should add up to 1.
    constexpr float kTiny = 1e-6f;
    // Only properties that some clip has a track for are written; the node's others stay free for
    // other code.
    for (Channel& c : channels_) {
        Node* n = c.node.get();
        if (!n) continue;
        // Clips that lack a track contribute the rest pose with their weight.
        if (c.hasTranslation) {
            // If a clip with share 0.75 moves the node and one with 0.25 has no such track, a
            // quarter of the rest position is mixed in. If no active clip has the track, rest is 1
            // and the node returns to its rest position.
            float rest = 1.0f - c.positionWeight;
            if (rest > kTiny) c.position += c.restPosition * rest;
            n->setLocalPosition(c.position);
        }
        if (c.hasRotation) {
            float rest = 1.0f - c.rotationWeight;
            // rotation may still hold the value of an earlier blend here, so it has to be
            // replaced.
            if (c.rotationWeight <= 0)
                c.rotation = c.restRotation;
            else if (rest > kTiny)
                c.rotation = Quaternion::slerp(c.rotation, c.restRotation, rest);
            n->setLocalRotation(c.rotation);
        }
        if (c.hasScale) {
            float rest = 1.0f - c.scaleWeight;
            if (rest > kTiny) c.scale += c.restScale * rest;
            n->setLocalScale(c.scale);
        }
    }
}

// --- binding ---

void ClipPlayer::prepare() {
    // Makes handles and reserves storage ahead of the first bind, but does not bind: the rest
    // poses are still read when bind runs. Does nothing once prepared or bound, or without a node.
    if (bound_ || prepared_ || !node()) return;
    prepared_ = true;
    size_t tracks = 0;
    auto touch = [this](const std::string& path) {
        // A node's handle is made once, on first request; make it now. Missing nodes are
        // reported by the binding itself.
        if (Node* n = path.empty() ? node() : node()->find(path)) n->handle();
    };
    for (auto& sp : states_) {
        AnimationState& s = *sp;
        const AnimationClip& clip = *s.clip_;
        s.translationChannel_.reserve(clip.translations.size());
        s.rotationChannel_.reserve(clip.rotations.size());
        s.scaleChannel_.reserve(clip.scales.size());
        tracks += clip.translations.size() + clip.rotations.size() + clip.scales.size();
        for (const auto& t : clip.translations) touch(t.path);
        for (const auto& t : clip.rotations) touch(t.path);
        for (const auto& t : clip.scales) touch(t.path);
    }
    // An upper limit, since tracks of the same node share a channel. Both vectors get it because
    // bind swaps them.
    channels_.reserve(tracks);
    previousChannels_.reserve(tracks);
}

// Rebuilds all channels. A track whose node is missing stays at -1 until the next bind, even if
// the node appears in the meantime.
void ClipPlayer::bind() {
    bound_ = true;
    if (!node()) return;
    // The old channels are kept aside for their rest poses. The nodes may be in mid-animation now,
    // so reading the rest pose from them again would freeze an animated pose into it.
    previousChannels_.swap(channels_);
    channels_.clear();
    for (auto& sp : states_) {
        AnimationState& s = *sp;
        const AnimationClip& clip = *s.clip_;
        s.translationChannel_.resize(clip.translations.size());
        s.rotationChannel_.resize(clip.rotations.size());
        s.scaleChannel_.resize(clip.scales.size());
        for (size_t i = 0; i < clip.translations.size(); ++i) {
            // channelFor can grow channels_, which is why the states hold indices and not
            // pointers.
            int ch = s.translationChannel_[i] = channelFor(clip.translations[i].path, previousChannels_);
            if (ch >= 0) channels_[ch].hasTranslation = true;
        }
        for (size_t i = 0; i < clip.rotations.size(); ++i) {
            int ch = s.rotationChannel_[i] = channelFor(clip.rotations[i].path, previousChannels_);
            if (ch >= 0) channels_[ch].hasRotation = true;
        }
        for (size_t i = 0; i < clip.scales.size(); ++i) {
            int ch = s.scaleChannel_[i] = channelFor(clip.scales[i].path, previousChannels_);
            if (ch >= 0) channels_[ch].hasScale = true;
        }
    }
    // A node without a channel now loses its stored rest pose. If a later clip animates it again,
    // the pose it has then is taken.
    previousChannels_.clear();
}

int ClipPlayer::channelFor(const std::string& path, std::vector<Channel>& previous) {
    Node* n = path.empty() ? node() : node()->find(path);
    if (!n) {
        Log::warning("ClipPlayer on \"" + node()->path() + "\": no node \"" + path + "\" to animate");
        return -1;
    }
    // One channel for each node, however many clips or paths lead to it; with two, the later one
    // would overwrite the pose of the other.
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].node.get() == n) return static_cast<int>(i);
    Channel c;
    c.node = n->handle();
    auto old = std::find_if(previous.begin(), previous.end(), [&](const Channel& p) { return p.node.get() == n; });
    if (old != previous.end()) {
        c.restPosition = old->restPosition;
        c.restRotation = old->restRotation;
        c.restScale = old->restScale;
    } else {
        // First time for this node: its present transform becomes the rest pose, so it should
        // stand in that pose before the first update or sample.
        c.restPosition = n->localPosition();
        c.restRotation = n->localRotation();
        c.restScale = n->localScale();
    }
    channels_.push_back(c);
    return static_cast<int>(channels_.size() - 1);
}

}  // namespace platform
