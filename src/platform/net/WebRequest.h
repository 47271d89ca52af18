#pragma once
// One URL request: a GET, a POST of a WWWForm, or a read of a file:// URL. A request is sent to
// the engine's HttpClient, which runs it on its worker thread; it becomes done, and its
// completion handler runs, on the main thread at the start of a frame. Routines can wait for it
// (`co_await WaitFor{request}`), and `wait()` blocks, pumping the client, until it is done.
//
// A request that fails carries an error text and stays done: a transport failure (no
// connection, time-out, TLS refusal, unreadable file) gives the transport's message, and an HTTP
// answer outside 200-299 gives its status line ("HTTP/1.1 404 Not Found"). The body of such an
// answer is still readable.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/AsyncOperation.h"

namespace platform {

class HttpClient;
class WWWForm;

class WebRequest : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
public:
    enum class Method { Get, Post };
    using Completion = std::function<void(WebRequest&)>;

    static std::shared_ptr<WebRequest> get(std::string url);
    static std::shared_ptr<WebRequest> post(std::string url, const WWWForm& form);
    // A request refused before it was sent: already done, failed with `error`.
    static std::shared_ptr<WebRequest> refused(std::string url, std::string error);

    const std::string& url() const { return url_; }
    Method method() const { return method_; }
    // The encoded form of a POST, empty for a GET.
    const std::string& body() const { return body_; }

    // Limits for this request, in milliseconds; 0 keeps the client's defaults. Set before sending.
    void setTimeouts(long connectMs, long totalMs) {
        connectTimeoutMs_ = connectMs;
        totalTimeoutMs_ = totalMs;
    }
    long connectTimeoutMs() const { return connectTimeoutMs_; }
    long totalTimeoutMs() const { return totalTimeoutMs_; }
    // A longest answer for this request (0: the client's limit) and a CA file trusted for it
    // besides the client's (empty: the client's). Set before sending.
    void setMaxResponseBytes(std::size_t bytes) { maxResponseBytes_ = bytes; }
    std::size_t maxResponseBytes() const { return maxResponseBytes_; }
    void setCaFile(std::string path) { caFile_ = std::move(path); }
    const std::string& caFile() const { return caFile_; }
    // Runs once, on the main thread, when the request becomes done.
    void setCompletion(Completion completion) { completion_ = std::move(completion); }

    // Hands the request to the current engine's client (or to a client of its own when no
    // engine runs, which only `wait` drives). Sending twice does nothing.
    std::shared_ptr<WebRequest> send();
    // Sends if needed, then pumps until this request is done. Other requests keep going; their
    // completions wait for the next frame.
    void wait();

    bool sent() const { return client_ != nullptr; }
    bool isDone() const override { return done_; }
    bool succeeded() const { return done_ && error_.empty(); }
    // Empty while running and on success.
    const std::string& error() const { return error_; }
    // The HTTP status of the last answer; 0 for file:// reads and transport failures.
    long responseCode() const { return responseCode_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    friend class HttpClient;
    WebRequest(std::string url, Method method, std::string body)
        : url_(std::move(url)), method_(method), body_(std::move(body)) {}

    std::string url_;
    Method method_;
    std::string body_;
    long connectTimeoutMs_ = 0;
    long totalTimeoutMs_ = 0;
    std::size_t maxResponseBytes_ = 0;
    std::string caFile_;
    Completion completion_;
    HttpClient* client_ = nullptr;
    bool done_ = false;
    std::string error_;
    long responseCode_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace platform
