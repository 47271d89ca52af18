#pragma once
// UTF-8, decoded and encoded the one way the whole program does it (text files, JSON, fonts).
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at p (p < end). Returns the number of bytes used (at least 1). For bytes
// that are not well-formed UTF-8 (overlong forms, surrogates, beyond U+10FFFF, truncated
// sequences) `valid` is false, cp is U+FFFD and the length is that of the maximal ill-formed
// subpart, so that one bad sequence becomes one U+FFFD.
inline int decodeUtf8(const unsigned char* p, const unsigned char* end, char32_t& cp, bool& valid) noexcept {
    const unsigned char lead = p[0];
    valid = true;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    int need;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the next byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        valid = false;
        cp = kReplacementCharacter;
        return 1;
    }
    int used = 1;
    for (int i = 0; i < need; ++i) {
        if (p + used >= end || p[used] < lo || p[used] > hi) {
            valid = false;
            cp = kReplacementCharacter;
            return used;
        }
        cp = (cp << 6) | (p[used] & 0x3F);
        ++used;
        lo = 0x80;
        hi = 0xBF;
    }
    return used;
}

// Calls f(cp) for each code point of `text`, U+FFFD for each ill-formed sequence.
template <class F>
void forEachCodePoint(std::string_view text, F&& f) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        char32_t cp;
        bool valid;
        p += decodeUtf8(p, end, cp, valid);
        f(cp);
    }
}

// The longest start of `text` of at most `maxBytes` bytes that ends between characters, so that
// a text cut short for a log line never ends in half a character.
inline std::string_view utf8Prefix(std::string_view text, size_t maxBytes) noexcept {
    if (text.size() <= maxBytes) return text;
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    const auto* p = begin;
    while (p < end) {
        char32_t cp;
        bool valid;
        const int length = decodeUtf8(p, end, cp, valid);
        if (static_cast<size_t>(p - begin) + static_cast<size_t>(length) > maxBytes) break;
        p += length;
    }
    return text.substr(0, static_cast<size_t>(p - begin));
}

inline void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace platform
