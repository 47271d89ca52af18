/*
 * Makes and keeps on disk a test CA and three server certificates, each with its own P-256 key,
 * using OpenSSL. ensureCertificates drives it all: it first loads or makes the CA, because two of
 * the server certificates are signed with the CA's key, then makes each server pair that is not
 * there yet. makeCert builds and signs in memory, and the small read and write helpers move PEM
 * files. Failures travel up as null pointers or false, and only ensureCertificates turns them into
 * a text.
 */
#include "devbackend/TestCertificates.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <system_error>

namespace devbackend {
namespace fs = std::filesystem;
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// `value` is in OpenSSL's configuration syntax, for example "critical,CA:TRUE". The context names
// issuer and subject, which "hash" needs to reach the subject's public key. X509_add_ext stores a
// copy (-1 appends it), so the extension is freed here whether or not that worked.
bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A certificate for `subject`, signed by issuer (or by itself when issuer is null).
CertPtr makeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool isCa,
                 const char* altNames) {
    CertPtr cert(X509_new());
    if (!cert) return nullptr;
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    BIGNUM* serial = BN_new();
    // Issuer name and serial together identify a certificate, so a random serial keeps those
    // signed by the same CA apart.
    BN_rand(serial, 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get()));
    BN_free(serial);
    // Starting an hour in the past tolerates a clock that runs slightly behind; the end lies 3650
    // days ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3650L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Runaway development"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // A self-signed certificate copies its own subject into the issuer field, so the subject has
    // to be complete by now.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    // "hash" is computed from the public key, so this must come after X509_set_pubkey.
    bool ok = addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (isCa) {
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
        ok = ok && addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        // `altNames` is read only on this branch; the CA passes null for it.
        ok = ok && addExtension(cert.get(), signer, NID_subject_alt_name, altNames);
    }
    // The signature covers every field set above, so nothing may change after it. X509_sign
    // returns the signature's size, 0 on failure.
    if (!ok || X509_sign(cert.get(), issuer ? issuerKey : key, EVP_sha256()) == 0) return nullptr;
    return cert;
}

bool writeCert(const fs::path& path, X509* cert) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = PEM_write_X509(f, cert) == 1;
    // fclose comes first in the expression so that the file is closed even after a failed write;
    // its result also reports buffered data that could not be written.
    return std::fclose(f) == 0 && ok;
}

bool writeKey(const fs::path& path, EVP_PKEY* key) {
    // fopen asks for mode 0666, which the mask cuts to 0600. The mask belongs to the whole
    // process, so it is put back right after the open, even if that failed.
    const mode_t old = ::umask(077);  // private keys readable by their owner only
    FILE* f = std::fopen(path.c_str(), "wb");
    ::umask(old);
    if (!f) return false;
    const bool ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    return std::fclose(f) == 0 && ok;
}

// Null stands both for a file that cannot be opened and for one that does not parse.
KeyPtr readKey(const fs::path& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    KeyPtr key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return key;
}

CertPtr readCert(const fs::path& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    CertPtr cert(PEM_read_X509(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return cert;
}

// Both halves must exist, so a pair with one missing counts as absent and is made anew as a whole.
// The error_code overloads give false instead of throwing.
bool havePair(const CertFiles& files) {
    std::error_code ec;
    return fs::is_regular_file(files.cert, ec) && fs::is_regular_file(files.key, ec);
}

// With a null `ca` the certificate is signed with its own new key.
bool makeLeaf(const CertFiles& files, const char* cn, const char* altNames, X509* ca, EVP_PKEY* caKey) {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) return false;
    CertPtr cert = makeCert(key.get(), cn, ca, caKey, false, altNames);
    return cert && writeKey(files.key, key.get()) && writeCert(files.cert, cert.get());
}

}  // namespace

fs::path caFileIn(const fs::path& dir) { return dir / "ca.pem"; }

CertFiles certFilesFor(const fs::path& dir, CertKind kind) {
    switch (kind) {
        case CertKind::WrongHost: return {dir / "wronghost.pem", dir / "wronghost-key.pem"};
        case CertKind::Untrusted: return {dir / "untrusted.pem", dir / "untrusted-key.pem"};
        case CertKind::Trusted: break;
    }
    return {dir / "server.pem", dir / "server-key.pem"};
}

bool ensureCertificates(const fs::path& dir, std::string& error) {
    std::error_code ec;
    // `ec` is not looked at: if the directory could not be made, writing the CA files below fails
    // and reports it.
    fs::create_directories(dir, ec);
    const CertFiles caFiles{caFileIn(dir), dir / "ca-key.pem"};
    KeyPtr caKey;
    CertPtr ca;
    if (havePair(caFiles)) {
        caKey = readKey(caFiles.key);
        ca = readCert(caFiles.cert);
        // An unreadable CA is an error rather than a reason to make another, since a new one would
        // not match the certificates already signed or the ca.pem that clients trust.
        if (!caKey || !ca) {
            error = "cannot read the test CA in " + dir.string();
            return false;
        }
    } else {
        caKey.reset(EVP_EC_gen("P-256"));
        if (caKey) ca = makeCert(caKey.get(), "Runaway test CA", nullptr, nullptr, true, nullptr);
        if (!ca || !writeKey(caFiles.key, caKey.get()) || !writeCert(caFiles.cert, ca.get())) {
            error = "cannot make the test CA in " + dir.string();
            return false;
        }
    }
    const char* local = "IP:127.0.0.1,DNS:localhost";
    bool ok = true;
    if (!havePair(certFilesFor(dir, CertKind::Trusted)))
        ok = ok && makeLeaf(certFilesFor(dir, CertKind::Trusted), "127.0.0.1", local, ca.get(), caKey.get());
    if (!havePair(certFilesFor(dir, CertKind::WrongHost)))
        ok = ok && makeLeaf(certFilesFor(dir, CertKind::WrongHost), "wrong-host.invalid", "DNS:wrong-host.invalid",
                            ca.get(), caKey.get());
    // It carries the same names as the trusted certificate, so a client can object only to the
    // signer, not to the host.
    if (!havePair(certFilesFor(dir, CertKind::Untrusted)))
        ok = ok && makeLeaf(certFilesFor(dir, CertKind::Untrusted), "127.0.0.1", local, nullptr, nullptr);
    if (!ok) error = "cannot make the server certificates in " + dir.string();
    return ok;
}

}  // namespace devbackend
