#pragma once
// The small pieces of JSON text the engine and its tools write by hand (content extras, traces).
#include <string>
#include <string_view>

namespace platform {

// A quoted string with '"', '\\' and control characters escaped; other bytes are copied as they are.
void appendJsonString(std::string& out, std::string_view s);
// A number in its shortest round-tripping form for a float ("%.9g"); null when not finite.
void appendJsonNumber(std::string& out, double v);

}  // namespace platform
