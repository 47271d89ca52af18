/*
 * Converts text between UTF-8 and UTF-16, one code point at a time. Malformed input never stops a
 * conversion: what cannot be decoded becomes U+FFFD and reading goes on behind it.
 */
#include "platform/android/Utf16Text.h"

#include "platform/core/Utf8.h"

namespace platform::jni {

std::u16string utf16FromUtf8(std::string_view s) {
    std::u16string out;
    // Enough for any input: no sequence gives more units than it has bytes.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else {
            size_t need = 0;
            // The smallest code point that needs this length. C0 80 decodes to 0, which is below
            // 0x80, so the overlong form is refused.
            char32_t min = 0;
            if ((b & 0xE0) == 0xC0)
                need = 1, cp = b & 0x1F, min = 0x80;
            else if ((b & 0xF0) == 0xE0)
                need = 2, cp = b & 0x0F, min = 0x800;
            else if ((b & 0xF8) == 0xF0)
                need = 3, cp = b & 0x07, min = 0x10000;
            bool ok = need > 0;
            if (ok) {
                for (size_t k = 1; k <= need; ++k) {
                    if (i + k >= s.size()) {
                        ok = false;
                        break;
                    }
                    const auto c = static_cast<unsigned char>(s[i + k]);
                    if ((c & 0xC0) != 0x80) {
                        ok = false;
                        break;
                    }
                    cp = (cp << 6) | (c & 0x3F);
                }
            }
            if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
            if (ok) {
                len = need + 1;
            } else {
                // Only the lead byte is skipped, so a valid character right behind it is kept. A
                // text ending in E2 82 gives two U+FFFD, one for each byte.
                cp = 0xFFFD;
                len = 1;
            }
        }
        // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower bits 0x200 give the pair D83D
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string utf8FromUtf16(const char16_t* s, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = s[i];
        // A high surrogate counts only with a low one right behind it, and the pair uses up both
        // units. One left alone becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    return out;
}

}  // namespace platform::jni
