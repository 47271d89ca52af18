#pragma once
// The headless runner's per-frame trace: one JSON object per line.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Engine;
}

namespace game {

// Appends a JSON value (object, number, ...) for a named field of each trace line.
using TraceField = std::function<void(platform::Engine&, std::string& out)>;

// Scenes add their own state to the trace (the game scene adds "run"); the fields belong to the
// current engine.
void registerTraceField(std::string name, TraceField field);
void clearTraceFields();

// One line, without the newline. With `drawn` nodes, a "drawn" object gives the world position
// each is drawn at this frame (between fixed steps for what moves in them); without, the line
// has no such object.
std::string traceLine(platform::Engine& engine, const std::vector<std::string>& keys,
                      const std::vector<std::string>& nodes, const std::vector<std::string>& drawn = {});

}  // namespace game
