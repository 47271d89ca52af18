/*
 * Creates one private OpenSSL context on first use and returns that same pointer from then on. The
 * context belongs to this function, so callers must not free it.
 */
#include "platform/crypto/OpenSslContext.h"

#include <openssl/crypto.h>
#include <openssl/provider.h>

#include <mutex>

#include "platform/core/Log.h"

namespace platform::crypto_detail {

ossl_lib_ctx_st* libraryContext() {
    static std::once_flag once;
    static OSSL_LIB_CTX* context = nullptr;
    // Concurrent first callers wait here until set-up ends. A logged failure also counts as done:
    // it is not retried, and callers keep getting null.
    std::call_once(once, [] {
        OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
        if (ctx == nullptr) {
            Log::error("Crypto: cannot create an OpenSSL library context");
            return;
        }
        // Loaded by name because OpenSSL stops loading it automatically once another provider is
        // loaded explicitly.
        OSSL_PROVIDER* standard = OSSL_PROVIDER_load(ctx, "default");
        OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(ctx, "legacy");
        if (standard == nullptr) {
            Log::error("Crypto: OpenSSL \"default\" provider could not be loaded; ciphers are unavailable");
            if (legacy != nullptr) OSSL_PROVIDER_unload(legacy);
            OSSL_LIB_CTX_free(ctx);
            return;
        }
        // Not fatal: the context is still published for AES and MD5.
        if (legacy == nullptr) {
            Log::error("Crypto: OpenSSL \"legacy\" provider could not be loaded; DES is unavailable");
        }
        // The providers stay loaded for as long as the context lives, i.e. the whole process.
        context = ctx;
    });
    return context;
}

}  // namespace platform::crypto_detail
