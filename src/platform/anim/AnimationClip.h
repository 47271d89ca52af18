#pragma once
// A clip of keyframed transform animation: plain data, filled by hand (tests, procedural content)
// or by an importer (glTF), shared between the clip players that use it.
//
// Each track drives one property of one node, named by its path relative to the node that
// carries the ClipPlayer ("" is that node itself, "Hips/Spine" a descendant). Keys are pairs
// times[i] → values[i], times in seconds, strictly increasing, both vectors of the same size.
// Between keys translation and scale are interpolated linearly, rotation spherically (slerp);
// before the first key the first value holds, after the last key the last value.
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

// What a clip does when its time reaches its length.
enum class WrapMode {
    Once,          // stops playing (is-playing turns false), the end pose stays on the nodes
    Loop,          // wraps to the start and plays on
    ClampForever,  // holds the end pose and keeps playing until stopped
};

enum class Interpolation {
    Linear,  // lerp for vectors, slerp for rotations
    Step,    // each key holds until the next one
};

template <class T>
struct KeyframeTrack {
    std::string path;          // node path relative to the player's node
    std::vector<float> times;  // seconds, strictly increasing
    std::vector<T> values;     // one per time
    Interpolation interpolation = Interpolation::Linear;
};

using Vector3Track = KeyframeTrack<Vector3>;
using RotationTrack = KeyframeTrack<Quaternion>;

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds; see computeLength
    WrapMode wrapMode = WrapMode::Once;

    std::vector<Vector3Track> translations;  // local positions
    std::vector<RotationTrack> rotations;    // local rotations (unit quaternions)
    std::vector<Vector3Track> scales;        // local scales

    // The time of the last key over all tracks (0 for a clip without keys).
    float computeLength() const;

    // Whether every track is usable: keys present, as many values as times, times finite and
    // strictly increasing. On failure `why` (if given) names the first bad track.
    bool validate(std::string* why = nullptr) const;
};

// Samples a track at time t (seconds). An empty track gives `fallback`.
Vector3 sampleTrack(const Vector3Track& track, float t, const Vector3& fallback);
Quaternion sampleTrack(const RotationTrack& track, float t, const Quaternion& fallback);

}  // namespace platform
