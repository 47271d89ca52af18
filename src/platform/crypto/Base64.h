#pragma once
// Base64 with the standard alphabet ("+" and "/"), "=" padding and no line breaks.
#include <optional>
#include <string>

#include "platform/crypto/TextEncoding.h"

namespace platform {

class Base64 {
public:
    static std::string encode(ByteView bytes);
    // Blanks (space, tab, CR, LF) anywhere are skipped, as text files tend to end in a line break.
    // Anything else outside the alphabet, a length that is not a multiple of four, or padding
    // anywhere but at the end gives an empty optional.
    static std::optional<Bytes> decode(std::string_view text);
};

}  // namespace platform
