/*
 * Checks AES and DES in CBC mode against published vectors, then the rules around them: output
 * sizes for each padding, what decryption strips, and which error a bad key, IV or input gives.
 * AES calls name their padding, while the DES calls take none and use PKCS #7. Results carry
 * bytes, an error and a message, so the tests look at ok() before they trust the bytes of a
 * vector.
 */
#include <gtest/gtest.h>

#include "CryptoTestUtil.h"
#include "platform/crypto/Cipher.h"

using crypto_test::hex;
using platform::Bytes;
using platform::Cipher;
using platform::CipherError;
using platform::CipherPadding;

namespace {

// NIST SP 800-38A, F.2: the same four plaintext blocks and IV under each key size.
const Bytes kNistIv = hex("000102030405060708090a0b0c0d0e0f");
// Four blocks of 16 bytes, so the vectors also exercise the chaining from one block to the next.
const Bytes kNistPlain =
    hex("6bc1bee22e409f96e93d7e117393172a"
        "ae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52ef"
        "f69f2445df4f9b17ad2b417be66c3710");

// Key and cipher text are hex digits. The key's length alone selects the AES variant: 32, 48 or 64
// digits are 16, 24 or 32 bytes.
struct AesVector {
    const char* name;
    const char* key;
    const char* cipher;
};

const AesVector kNistCbc[] = {
    {"F.2.1 CBC-AES128", "2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"F.2.3 CBC-AES192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
    {"F.2.5 CBC-AES256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

}  // namespace

TEST(Cipher, AesCbcMatchesNistVectorsBothWays) {
    for (const AesVector& v : kNistCbc) {
        SCOPED_TRACE(v.name);
        const Bytes key = hex(v.key);
        const Bytes expected = hex(v.cipher);
        // Aligned input: zero padding adds nothing, so the result is the published cipher text.
        const auto enc = Cipher::aesCbcEncrypt(key, kNistIv, kNistPlain, CipherPadding::Zeros);
        ASSERT_TRUE(enc.ok()) << enc.message;
        EXPECT_EQ(enc.bytes, expected);
        // Decrypts the published text and not enc.bytes, so a mistake made alike in both
        // directions cannot cancel itself out.
        const auto dec = Cipher::aesCbcDecrypt(key, kNistIv, expected, CipherPadding::Zeros);
        ASSERT_TRUE(dec.ok()) << dec.message;
        EXPECT_EQ(dec.bytes, kNistPlain);

        // PKCS #7 appends one whole block after the same prefix, and strips it again.
        const auto padded = Cipher::aesCbcEncrypt(key, kNistIv, kNistPlain, CipherPadding::Pkcs7);
        // 64 bytes of plain text become 80. In CBC a block depends on itself and the blocks before
        // it, so the added padding block leaves the first 64 bytes as they were.
        ASSERT_EQ(padded.bytes.size(), expected.size() + 16);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), padded.bytes.begin()));
        EXPECT_EQ(Cipher::aesCbcDecrypt(key, kNistIv, padded.bytes, CipherPadding::Pkcs7).bytes, kNistPlain);
    }
}

TEST(Cipher, PaddingSizes) {
    const Bytes key(16, 0x11);
    const Bytes iv(16, 0x22);
    // Input length, then the output length under each padding. Zeros rounds up to a multiple of 16
    // and may add nothing; PKCS #7 adds 1 to 16 bytes, so 16 becomes 32 and even empty input
    // becomes 16.
    struct Case {
        std::size_t plain, zeros, pkcs7;
    };
    for (const Case c : {Case{0, 0, 16}, Case{3, 16, 16}, Case{15, 16, 16}, Case{16, 16, 32}, Case{17, 32, 32}}) {
        SCOPED_TRACE(c.plain);
        const Bytes plain(c.plain, 0x41);
        EXPECT_EQ(Cipher::aesCbcEncrypt(key, iv, plain, CipherPadding::Zeros).bytes.size(), c.zeros);
        EXPECT_EQ(Cipher::aesCbcEncrypt(key, iv, plain, CipherPadding::Pkcs7).bytes.size(), c.pkcs7);
    }
}

// Zero padding does not record the original length. "abc" and "abc" followed by 13 zero bytes
// encrypt alike, so decryption returns 16 bytes and the caller must know where the data ends.
TEST(Cipher, ZeroPaddingPadsWithZerosAndKeepsThemOnDecryption) {
    const Bytes key(32, 0x01);
    const Bytes iv(16, 0x02);
    const Bytes plain = {'a', 'b', 'c'};
    const auto enc = Cipher::aesCbcEncrypt(key, iv, plain, CipherPadding::Zeros);
    Bytes expected = plain;
    expected.resize(16, 0);
    EXPECT_EQ(Cipher::aesCbcEncrypt(key, iv, expected, CipherPadding::Zeros).bytes, enc.bytes);
    EXPECT_EQ(Cipher::aesCbcDecrypt(key, iv, enc.bytes, CipherPadding::Zeros).bytes, expected);
}

TEST(Cipher, DesCbcMatchesFips81Example) {
    // FIPS 81, appendix C: "Now is the time for all " under key 0123456789abcdef, IV 1234567890abcdef.
    const Bytes key = hex("0123456789abcdef");
    const Bytes iv = hex("1234567890abcdef");
    const Bytes plain = crypto_test::hex("4e6f77206973207468652074696d6520666f7220616c6c20");
    const Bytes expected = hex("e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6");
    const auto enc = Cipher::desCbcEncrypt(key, iv, plain);
    ASSERT_TRUE(enc.ok()) << enc.message;
    ASSERT_EQ(enc.bytes.size(), 32u);  // PKCS #7 adds a full block to aligned input
    // The published example covers the three data blocks; the fourth is the padding block and is
    // left out of the comparison.
    EXPECT_EQ(Bytes(enc.bytes.begin(), enc.bytes.begin() + 24), expected);
    const auto dec = Cipher::desCbcDecrypt(key, iv, enc.bytes);
    ASSERT_TRUE(dec.ok()) << dec.message;
    EXPECT_EQ(dec.bytes, plain);
    // Empty input still yields one 8-byte block, made up of padding alone.
    EXPECT_EQ(Cipher::desCbcEncrypt(key, iv, {}).bytes.size(), 8u);
}

// A wrong key or IV length is InvalidKey, and input that is not whole blocks or has bad padding is
// InvalidData. DES takes exactly 8 bytes for both key and IV, so a 16-byte key is refused and not
// treated as a triple DES key.
TEST(Cipher, RejectsBadKeysAndData) {
    const Bytes iv16(16, 0), iv8(8, 0), data16(16, 0);
    // The result is computed while the table is built; the loop below just inspects it.
    struct Case {
        const char* what;
        platform::CipherResult result;
        CipherError expected;
    };
    const Case cases[] = {
        {"AES key of 15 bytes", Cipher::aesCbcEncrypt(Bytes(15, 1), iv16, data16, CipherPadding::Zeros),
         CipherError::InvalidKey},
        {"AES key of 33 bytes", Cipher::aesCbcDecrypt(Bytes(33, 1), iv16, data16, CipherPadding::Pkcs7),
         CipherError::InvalidKey},
        {"AES IV of 8 bytes", Cipher::aesCbcEncrypt(Bytes(16, 1), iv8, data16, CipherPadding::Pkcs7),
         CipherError::InvalidKey},
        {"DES key of 16 bytes", Cipher::desCbcEncrypt(Bytes(16, 1), iv8, data16), CipherError::InvalidKey},
        {"DES IV of 16 bytes", Cipher::desCbcDecrypt(Bytes(8, 1), iv16, data16), CipherError::InvalidKey},
        {"AES data not whole blocks", Cipher::aesCbcDecrypt(Bytes(16, 1), iv16, Bytes(17, 0), CipherPadding::Zeros),
         CipherError::InvalidData},
        {"AES bad padding", Cipher::aesCbcDecrypt(Bytes(16, 1), iv16, data16, CipherPadding::Pkcs7),
         CipherError::InvalidData},
        {"AES empty PKCS #7 input", Cipher::aesCbcDecrypt(Bytes(16, 1), iv16, {}, CipherPadding::Pkcs7),
         CipherError::InvalidData},
        {"DES truncated", Cipher::desCbcDecrypt(Bytes(8, 1), iv8, Bytes(12, 0)), CipherError::InvalidData},
        {"DES empty input", Cipher::desCbcDecrypt(Bytes(8, 1), iv8, {}), CipherError::InvalidData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.result.ok());
        EXPECT_EQ(c.result.error, c.expected);
        EXPECT_FALSE(c.result.message.empty());
        // A failed call must hand back no partial output that a caller could use by mistake.
        EXPECT_TRUE(c.result.bytes.empty());
    }
    // Zero padding has no check: aligned garbage "decrypts", and empty input is empty output.
    EXPECT_TRUE(Cipher::aesCbcDecrypt(Bytes(16, 1), iv16, data16, CipherPadding::Zeros).ok());
    // The same empty input is InvalidData under PKCS #7, where at least one padding block must be
    // present.
    EXPECT_TRUE(Cipher::aesCbcDecrypt(Bytes(16, 1), iv16, {}, CipherPadding::Zeros).ok());
}

// A wrong key is not reliably noticed: garbage ending in 0x01 passes as one byte of padding, about
// once in 256 random blocks. Both outcomes are therefore accepted, as long as the plain text does
// not come back.
TEST(Cipher, DesWrongKeyFailsPaddingCheckOrGivesOtherBytes) {
    const Bytes plain = {'c', 'o', 'n', 'f', 'i', 'g'};
    const auto enc = Cipher::desCbcEncrypt(crypto_test::hex("0123456789abcdef"), Bytes(8, 0), plain);
    const auto dec = Cipher::desCbcDecrypt(crypto_test::hex("fedcba9876543210"), Bytes(8, 0), enc.bytes);
    EXPECT_TRUE(!dec.ok() || dec.bytes != plain);
}
