#pragma once
#include <functional>

#include "Synth.h"

namespace sounds {

using SaveFn = std::function<void(const char* file, const Samples& mono)>;

// Every effect, by file name.
void makeEffects(const SaveFn& save);

}  // namespace sounds
