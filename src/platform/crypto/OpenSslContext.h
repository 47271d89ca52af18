#pragma once
// Internal to platform/crypto: the OpenSSL library context the ciphers fetch from.
struct ossl_lib_ctx_st;

namespace platform::crypto_detail {

// A private library context with OpenSSL's "default" and "legacy" providers (single DES lives
// in "legacy"). Loaded once, thread-safely, on first use; kept for the life of the process so the
// rest of the program (TLS in particular) keeps OpenSSL's normal configuration. Null when the
// context or the providers could not be set up (logged once).
ossl_lib_ctx_st* libraryContext();

}  // namespace platform::crypto_detail
