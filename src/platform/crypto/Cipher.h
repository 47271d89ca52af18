#pragma once
// Block ciphers in CBC mode: AES (128/192/256-bit keys by key length) and single DES.
// Each call is self-contained: the cipher context is made and freed inside it, nothing is
// cached between calls, and calls may run on any thread.
#include <string>

#include "platform/crypto/TextEncoding.h"

namespace platform {

enum class CipherPadding {
    Zeros,  // pad with 0x00 up to the block size; aligned input (also empty) gets no extra block;
            // decryption removes nothing
    Pkcs7,  // always pads, 1..block-size bytes; decryption checks and removes it
};

enum class CipherError {
    None,
    InvalidKey,   // key or IV length the cipher rejects
    InvalidData,  // truncated input, bad padding
    Unavailable,  // the algorithm could not be loaded
};

struct CipherResult {
    Bytes bytes;
    CipherError error = CipherError::None;
    std::string message;  // why it failed; never holds key, IV or data bytes

    bool ok() const { return error == CipherError::None; }
    explicit operator bool() const { return ok(); }
};

class Cipher {
public:
    static constexpr std::size_t kAesBlockSize = 16;
    static constexpr std::size_t kDesBlockSize = 8;
    static constexpr std::size_t kDesKeySize = 8;

    // AES-CBC; the key must be 16, 24 or 32 bytes and the IV 16.
    static CipherResult aesCbcEncrypt(ByteView key, ByteView iv, ByteView data, CipherPadding padding);
    static CipherResult aesCbcDecrypt(ByteView key, ByteView iv, ByteView data, CipherPadding padding);

    // DES-CBC with PKCS #7 padding; key and IV are 8 bytes each.
    static CipherResult desCbcEncrypt(ByteView key, ByteView iv, ByteView data);
    static CipherResult desCbcDecrypt(ByteView key, ByteView iv, ByteView data);
};

}  // namespace platform
