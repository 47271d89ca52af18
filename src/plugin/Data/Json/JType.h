#pragma once

// Kind of a JSON token, as returned by JToken::Type().

#include <cstdint>

namespace VelmoPlugin::inline Data::inline Json {

enum class JType : uint8_t {
    None = 0,
    Null = 1,
    Bool = 2,
    Number = 3,
    String = 4,
    Object = 5,
    Array = 6,
};

// The kind's name as it appears in error messages ("None", "Bool", ...).
const char* JTypeName(JType type) noexcept;

}  // namespace VelmoPlugin::inline Data::inline Json
