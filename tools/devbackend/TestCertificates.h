#pragma once
// Throw-away certificates for the local backend, made with OpenSSL on first use and kept in its
// data directory:
//   ca.pem, ca-key.pem                  a test certificate authority (the file clients trust)
//   server.pem, server-key.pem          127.0.0.1 and localhost, signed by that authority
//   wronghost.pem, wronghost-key.pem    signed by the authority, for another host name
//   untrusted.pem, untrusted-key.pem    127.0.0.1 and localhost, signed only by itself
// Files that exist are reused, so a client that trusts ca.pem keeps working across restarts.
#include <filesystem>
#include <string>

namespace devbackend {

enum class CertKind { Trusted, WrongHost, Untrusted };

struct CertFiles {
    std::filesystem::path cert;
    std::filesystem::path key;
};

// Makes what is missing; on failure returns false with a reason in `error`.
bool ensureCertificates(const std::filesystem::path& dir, std::string& error);
CertFiles certFilesFor(const std::filesystem::path& dir, CertKind kind);
std::filesystem::path caFileIn(const std::filesystem::path& dir);

}  // namespace devbackend
