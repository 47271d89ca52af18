/*
 * Walks bytes one UTF-8 sequence at a time to repair text, reduce it to ASCII or count UTF-16
 * units; the hexadecimal conversion alone treats them as plain bytes. The three walks share
 * decodeOne and step by the length of a valid sequence or of the ill-formed run, so they agree on
 * where each piece begins. Nothing is kept between calls.
 */
#include "platform/crypto/TextEncoding.h"

#include "platform/core/Utf8.h"

namespace platform {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Decodes one UTF-8 sequence at bytes[pos]. Returns its length and the code point, or length 0
// for an ill-formed sequence; `bad` then tells how many bytes form the maximal ill-formed subpart.
struct Decoded {
    std::size_t length = 0;
    char32_t codePoint = 0;
    std::size_t bad = 1;
};

// Callers keep pos below the size and step by length or bad, so the count used must be at least 1
// or their loops would not end.
Decoded decodeOne(ByteView bytes, std::size_t pos) {
    char32_t cp = 0;
    bool valid = false;
    const auto used = static_cast<std::size_t>(decodeUtf8(bytes.data() + pos, bytes.data() + bytes.size(), cp, valid));
    return valid ? Decoded{used, cp, 0} : Decoded{0, 0, used};
}

}  // namespace

std::string TextEncoding::utf8FromBytes(ByteView bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const Decoded d = decodeOne(bytes, pos);
        if (d.length == 0) {
            out += kReplacement;
            pos += d.bad;
        } else {
            out.append(reinterpret_cast<const char*>(bytes.data() + pos), d.length);
            pos += d.length;
        }
    }
    return out;
}

Bytes TextEncoding::asciiBytes(std::string_view text) {
    const ByteView bytes = bytesOf(text);
    Bytes out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const Decoded d = decodeOne(bytes, pos);
        // Length 1 means ASCII, as code points from U+0080 up take two bytes or more: "aé" is
        // three bytes and gives "a?".
        if (d.length == 1) {
            out.push_back(static_cast<std::uint8_t>(d.codePoint));
            pos += 1;
        } else {
            out.push_back('?');
            pos += d.length != 0 ? d.length : d.bad;
        }
    }
    return out;
}

std::size_t TextEncoding::utf16Length(std::string_view text) {
    const ByteView bytes = bytesOf(text);
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const Decoded d = decodeOne(bytes, pos);
        if (d.length == 0) {
            units += 1;  // read as one U+FFFD
            pos += d.bad;
        } else {
            // U+1F600 takes four bytes in UTF-8 and a surrogate pair, so two units, in UTF-16.
            units += d.codePoint >= 0x10000 ? 2 : 1;
            pos += d.length;
        }
    }
    return units;
}

std::string TextEncoding::toHex(ByteView bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.resize(bytes.size() * 2);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        // High nibble first: 0xAF gives "af".
        out[2 * k] = kDigits[bytes[k] >> 4];
        out[2 * k + 1] = kDigits[bytes[k] & 0x0F];
    }
    return out;
}

}  // namespace platform
