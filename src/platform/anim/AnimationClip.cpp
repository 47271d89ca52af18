/*
 * Measures, checks and samples keyframe tracks. Sampling uses locate() to find the key at or
 * before a time, then blends towards the next one, holding the first or last value outside the
 * track's range. The search needs increasing times, which validate() checks and the samplers do
 * not.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Takes the last key as the latest, so times must be in order; empty tracks leave out unchanged.
template <class T>
void lastKeyTime(const std::vector<KeyframeTrack<T>>& tracks, float& out) {
    for (auto& t : tracks)
        if (!t.times.empty()) out = std::max(out, t.times.back());
}

template <class T>
bool validTracks(const std::vector<KeyframeTrack<T>>& tracks, const char* kind, std::string* why) {
    for (auto& t : tracks) {
        const char* fault = nullptr;
        if (t.times.empty())
            fault = "has no keys";
        else if (t.times.size() != t.values.size())
            fault = "has a different number of times and values";
        else {
            for (size_t i = 0; i < t.times.size() && !fault; ++i) {
                if (!std::isfinite(t.times[i]))
                    fault = "has a time that is not a number";
                else if (i > 0 && !(t.times[i] > t.times[i - 1]))
                    fault = "has times that do not increase";
            }
        }
        if (fault) {
            if (why) *why = std::string(kind) + " track \"" + t.path + "\" " + fault;
            return false;
        }
    }
    return true;
}

// Index of the key at or before t (times non-empty); `frac` the share of the way to the next.
template <class T>
size_t locate(const KeyframeTrack<T>& track, float t, float& frac) {
    const auto& times = track.times;
    frac = 0;
    if (t <= times.front()) return 0;
    if (t >= times.back()) return times.size() - 1;
    // upper_bound gives the first key after t, so one less is the key wanted. With times 0, 1, 3
    // and t = 2 that is index 1, and a linear track gets frac = (2 - 1) / (3 - 1) = 0.5. Other
    // tracks keep frac at 0 and hold the key's value.
    size_t i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    if (track.interpolation == Interpolation::Linear) frac = (t - times[i]) / (times[i + 1] - times[i]);
    return i;
}

}  // namespace

float AnimationClip::computeLength() const {
    float len = 0;
    lastKeyTime(translations, len);
    lastKeyTime(rotations, len);
    lastKeyTime(scales, len);
    return len;
}

bool AnimationClip::validate(std::string* why) const {
    if (!std::isfinite(length) || length < 0) {
        if (why) *why = "length is not a finite number of seconds";
        return false;
    }
    return validTracks(translations, "translation", why) && validTracks(rotations, "rotation", why) &&
           validTracks(scales, "scale", why);
}

Vector3 sampleTrack(const Vector3Track& track, float t, const Vector3& fallback) {
    // Too few values would be indexed out of range, so such a track yields the fallback.
    if (track.times.empty() || track.values.size() < track.times.size()) return fallback;
    float frac;
    size_t i = locate(track, t, frac);
    // At the last key frac is 0, so returning here also keeps i + 1 inside the values.
    if (frac <= 0) return track.values[i];
    const Vector3& a = track.values[i];
    const Vector3& b = track.values[i + 1];
    return a + (b - a) * frac;
}

Quaternion sampleTrack(const RotationTrack& track, float t, const Quaternion& fallback) {
    if (track.times.empty() || track.values.size() < track.times.size()) return fallback;
    float frac;
    size_t i = locate(track, t, frac);
    if (frac <= 0) return track.values[i];
    return Quaternion::slerp(track.values[i], track.values[i + 1], frac);
}

}  // namespace platform
