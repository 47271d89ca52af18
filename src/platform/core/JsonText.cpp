/*
 * Appends JSON strings and numbers to the end of the caller's text without clearing it; commas,
 * keys and nesting are left to the caller.
 */
#include "platform/core/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform {

void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and taken for control characters
    // below 0x20.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void appendJsonNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // to_chars, unlike printf, never follows the process locale: the text always has a '.'.
    char buf[32];
    // Nine digits need at most 16 characters, as in -1.23456789e-308, so buf is large enough.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 9);
    out.append(buf, r.ptr);
}

}  // namespace platform
