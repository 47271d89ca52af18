#include "platform/crypto/Md5.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "platform/crypto/OpenSslContext.h"

namespace platform {
namespace {

// MD5 from our own library context, so it works the same whatever the process-wide config says.
EVP_MD* fetchMd5() {
    OSSL_LIB_CTX* lib = crypto_detail::libraryContext();
    EVP_MD* md = lib != nullptr ? EVP_MD_fetch(lib, "MD5", nullptr) : nullptr;
    if (md == nullptr) throw std::runtime_error("MD5 is unavailable");
    return md;
}

void start(EVP_MD_CTX* ctx) {
    EVP_MD* md = fetchMd5();
    const int ok = EVP_DigestInit_ex2(ctx, md, nullptr);
    EVP_MD_free(md);  // the context keeps its own reference
    if (ok != 1) throw std::runtime_error("MD5 set-up failed");
}

}  // namespace

Md5::Digest Md5::digest(ByteView bytes) {
    Md5 md5;
    md5.update(bytes);
    return md5.finish();
}

std::string Md5::hex(ByteView bytes) {
    const Digest d = digest(bytes);
    return TextEncoding::toHex(d);
}

Md5::Md5() : ctx_(EVP_MD_CTX_new()) {
    if (ctx_ == nullptr) throw std::bad_alloc();
    try {
        start(ctx_);
    } catch (...) {
        EVP_MD_CTX_free(ctx_);
        throw;
    }
}

Md5::~Md5() { EVP_MD_CTX_free(ctx_); }

void Md5::update(ByteView bytes) {
    // EVP_DigestUpdate takes a size_t, so no slicing is needed; it cannot fail once initialised.
    EVP_DigestUpdate(ctx_, bytes.data(), bytes.size());
}

Md5::Digest Md5::finish() {
    Digest d{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx_, d.data(), &size);
    start(ctx_);
    return d;
}

}  // namespace platform
