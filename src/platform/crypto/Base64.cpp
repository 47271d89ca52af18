/*
 * Wraps OpenSSL's block coder in both directions, feeding it slices that end on whole groups of 3
 * bytes or 4 characters. Decoding first strips blanks and checks the text itself, then lets
 * OpenSSL convert it and trims the bytes that stand for padding.
 */
#include "platform/crypto/Base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace platform {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool inAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// EVP's block functions take int lengths; 3/4 * 2^30 keeps every slice whole and well below INT_MAX.
constexpr std::size_t kPlainSlice = std::size_t{3} << 28;
// Matches kPlainSlice at four characters for three bytes; a multiple of 4, so no group is split
// between slices.
constexpr std::size_t kTextSlice = std::size_t{4} << 28;

}  // namespace

std::string Base64::encode(ByteView bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.resize((bytes.size() + 2) / 3 * 4 + 1);  // EVP_EncodeBlock writes a terminating NUL
    std::size_t written = 0;
    for (std::size_t pos = 0; pos < bytes.size(); pos += kPlainSlice) {
        const std::size_t step = std::min(kPlainSlice, bytes.size() - pos);
        // The count leaves out the NUL, so the next slice overwrites it.
        written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                            bytes.data() + pos, static_cast<int>(step)));
    }
    out.resize(written);
    return out;
}

std::optional<Bytes> Base64::decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (!isBlank(c)) clean.push_back(c);
    }
    if (clean.size() % 4 != 0) return std::nullopt;

    // Strict check first: EVP_DecodeBlock itself is lenient about blanks and reports padding as data.
    std::size_t padding = 0;
    while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=') ++padding;
    // At most two "=" were counted; a third one falls among the data characters and is rejected
    // below.
    const std::size_t dataChars = clean.size() - padding;
    for (std::size_t k = 0; k < dataChars; ++k) {
        if (!inAlphabet(clean[k])) return std::nullopt;
    }

    Bytes out(clean.size() / 4 * 3);
    std::size_t written = 0;
    for (std::size_t pos = 0; pos < clean.size(); pos += kTextSlice) {
        const std::size_t step = std::min(kTextSlice, clean.size() - pos);
        const int n = EVP_DecodeBlock(out.data() + written, reinterpret_cast<const unsigned char*>(clean.data() + pos),
                                      static_cast<int>(step));
        if (n < 0) return std::nullopt;
        written += static_cast<std::size_t>(n);
    }
    // Padding was decoded as zero bytes: "TQ==" yields 3 bytes, less 2 leaves the single byte "M".
    // Empty text gives an empty result, not a failure.
    out.resize(written - padding);
    return out;
}

}  // namespace platform
