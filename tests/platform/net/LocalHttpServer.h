/*
 * Serves the network tests from a background thread that polls for connections, reads one request,
 * records it and sends the response registered for its path. The test's thread adds routes and
 * reads the recorded requests while this runs, so both containers are guarded by one mutex. An
 * atomic flag ends the loop, and the destructor waits for the thread before it closes the
 * listening socket. Connections are served one after another.
 */
#pragma once
// A tiny HTTP/1.1 server on a loopback port, answering canned responses by path from its own
// thread. One request per connection (it closes after answering); enough for a client test.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_net {

// The thread uses this object until the destructor has joined it, so the server must outlive the
// requests made to it.
class LocalHttpServer {
public:
    struct Response {
        int status = 200;
        std::string reason = "OK";
        std::string body;
        bool silent = false;  // never answers (time-out tests)
    };
    struct Received {
        std::string method;
        std::string path;
        std::string contentType;
        std::string body;
    };

    LocalHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so tests running side by side do not collide;
        // getsockname then tells which one it was.
        addr.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, because the loop uses the listener at once. Connections are already queued
        // by listen, so a client may connect before the loop first polls.
        thread_ = std::thread([this] { loop(); });
    }
    ~LocalHttpServer() {
        // The flag must come before the join, or the loop would never end, and the join before the
        // close, so the loop never polls a closed descriptor.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    void on(const std::string& path, Response response) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second call for the same path replaces the response, also while the server is running.
        routes_[path] = std::move(response);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<Received> received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy made under the lock, so the caller can inspect it while further requests
        // arrive.
        return received_;
    }

    // A loopback port on which nothing listens.
    static int closedPort() {
        // Binds without listening to learn a free port, then closes the socket, so that a
        // connection to that port is refused.
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(s);
        return ntohs(addr.sin_port);
    }

private:
    void loop() {
        std::vector<int> held;  // connections of silent routes, closed at the end
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms limit is how often the stop flag gets looked at when no client connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) continue;
            if (!serve(c)) {
                // Closing a silent connection now would look like a failure to the client instead
                // of a missing answer, so it stays open until the server stops.
                held.push_back(c);
                continue;
            }
            ::close(c);
        }
        for (int c : held) ::close(c);
    }

    // False when the connection is to be held open without an answer.
    bool serve(int c) {
        std::string data;
        char buf[4096];
        std::size_t headerEnd = std::string::npos;
        std::size_t need = 0;
        // Bounds the time a client that stalls midway can hold up the only thread, and with it the
        // destructor's join.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            // 0 means that the client closed its side, a negative value an error; what has arrived
            // so far is still recorded.
            if (n <= 0) break;
            data.append(buf, static_cast<std::size_t>(n));
            if (headerEnd == std::string::npos) {
                headerEnd = data.find("\r\n\r\n");
                // The request may come in several pieces, so the full size is worked out once the
                // headers end: with the blank line found at 100 and a Content-Length of 5, reading
                // stops at 100 + 4 + 5 = 109 bytes.
                if (headerEnd != std::string::npos) need = headerEnd + 4 + contentLength(data.substr(0, headerEnd));
            }
            if (headerEnd != std::string::npos && data.size() >= need) break;
        }
        Received r;
        // Splits the request line at its first two spaces: in "POST /api HTTP/1.1" they are at 4
        // and 9, so the path is the 4 characters from 5. With no space at all, sp1 + 1 wraps to 0
        // and the second search fails too, which the check below catches.
        const std::size_t sp1 = data.find(' ');
        const std::size_t sp2 = data.find(' ', sp1 + 1);
        if (sp1 != std::string::npos && sp2 != std::string::npos) {
            r.method = data.substr(0, sp1);
            r.path = data.substr(sp1 + 1, sp2 - sp1 - 1);
        }
        if (headerEnd != std::string::npos) {
            r.contentType = header(data.substr(0, headerEnd), "content-type");
            r.body = data.substr(headerEnd + 4);
        }
        // The answer for a path without a route, so a mistyped address shows up as a 404 and not
        // as a time-out.
        Response response{404, "Not Found", "no route", false};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before the silent check, so requests to silent routes also appear in
            // received().
            received_.push_back(r);
            // Copied under the lock, so the answer can be sent after the lock is released, even if
            // the route is replaced meanwhile.
            if (auto it = routes_.find(r.path); it != routes_.end()) response = it->second;
        }
        if (response.silent) return false;
        // The length is taken from the body, so the client knows when the answer is complete.
        // MSG_NOSIGNAL below keeps a client that has already gone from ending the test process
        // with SIGPIPE.
        std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason +
                          "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(response.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + response.body;
        ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
        return true;
    }

    // Finds a header whatever its case, but returns the value as it was sent. The name must be
    // given in lower case, since it is looked up in a lowered copy whose positions match the
    // original.
    static std::string header(const std::string& head, const std::string& lowerName) {
        std::string lower = head;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // The leading line break ties the match to the start of a line, so the name is not found
        // inside another header's value. The request line comes first, so each header has a break
        // before it.
        const std::size_t at = lower.find("\r\n" + lowerName + ":");
        if (at == std::string::npos) return {};
        // Skips the line break (2), the name and the colon (1).
        std::size_t start = at + 3 + lowerName.size();
        while (start < head.size() && head[start] == ' ') ++start;
        // The last header has no line break after it, as the head was cut before the blank line.
        // The search then gives npos, and substr takes the rest.
        return head.substr(start, head.find("\r\n", start) - start);
    }
    // Without the header the body counts as empty, so a plain GET is complete as soon as its
    // headers are.
    static std::size_t contentLength(const std::string& head) {
        const std::string v = header(head, "content-length");
        return v.empty() ? 0 : static_cast<std::size_t>(std::stoul(v));
    }

    int listener_ = -1;
    int port_ = 0;
    // Written by the destructor and read by the loop's thread without the mutex, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Guards routes_ and received_; mutable so that the const received() can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, Response> routes_;
    std::vector<Received> received_;
};

}  // namespace testing_net
