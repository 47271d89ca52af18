#pragma once
#include <vector>

namespace sounds {

// The two music loops, interleaved stereo at kMusicRate, each over a minute of sections that
// differ in chords, melody and instruments, so the loop is not heard as one.
std::vector<float> runMusic();
std::vector<float> menuMusic();

}  // namespace sounds
