/*
 * Runs AES and DES in CBC mode through one shared routine. The public calls describe the work in a
 * Job; AES first picks its algorithm by key length, while DES has a fixed one. run() then fetches
 * the cipher, checks the lengths, feeds the data through and trims the output to what was written.
 * Problems come back as a CipherResult with an error and message.
 */
#include "platform/crypto/Cipher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "platform/crypto/OpenSslContext.h"

namespace platform {
namespace {

// Lets unique_ptr release the OpenSSL object on each early return in run().
struct CipherFree {
    void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
struct ContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// The bytes stay empty, so a failed call hands out no partial output.
CipherResult failure(CipherError error, std::string message) {
    CipherResult result;
    result.error = error;
    result.message = std::move(message);
    return result;
}

// EVP takes int lengths; feed big inputs in slices well below INT_MAX.
constexpr std::size_t kSlice = std::size_t{1} << 30;

// The views only borrow the caller's memory, which must stay alive until run() returns. blockSize
// has to match the named algorithm, as the padding arithmetic relies on it.
struct Job {
    const char* algorithm;  // OpenSSL name, e.g. "AES-256-CBC"
    const char* label;      // for messages
    std::size_t blockSize;
    ByteView key;
    ByteView iv;
    ByteView data;
    bool encrypt;
    CipherPadding padding;
};

CipherResult run(const Job& job) {
    OSSL_LIB_CTX* lib = crypto_detail::libraryContext();
    if (lib == nullptr) return failure(CipherError::Unavailable, std::string(job.label) + " is unavailable");
    std::unique_ptr<EVP_CIPHER, CipherFree> cipher(EVP_CIPHER_fetch(lib, job.algorithm, nullptr));
    if (!cipher) return failure(CipherError::Unavailable, std::string(job.label) + " is unavailable");
    // OpenSSL receives the IV as a bare pointer and reads as many bytes as the cipher wants, so a
    // short one must be stopped here.
    if (job.iv.size() != static_cast<std::size_t>(EVP_CIPHER_get_iv_length(cipher.get()))) {
        return failure(CipherError::InvalidKey, std::string(job.label) + ": the IV must be " +
                                                    std::to_string(EVP_CIPHER_get_iv_length(cipher.get())) +
                                                    " bytes, got " + std::to_string(job.iv.size()));
    }
    // The key is also passed without its length. AES keys were already matched to an algorithm by
    // size; for DES this is the check that refuses anything but 8 bytes.
    if (job.key.size() != static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher.get()))) {
        return failure(CipherError::InvalidKey,
                       std::string(job.label) + ": wrong key length " + std::to_string(job.key.size()));
    }

    const bool zeros = job.padding == CipherPadding::Zeros;
    const std::size_t tail = job.data.size() % job.blockSize;
    if (!job.encrypt && tail != 0) {
        return failure(CipherError::InvalidData, std::string(job.label) + ": the data is not a whole number of blocks");
    }
    // PKCS #7 output holds at least one block, so empty input must be truncated. With Zeros, empty
    // data is valid and decrypts to nothing.
    if (!job.encrypt && !zeros && job.data.empty()) {
        return failure(CipherError::InvalidData, std::string(job.label) + ": no data to decrypt");
    }

    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx ||
        EVP_CipherInit_ex2(ctx.get(), cipher.get(), job.key.data(), job.iv.data(), job.encrypt ? 1 : 0, nullptr) != 1) {
        return failure(CipherError::Unavailable, std::string(job.label) + ": cipher set-up failed");
    }
    // With Zeros, OpenSSL neither adds nor strips padding, so decrypted data keeps its trailing
    // zero bytes.
    EVP_CIPHER_CTX_set_padding(ctx.get(), zeros ? 0 : 1);

    CipherResult result;
    // The spare block leaves room for padding: 16 bytes under PKCS #7 become 32.
    result.bytes.resize(job.data.size() + job.blockSize);
    std::uint8_t* out = result.bytes.data();
    std::size_t written = 0;
    // Appends at `written`, so successive calls continue one CBC stream. A zero length succeeds
    // without calling OpenSSL.
    auto update = [&](const std::uint8_t* in, std::size_t length) {
        while (length > 0) {
            const std::size_t step = std::min(length, kSlice);
            int produced = 0;
            if (EVP_CipherUpdate(ctx.get(), out + written, &produced, in, static_cast<int>(step)) != 1) {
                return false;
            }
            // This can be less than was fed in, because OpenSSL may hold back a block until the
            // final call.
            written += static_cast<std::size_t>(produced);
            in += step;
            length -= step;
        }
        return true;
    };

    bool fine = true;
    if (job.encrypt && zeros && tail != 0) {
        // Zero padding: the whole blocks go straight through, the last partial block is padded here.
        const std::size_t whole = job.data.size() - tail;
        // Starts zeroed, so copying the tail in leaves the padding in place. For 20 bytes of AES
        // data, 16 go through directly and the last 4 are followed by 12 zeros, giving 32 bytes of
        // output. The block size must not exceed this buffer.
        std::uint8_t last[32] = {};
        std::copy_n(job.data.data() + whole, tail, last);
        fine = update(job.data.data(), whole) && update(last, job.blockSize);
    } else {
        fine = update(job.data.data(), job.data.size());
    }
    int finalBytes = 0;
    // Writes the closing PKCS #7 block when encrypting, and checks and removes the padding when
    // decrypting. With Zeros it adds no bytes.
    if (fine) fine = EVP_CipherFinal_ex(ctx.get(), out + written, &finalBytes) == 1;
    if (!fine) {
        return failure(CipherError::InvalidData,
                       std::string(job.label) + (job.encrypt ? ": encryption failed" : ": bad padding"));
    }
    written += static_cast<std::size_t>(finalBytes);
    // Drops the unused spare space.
    result.bytes.resize(written);
    return result;
}

// Null stands for an unsupported key length, which aes() reports before anything is fetched.
const char* aesName(std::size_t keySize) {
    switch (keySize) {
        case 16: return "AES-128-CBC";
        case 24: return "AES-192-CBC";
        case 32: return "AES-256-CBC";
        default: return nullptr;
    }
}

CipherResult aes(ByteView key, ByteView iv, ByteView data, CipherPadding padding, bool encrypt) {
    const char* name = aesName(key.size());
    if (name == nullptr) {
        return failure(CipherError::InvalidKey,
                       "AES: the key must be 16, 24 or 32 bytes, got " + std::to_string(key.size()));
    }
    return run({name, "AES", Cipher::kAesBlockSize, key, iv, data, encrypt, padding});
}

}  // namespace

CipherResult Cipher::aesCbcEncrypt(ByteView key, ByteView iv, ByteView data, CipherPadding padding) {
    return aes(key, iv, data, padding, true);
}

CipherResult Cipher::aesCbcDecrypt(ByteView key, ByteView iv, ByteView data, CipherPadding padding) {
    return aes(key, iv, data, padding, false);
}

CipherResult Cipher::desCbcEncrypt(ByteView key, ByteView iv, ByteView data) {
    // DES comes from OpenSSL's legacy provider; without it the fetch in run() fails and the result
    // is Unavailable.
    return run({"DES-CBC", "DES", kDesBlockSize, key, iv, data, true, CipherPadding::Pkcs7});
}

CipherResult Cipher::desCbcDecrypt(ByteView key, ByteView iv, ByteView data) {
    return run({"DES-CBC", "DES", kDesBlockSize, key, iv, data, false, CipherPadding::Pkcs7});
}

}  // namespace platform
