/*
 * Makes a key and certificate in memory, writes the certificate to disk and then serves HTTPS with
 * them until destroyed. The constructor does the whole setup and starts the thread last, so url()
 * is usable as soon as it returns. A test fills the route table with on(); loop() accepts
 * connections and serve() looks up the requested path, and paths() tells the test what was asked
 * for. Both threads touch routes_ and paths_, so these are guarded by mutex_, while the atomic
 * stop_ ends the loop.
 */
#pragma once
// A tiny HTTPS server on a loopback port with a freshly made self-signed certificate for
// 127.0.0.1 (written to a PEM file the client can trust). It answers every path with a canned
// status and optional Location header, one request per connection, from its own thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_net {

class LocalTlsServer {
public:
    struct Response {
        int status = 200;
        std::string reason = "OK";
        std::string body;
        std::string location;  // a redirect's target
    };

    explicit LocalTlsServer(const std::filesystem::path& certFile) : certFile_(certFile) {
        key_ = EVP_RSA_gen(2048);
        cert_ = X509_new();
        // The field counts from zero, so 2 means X.509 v3, which the extensions below require.
        X509_set_version(cert_, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert_), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
        X509_set_pubkey(cert_, key_);
        X509_NAME* name = X509_get_subject_name(cert_);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert_, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        // The certificate stands as both issuer and subject. The "hash" key identifier is computed
        // from the subject's public key, so the key must be set before this.
        X509V3_set_ctx(&ctx, cert_, cert_, nullptr, nullptr, 0);
        // CA:TRUE lets a client use the certificate as its own trust anchor, and the IP entry is
        // what a client matches when the URL holds an address instead of a host name.
        for (auto [nid, value] :
             {std::pair{NID_basic_constraints, "critical,CA:TRUE"}, std::pair{NID_subject_key_identifier, "hash"},
              std::pair{NID_subject_alt_name, "IP:127.0.0.1"}}) {
            if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
                X509_add_ext(cert_, ext, -1);
                // X509_add_ext stores a copy, so this one is still ours to free.
                X509_EXTENSION_free(ext);
            }
        }
        // The signature covers the fields and extensions set above, so signing has to come after
        // them.
        X509_sign(cert_, key_, EVP_sha256());
        if (FILE* f = std::fopen(certFile_.c_str(), "w")) {
            PEM_write_X509(f, cert_);
            std::fclose(f);
        }
        ssl_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(ssl_, cert_);
        SSL_CTX_use_PrivateKey(ssl_, key_);

        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, which makes the system pick a free one; getsockname reads it back for
        // url().
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { loop(); });
    }
    ~LocalTlsServer() {
        stop_ = true;
        // Joined before anything is freed, because the loop uses the listener and the TLS context.
        thread_.join();
        ::close(listener_);
        SSL_CTX_free(ssl_);
        X509_free(cert_);
        EVP_PKEY_free(key_);
    }

    void on(const std::string& path, Response response) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = std::move(response);
    }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> paths() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_;
    }

private:
    void loop() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms timeout is how soon an idle loop notices stop_.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) continue;
            serve(c);
            ::close(c);
        }
    }

    void serve(int c) {
        timeval tv{5, 0};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        SSL* s = SSL_new(ssl_);
        SSL_set_fd(s, c);
        if (SSL_accept(s) == 1) {
            std::string data;
            char buf[4096];
            while (data.find("\r\n\r\n") == std::string::npos) {
                int n = SSL_read(s, buf, sizeof buf);
                if (n <= 0) break;
                data.append(buf, static_cast<std::size_t>(n));
            }
            // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters
            // from 4, "/a". Without two spaces it is empty.
            const std::size_t sp1 = data.find(' ');
            const std::size_t sp2 = data.find(' ', sp1 + 1);
            std::string path = sp1 != std::string::npos && sp2 != std::string::npos
                                   ? data.substr(sp1 + 1, sp2 - sp1 - 1)
                                   : std::string();
            Response r{404, "Not Found", "no route", {}};
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Recorded before the lookup, so requests that get the 404 show up in paths() too.
                paths_.push_back(path);
                if (auto it = routes_.find(path); it != routes_.end()) r = it->second;
            }
            std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\n";
            if (!r.location.empty()) out += "Location: " + r.location + "\r\n";
            out += "Content-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
            SSL_write(s, out.data(), static_cast<int>(out.size()));
            SSL_shutdown(s);
        }
        SSL_free(s);
        ERR_clear_error();
    }

    std::filesystem::path certFile_;
    EVP_PKEY* key_ = nullptr;
    X509* cert_ = nullptr;
    SSL_CTX* ssl_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, Response> routes_;
    std::vector<std::string> paths_;
};

}  // namespace testing_net
