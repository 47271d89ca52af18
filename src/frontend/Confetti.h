#pragma once
// Confetti over the screen for a moment worth it: a new best distance (in the run and on the
// results) and a purchase. Particles in front of the main camera, carried by it (so they stay in
// view in a run), falling from the top of the view and gone within two seconds. In a run they
// fall down the two sides of the view only, never over the road ahead. Nothing happens without
// a camera.
namespace platform {
class Engine;
}

namespace frontend {

void celebrate(platform::Engine& engine, bool inRun = false);

}  // namespace frontend
