/*
 * Formats and hashes the decoded float, so the complemented in-memory form never shows in the
 * results.
 */
#include "plugin/Security/AnitiCheatValue/cfloat.h"

#include <limits>

#include "plugin/Security/NumberText.h"

namespace VelmoPlugin::Security::AnitiCheatValue {

std::string cfloat::ToString() const { return detail::formatFloat(Decode()); }

std::string cfloat::ToString(std::string_view format) const { return detail::formatFloat(Decode(), format); }

std::int32_t cfloat::GetHashCode() const {
    float plain = Decode();
    // -0.0 equals 0.0 but has a different bit pattern, so this assignment drops the sign.
    if (plain == 0.0f) plain = 0.0f;
    if (std::isnan(plain)) plain = std::numeric_limits<float>::quiet_NaN();
    return std::bit_cast<std::int32_t>(plain);
}

}  // namespace VelmoPlugin::Security::AnitiCheatValue
