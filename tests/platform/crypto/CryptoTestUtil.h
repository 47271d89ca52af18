#pragma once
// Helpers for the crypto and resource tests: hex literals and scoped environment variables.
#include <cstdlib>
#include <optional>
#include <string>

#include "common/ScopedEnv.h"
#include "platform/crypto/TextEncoding.h"

namespace crypto_test {

inline platform::Bytes hex(std::string_view text) {
    platform::Bytes out;
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (std::size_t k = 0; k + 1 < text.size(); k += 2) {
        out.push_back(static_cast<std::uint8_t>(nibble(text[k]) << 4 | nibble(text[k + 1])));
    }
    return out;
}

inline std::string asText(const platform::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

using test_support::ScopedEnv;

}  // namespace crypto_test
