#pragma once

// UTF-8 decoding shared by the reader and the writer (internal).

#include <cstdint>
#include <string>

#include "platform/core/Utf8.h"

namespace VelmoPlugin::inline Data::inline Json::detail {

inline constexpr char32_t kReplacementChar = platform::kReplacementCharacter;

// The program's one UTF-8 decoder and encoder (platform/core/Utf8.h), under the names used here.
inline int DecodeUtf8(const unsigned char* p, const unsigned char* end, char32_t& cp, bool& valid) noexcept {
    return platform::decodeUtf8(p, end, cp, valid);
}
inline void AppendUtf8(std::string& out, char32_t cp) { platform::appendUtf8(out, cp); }

}  // namespace VelmoPlugin::inline Data::inline Json::detail
