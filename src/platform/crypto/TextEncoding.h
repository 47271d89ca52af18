#pragma once
// Byte views of text and the two text encodings the cipher helpers need. Text is UTF-8 in a
// std::string throughout the engine, so "the UTF-8 bytes of a text" are the string's own bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

class TextEncoding {
public:
    // The bytes of a text as they are (no copy).
    static ByteView bytesOf(std::string_view text) {
        return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    }
    // Bytes read back as UTF-8 text: valid sequences are kept, every ill-formed one becomes U+FFFD,
    // so the result is always well-formed UTF-8 (decrypting with a wrong key gives readable garbage).
    static std::string utf8FromBytes(ByteView bytes);
    // One byte per code point: ASCII characters as they are, anything else as '?'.
    static Bytes asciiBytes(std::string_view text);
    // Length of the text in UTF-16 code units (characters outside the BMP count two), which is
    // how wide-character platforms count "characters" when they pad a key.
    static std::size_t utf16Length(std::string_view text);
    // Lower-case hexadecimal, two digits per byte.
    static std::string toHex(ByteView bytes);
};

}  // namespace platform
