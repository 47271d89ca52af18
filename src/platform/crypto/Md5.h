#pragma once
// MD5 digests (RFC 1321), one-shot or fed piece by piece (for files read through a stream).
// For checksums and for hiding setting names, not for anything that needs collision resistance.
#include <array>
#include <cstdint>
#include <string>

#include "platform/crypto/TextEncoding.h"

struct evp_md_ctx_st;

namespace platform {

class Md5 {
public:
    using Digest = std::array<std::uint8_t, 16>;

    static Digest digest(ByteView bytes);
    // 32 lower-case hexadecimal digits.
    static std::string hex(ByteView bytes);

    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void update(ByteView bytes);
    // The digest of everything fed so far; the object starts over afterwards.
    Digest finish();

private:
    evp_md_ctx_st* ctx_;
};

}  // namespace platform
