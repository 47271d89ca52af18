// Cipher and digest utilities on 1 MiB against the same work done with OpenSSL's EVP calls
// directly; the utilities should stay within about 10 % of the direct calls.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <string>
#include <vector>

#include "platform/crypto/Base64.h"
#include "platform/crypto/TextEncoding.h"
#include "plugin/Security/AESUtil.h"
#include "plugin/Security/DESUtil.h"
#include "plugin/Security/MD5Util.h"

using VelmoPlugin::Security::AESUtil;
using VelmoPlugin::Security::DESUtil;
using VelmoPlugin::Security::MD5Util;

namespace {

// 1,048,576 bytes, a multiple of both the 16-byte AES block and the 8-byte DES block; the unpadded
// encryption below depends on this.
constexpr std::size_t kSize = 1 << 20;

// Built on the first call and then returned by reference, so all the benchmarks work on the same
// bytes.
const std::vector<std::uint8_t>& data() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(kSize);
        // The cast keeps the low eight bits: 7, 138, then 269 - 256 = 13. As 131 is odd, any 256
        // consecutive bytes hold each value once.
        for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(k * 131 + 7);
        return b;
    }();
    return bytes;
}

const std::string kAesKey = "bench-key-0123456789abcdefghijkl";  // 32 bytes: same key for both forms
// 16 bytes, one AES block, as CBC needs; the DES key and IV below are 8 bytes each.
const std::string kAesIv = "bench-iv-0123456";
const std::string kDesKey = "bench-k1";
const std::string kDesIv = "bench-iv";

const unsigned char* raw(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The direct path: one context per call, output into a fresh buffer, as a caller would write it.
std::vector<std::uint8_t> evpCipher(OSSL_LIB_CTX* lib, const char* name, const std::string& key, const std::string& iv,
                                    const std::vector<std::uint8_t>& in, int encrypt, int padding) {
    // A null lib selects OpenSSL's default library context. The fetch is repeated on each call, so
    // its cost is part of the measured time.
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(lib, name, nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // encrypt is 1 to encrypt and 0 to decrypt. No lengths are passed: OpenSSL reads as many key
    // and IV bytes as the cipher needs, so both strings must be at least that long.
    EVP_CipherInit_ex2(ctx, cipher, raw(key), raw(iv), encrypt, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, padding);
    // Padding adds at most one block, and 16 spare bytes cover AES as well as DES.
    std::vector<std::uint8_t> out(in.size() + 16);
    int n = 0, m = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    // Writes behind the n bytes already produced. Encrypting 1 MiB with padded AES gives n =
    // 1048576 and m = 16; decrypting that gives the same n with m = 0, as the last block is all
    // padding.
    EVP_CipherFinal_ex(ctx, out.data() + n, &m);
    out.resize(static_cast<std::size_t>(n + m));
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    return out;
}

// DES-CBC comes from the legacy provider. Loading a provider explicitly stops the automatic
// loading of the default one, so both are loaded by name, and a separate context leaves the
// default context's providers alone. It is created once and kept until the process ends.
OSSL_LIB_CTX* legacyContext() {
    static OSSL_LIB_CTX* lib = [] {
        OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(ctx, "default");
        OSSL_PROVIDER_load(ctx, "legacy");
        return ctx;
    }();
    return lib;
}

// Decryption and text runs also count the 1 MiB of plain data, not the padded or Base64 size, so
// the rates can be compared.
void setBytes(benchmark::State& state) { state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize)); }

void BM_AesBytesEncrypt_Util(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(AESUtil::Encrypt(platform::ByteView(data()), kAesKey, kAesIv));
    setBytes(state);
}
void BM_AesBytesEncrypt_Evp(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(evpCipher(nullptr, "AES-256-CBC", kAesKey, kAesIv, data(), 1, 1));
    setBytes(state);
}

void BM_AesBytesDecrypt_Util(benchmark::State& state) {
    // Encrypted before the loop, so only decryption is timed.
    const auto cipher = *AESUtil::Encrypt(platform::ByteView(data()), kAesKey, kAesIv);
    for (auto _ : state) benchmark::DoNotOptimize(AESUtil::Decrypt(platform::ByteView(cipher), kAesKey, kAesIv));
    setBytes(state);
}
void BM_AesBytesDecrypt_Evp(benchmark::State& state) {
    const auto cipher = evpCipher(nullptr, "AES-256-CBC", kAesKey, kAesIv, data(), 1, 1);
    for (auto _ : state) benchmark::DoNotOptimize(evpCipher(nullptr, "AES-256-CBC", kAesKey, kAesIv, cipher, 0, 1));
    setBytes(state);
}

// The text form adds Base64; the direct path does the same with EVP_EncodeBlock.
void BM_AesTextEncrypt_Util(benchmark::State& state) {
    // A std::string argument selects the text overload; the copy is made outside the timed loop.
    const std::string text(data().begin(), data().end());
    for (auto _ : state) benchmark::DoNotOptimize(AESUtil::Encrypt(text, kAesKey, kAesIv));
    setBytes(state);
}
void BM_AesTextEncrypt_Evp(benchmark::State& state) {
    for (auto _ : state) {
        // With padding off the ciphertext stays exactly 1 MiB, which works only because the input
        // is a whole number of blocks.
        const auto cipher = evpCipher(nullptr, "AES-256-CBC", kAesKey, kAesIv, data(), 1, 0);
        // Base64 turns each started group of 3 bytes into 4 characters: 349526 groups give
        // 1398104. The extra byte is for the terminating NUL EVP_EncodeBlock writes; its return
        // value leaves that out, so the resize drops it.
        std::string out((cipher.size() + 2) / 3 * 4 + 1, '\0');
        out.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), cipher.data(),
                                                            static_cast<int>(cipher.size()))));
        benchmark::DoNotOptimize(out);
    }
    setBytes(state);
}

void BM_DesEncrypt_Util(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(DESUtil::Encrypt(platform::ByteView(data()), kDesKey, kDesIv));
    setBytes(state);
}
void BM_DesEncrypt_Evp(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(evpCipher(legacyContext(), "DES-CBC", kDesKey, kDesIv, data(), 1, 1));
    setBytes(state);
}

void BM_DesDecrypt_Util(benchmark::State& state) {
    const auto cipher = DESUtil::Encrypt(platform::ByteView(data()), kDesKey, kDesIv);
    for (auto _ : state) benchmark::DoNotOptimize(DESUtil::Decrypt(platform::ByteView(cipher), kDesKey, kDesIv));
    setBytes(state);
}
void BM_DesDecrypt_Evp(benchmark::State& state) {
    const auto cipher = evpCipher(legacyContext(), "DES-CBC", kDesKey, kDesIv, data(), 1, 1);
    for (auto _ : state) benchmark::DoNotOptimize(evpCipher(legacyContext(), "DES-CBC", kDesKey, kDesIv, cipher, 0, 1));
    setBytes(state);
}

void BM_Md5_Util(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MD5Util::GetMD5(platform::ByteView(data())));
    setBytes(state);
}
void BM_Md5_Evp(benchmark::State& state) {
    for (auto _ : state) {
        unsigned char digest[16];
        unsigned int n = 0;
        EVP_Digest(data().data(), data().size(), digest, &n, EVP_md5(), nullptr);
        // The hex conversion is timed too: 16 digest bytes become 32 characters.
        benchmark::DoNotOptimize(platform::TextEncoding::toHex({digest, n}));
    }
    setBytes(state);
}

}  // namespace

BENCHMARK(BM_AesBytesEncrypt_Util);
BENCHMARK(BM_AesBytesEncrypt_Evp);
BENCHMARK(BM_AesBytesDecrypt_Util);
BENCHMARK(BM_AesBytesDecrypt_Evp);
BENCHMARK(BM_AesTextEncrypt_Util);
BENCHMARK(BM_AesTextEncrypt_Evp);
BENCHMARK(BM_DesEncrypt_Util);
BENCHMARK(BM_DesEncrypt_Evp);
BENCHMARK(BM_DesDecrypt_Util);
BENCHMARK(BM_DesDecrypt_Evp);
BENCHMARK(BM_Md5_Util);
BENCHMARK(BM_Md5_Evp);

BENCHMARK_MAIN();
