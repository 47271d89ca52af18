/*
 * Carries out web requests with libcurl, reads local files, and gives the results back to their
 * WebRequest objects. start() turns an http(s) request into a Transfer in incoming; the worker
 * moves it to transfers, drives it and queues a Finished. A posted handOver(), pump() or wait()
 * takes that up, and hand() writes it into the request and calls the completion. File URLs skip
 * the worker and stay in files until one of these reads them. The mutex guards only incoming,
 * finished and stopping.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <dlfcn.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/core/AssetSource.h"
#include "platform/core/FileBytes.h"
#include "platform/core/Log.h"
#include "platform/net/WWWForm.h"
#include "platform/net/WebRequest.h"
#include "platform/scene/Engine.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// libcurl is opened with the first http(s) request: most runs (headless ones, a game without a
// backend) make none, and so never load it nor the two dozen libraries it brings.
struct CurlApi {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    void (*easy_cleanup)(CURL*);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
    CURLMcode (*multi_wakeup)(CURLM*);
    CURLMcode (*multi_cleanup)(CURLM*);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
};

// Null (logged once) when the library or one of its functions cannot be found.
const CurlApi* curl() {
    // The static runs its initialiser once, so a failed load is remembered and later calls return
    // null without trying again.
    static const CurlApi* const api = []() -> const CurlApi* {
        void* lib = dlopen(RUNAWAY_LIBCURL, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            Log::error(std::string("HttpClient: cannot load ") + RUNAWAY_LIBCURL + ": " + (why ? why : "?"));
            return nullptr;
        }
        static CurlApi a;
        const char* missing = nullptr;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn && !missing) missing = name;
        };
        get(a.global_init, "curl_global_init");
        get(a.easy_init, "curl_easy_init");
        get(a.easy_setopt, "curl_easy_setopt");
        get(a.easy_getinfo, "curl_easy_getinfo");
        get(a.easy_strerror, "curl_easy_strerror");
        get(a.easy_cleanup, "curl_easy_cleanup");
        get(a.multi_init, "curl_multi_init");
        get(a.multi_add_handle, "curl_multi_add_handle");
        get(a.multi_remove_handle, "curl_multi_remove_handle");
        get(a.multi_perform, "curl_multi_perform");
        get(a.multi_info_read, "curl_multi_info_read");
        get(a.multi_poll, "curl_multi_poll");
        get(a.multi_wakeup, "curl_multi_wakeup");
        get(a.multi_cleanup, "curl_multi_cleanup");
        get(a.slist_append, "curl_slist_append");
        get(a.slist_free_all, "curl_slist_free_all");
        if (missing) {
            Log::error(std::string("HttpClient: ") + RUNAWAY_LIBCURL + " has no " + missing);
            return nullptr;
        }
        // Runs before any easy or multi handle exists, because callers get the table only after
        // this initialiser has finished.
        a.global_init(CURL_GLOBAL_DEFAULT);
        return &a;
    }();
    return api;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != prefix[i]) return false;
    }
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns each valid %XX into one byte and copies the rest. "a%20b" gives 2 * 16 + 0 = 32, a space,
// between a and b; a malformed escape such as "%2" or "%zz" stays as written.
std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// "file:///a/b", "file://localhost/a/b" and "file:////a/b" all name /a/b. Our own code builds
// these URLs by plain concatenation, so the path is taken literally first and percent-decoded
// only when the literal one does not exist.
fs::path filePathOf(std::string_view url) {
    std::string_view rest = url.substr(7);  // after "file://"
    // Removes 9 of the 10 characters matched, so the slash stays: "localhost/a/b" becomes "/a/b".
    if (startsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
    const fs::path literal{std::string(rest)};
    if (rest.find('%') != std::string_view::npos && !AssetFiles::isFile(literal) && !AssetFiles::isDirectory(literal))
        return fs::path(percentDecode(rest));
    return literal;
}

// Through the content reader: the streaming assets may lie inside the asset package.
void readFileInto(WebRequest& request, std::string& error, std::vector<std::uint8_t>& bytes) {
    const fs::path path = filePathOf(request.url());
    if (!AssetFiles::isFile(path)) {
        error =
            "Cannot read file " + path.string() + ": " + (AssetFiles::isDirectory(path) ? "not a file" : "not found");
        return;
    }
    if (!readFileBytes(path, bytes)) {
        bytes.clear();
        error = "Cannot read file " + path.string() + ": read error";
    }
}

}  // namespace

// Main thread: starts requests, reads files, hands results over. Worker thread (started with the
// first http(s) request): drives libcurl's multi handle and queues what finished.
struct HttpClient::Impl {
    // One http(s) request on its way through libcurl, held by incoming and later by transfers. The
    // easy handle keeps raw pointers to this object and its errorBuffer, so it lives behind a
    // unique_ptr, whose moves between the vectors leave its address unchanged.
    struct Transfer {
        std::shared_ptr<WebRequest> request;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        std::string statusLine;
        std::vector<std::uint8_t> body;
        std::size_t limit = 0;
        bool tooLarge = false;
    };
    // A finished request whose result waits to be handed over (done + completion).
    struct Finished {
        std::shared_ptr<WebRequest> request;
        std::string error;
        long code = 0;
        std::vector<std::uint8_t> bytes;
    };
    // What the posted hand-over reaches; it may outlive the client, so it holds it weakly.
    struct Link {
        Impl* impl;
    };

    Engine* engine = nullptr;
    CURLM* multi = nullptr;
    std::shared_ptr<Link> link;
    bool handOverPosted = false;  // main thread
    // Main thread only.
    std::vector<std::shared_ptr<WebRequest>> files;
    // Raw pointers, valid because the request is held by its Transfer or Finished until hand()
    // removes the entry here.
    std::vector<WebRequest*> running;  // requests other than files, not yet handed over
    // Shared with the worker, under `mutex`.
    std::mutex mutex;
    std::condition_variable finishedChanged;
    std::condition_variable incomingChanged;
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<Finished> finished;
    bool stopping = false;
    // The worker's own.
    std::vector<std::unique_ptr<Transfer>> transfers;
    std::thread worker;

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        // The limit itself is allowed: with a limit of 100 and 90 bytes stored, 10 more pass (100
        // > 100 is false) and 11 are refused.
        if (t->body.size() + n > t->limit) {
            t->tooLarge = true;
            return 0;  // aborts the transfer with a write error
        }
        t->body.insert(t->body.end(), data, data + n);
        return n;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        std::string_view line(data, n);
        // Every answer of a redirect chain starts with its own status line; keep the last.
        if (line.starts_with("HTTP/")) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
            t->statusLine = std::string(line);
            t->body.clear();
        }
        return n;
    }

    // Must run before release(), because the response code is read from the easy handle; it stays
    // 0 when no answer arrived.
    static Finished finishTransfer(Transfer& t, CURLcode code) {
        Finished f;
        f.request = t.request;
        long status = 0;
        curl()->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (code != CURLE_OK) {
            if (t.tooLarge) {
                f.error = "Response larger than " + std::to_string(t.limit) + " bytes";
            } else {
                f.error = t.errorBuffer[0] != '\0' ? std::string(t.errorBuffer) : curl()->easy_strerror(code);
                while (!f.error.empty() && (f.error.back() == '\n' || f.error.back() == '\r')) f.error.pop_back();
            }
            f.code = status;
        } else {
            f.code = status;
            // libcurl counts any complete answer as success, so statuses outside 200 to 299 become
            // errors here. A 404 can thus end with the error "HTTP/1.1 404 Not Found", code 404
            // and its body in bytes.
            if (status < 200 || status > 299)
                f.error = t.statusLine.empty() ? "HTTP error " + std::to_string(status) : t.statusLine;
            f.bytes = std::move(t.body);
        }
        return f;
    }

    // libcurl wants the easy handle out of the multi handle before it is cleaned up, and the
    // header list kept until the easy handle is gone. Called by the worker, and by the destructor
    // once the worker has been joined.
    void release(Transfer& t) {
        curl()->multi_remove_handle(multi, t.easy);
        curl()->easy_cleanup(t.easy);
        curl()->slist_free_all(t.headers);
        t.easy = nullptr;
        t.headers = nullptr;
    }

    // --- worker ---

    void work() {
        // The lock is held except while waiting and while libcurl works, so start() and wait() are
        // not blocked for the length of a network step.
        std::unique_lock lock(mutex);
        while (!stopping) {
            for (auto& t : incoming) {
                // On success multi drives the handle and transfers owns it. On failure it never
                // joined multi, so it is freed here without release(), and the request still gets
                // a result.
                if (curl()->multi_add_handle(multi, t->easy) == CURLM_OK) {
                    transfers.push_back(std::move(t));
                } else {
                    curl()->slist_free_all(t->headers);
                    curl()->easy_cleanup(t->easy);
                    finish({t->request, "Cannot start a request for " + t->request->url(), 0, {}});
                }
            }
            incoming.clear();
            if (transfers.empty()) {
                incomingChanged.wait(lock, [&] { return stopping || !incoming.empty(); });
                continue;
            }
            lock.unlock();
            int active = 0;
            curl()->multi_perform(multi, &active);
            std::vector<Finished> done;
            int left = 0;
            while (CURLMsg* msg = curl()->multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = std::find_if(transfers.begin(), transfers.end(),
                                       [&](auto& t) { return t->easy == msg->easy_handle; });
                if (it == transfers.end()) continue;
                // The result is read from msg before release(), since removing the handle from
                // multi invalidates the message.
                done.push_back(finishTransfer(**it, msg->data.result));
                release(**it);
                transfers.erase(it);
            }
            // Skipped when something finished, so that its result is queued without delay. A
            // wakeup sent before the poll begins is kept by libcurl and ends that poll at once, so
            // none is lost between the unlock and here.
            if (done.empty()) curl()->multi_poll(multi, nullptr, 0, 1000, nullptr);  // woken by start and stop
            lock.lock();
            for (Finished& f : done) finish(std::move(f));
        }
    }

    // Under `mutex`: queues a result and lets the main thread know.
    void finish(Finished f) {
        finished.push_back(std::move(f));
        finishedChanged.notify_all();
        // Posts for each result without looking at handOverPosted, which belongs to the main
        // thread. The first hand-over takes everything queued, and a later one may find nothing to
        // do.
        if (engine)
            engine->post([weak = std::weak_ptr<Link>(link)] {
                if (auto l = weak.lock()) l->impl->handOver();
            });
    }

    // --- main thread ---

    void postHandOver() {
        if (!engine || handOverPosted) return;
        handOverPosted = true;
        engine->post([weak = std::weak_ptr<Link>(link)] {
            if (auto l = weak.lock()) l->impl->handOver();
        });
    }

    void handOver() {
        // Cleared first: a completion that calls start() for another file must be able to post the
        // next hand-over, or that file would stay queued.
        handOverPosted = false;
        readFiles(nullptr);
        deliver(nullptr);
    }

    void readFiles(WebRequest* only) {
        std::vector<std::shared_ptr<WebRequest>> due;
        if (only == nullptr) {
            // Taken out as a whole because a completion may start() more files, which would change
            // the vector during the loop below. Those wait for the next hand-over.
            due.swap(files);
        } else {
            auto it = std::find_if(files.begin(), files.end(), [&](auto& r) { return r.get() == only; });
            if (it == files.end()) return;
            due.push_back(*it);
            files.erase(it);
        }
        for (auto& r : due) {
            Finished f;
            f.request = r;
            readFileInto(*r, f.error, f.bytes);
            hand(f);
        }
    }

    // Moves the result into the request, then calls its handler if it has one. For a file the
    // erase finds nothing, as files are not listed in running.
    void hand(Finished& f) {
        WebRequest& r = *f.request;
        running.erase(std::remove(running.begin(), running.end(), &r), running.end());
        r.error_ = std::move(f.error);
        r.responseCode_ = f.code;
        r.bytes_ = std::move(f.bytes);
        // Set before the handler runs, so that calling wait() on this request inside it returns at
        // once.
        r.done_ = true;
        if (!r.completion_) return;
        WebRequest::Completion completion = std::move(r.completion_);
        // A handler that throws must not stop the loop in readFiles() or deliver(): the requests
        // after it have already left their queue and would get no result.
        try {
            completion(r);
        } catch (const std::exception& e) {
            Log::exception(std::string("HttpClient: completion of ") + r.url() + " failed: " + e.what());
        } catch (...) {
            Log::exception("HttpClient: completion of " + r.url() + " failed");
        }
    }

    // Hands over every finished request, or only `only`; false when there was nothing to hand.
    bool deliver(WebRequest* only) {
        // Results are moved out under the lock and handed over after it is released, because a
        // completion may call start(), which locks the same mutex.
        std::vector<Finished> due;
        {
            std::lock_guard lock(mutex);
            if (only == nullptr) {
                due.swap(finished);
            } else {
                auto it =
                    std::find_if(finished.begin(), finished.end(), [&](auto& f) { return f.request.get() == only; });
                if (it == finished.end()) return false;
                due.push_back(std::move(*it));
                finished.erase(it);
            }
        }
        for (auto& f : due) hand(f);
        return !due.empty();
    }

    void startWorker() {
        if (worker.joinable()) return;
        worker = std::thread([this] { work(); });
    }

    void stopWorker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        // The worker may be asleep in either place: on the condition variable when idle, or in
        // multi_poll during transfers. Both are woken; without the second the join could take up
        // to a second.
        incomingChanged.notify_all();
        if (multi) curl()->multi_wakeup(multi);
        if (worker.joinable()) worker.join();
    }
};

HttpClient::HttpClient(Engine& engine) : HttpClient() { impl_->engine = &engine; }

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    impl_->link = std::make_shared<Impl::Link>(Impl::Link{impl_.get()});
    if (const char* ca = std::getenv("RUNAWAY_CA_FILE"); ca && *ca) options_.caFile = ca;
}

HttpClient::~HttpClient() {
    Impl& m = *impl_;
    // Joined first: afterwards this thread alone reaches transfers, incoming, finished and link,
    // so the rest runs without the mutex.
    m.stopWorker();
    m.link.reset();  // hand-overs posted and not yet run find nothing
    // Requests still running end with an error; their handlers are not called, since what they
    // would reach may already be gone.
    auto abort = [](WebRequest& r) {
        r.error_ = "Request aborted";
        // WebRequest::wait() goes through client_ only while done_ is false, so an aborted request
        // no longer reaches this client.
        r.done_ = true;
        r.completion_ = nullptr;
    };
    for (auto& t : m.transfers) {
        m.release(*t);
        abort(*t->request);
    }
    for (auto& t : m.incoming) {
        curl()->slist_free_all(t->headers);
        curl()->easy_cleanup(t->easy);
        abort(*t->request);
    }
    for (auto& r : m.files) abort(*r);
    for (auto& f : m.finished) {
        f.request->completion_ = nullptr;
        m.hand(f);
    }
    if (m.multi) curl()->multi_cleanup(m.multi);
}

std::size_t HttpClient::pending() const { return impl_->files.size() + impl_->running.size(); }

void HttpClient::start(std::shared_ptr<WebRequest> request) {
    // A request is started once; client_ stays set afterwards, so a second start here or on
    // another client does nothing.
    if (!request || request->client_) return;
    request->client_ = this;
    Impl& m = *impl_;
    const std::string& url = request->url();
    // Fails through the finished queue instead of writing to the request, so the handler runs from
    // a later hand-over and not inside the caller's start().
    auto failNow = [&](std::string error) {
        std::lock_guard lock(m.mutex);
        m.finished.push_back({request, std::move(error), 0, {}});
        m.postHandOver();
    };
    if (startsWithNoCase(url, "file://")) {
        m.files.push_back(std::move(request));
        m.postHandOver();
        return;
    }
    m.running.push_back(request.get());
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) {
        failNow("Unsupported URL: " + url);
        return;
    }
    auto t = std::make_unique<Impl::Transfer>();
    t->request = request;
    // A per-request value of 0 falls back to the client's option, 64 << 20 = 67108864 bytes by
    // default; the timeouts below follow the same pattern.
    t->limit = request->maxResponseBytes() > 0 ? request->maxResponseBytes() : options_.maxResponseBytes;
    const CurlApi* api = curl();
    // The worker reads multi without the lock. That works because it is made before the thread
    // starts and kept until the destructor has joined it.
    if (api && !m.multi) m.multi = api->multi_init();
    t->easy = api && m.multi ? api->easy_init() : nullptr;
    if (!t->easy) {
        failNow("Cannot start a request for " + url);
        return;
    }
    CURL* e = t->easy;
    curl()->easy_setopt(e, CURLOPT_URL, url.c_str());
    curl()->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that starts on TLS stays on it: no redirect may downgrade it to plain http.
    curl()->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, startsWithNoCase(url, "https://") ? "https" : "http,https");
    curl()->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl()->easy_setopt(e, CURLOPT_MAXREDIRS, options_.maxRedirects);
    curl()->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl()->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl()->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string& caFile = request->caFile().empty() ? options_.caFile : request->caFile();
    if (!caFile.empty()) {
        // CAINFO replaces the built-in bundle; the system folder keeps the usual authorities.
        curl()->easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
        curl()->easy_setopt(e, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    const long connectMs = request->connectTimeoutMs() > 0 ? request->connectTimeoutMs() : options_.connectTimeoutMs;
    const long totalMs = request->totalTimeoutMs() > 0 ? request->totalTimeoutMs() : options_.totalTimeoutMs;
    curl()->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl()->easy_setopt(e, CURLOPT_TIMEOUT_MS, totalMs);
    curl()->easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl()->easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onBody);
    curl()->easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl()->easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    curl()->easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl()->easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    if (request->method() == WebRequest::Method::Post) {
        t->headers = curl()->slist_append(t->headers, "Content-Type: application/x-www-form-urlencoded");
        t->headers = curl()->slist_append(t->headers, "Expect:");  // no 100-continue round trip
        curl()->easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        // The size has to be set before COPYPOSTFIELDS, which copies that many bytes; otherwise it
        // would measure up to the first NUL.
        curl()->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->body().size()));
        curl()->easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request->body().c_str());
    }
    {
        std::lock_guard lock(m.mutex);
        // From here the worker drives the easy handle, so all options must be set before this
        // point.
        m.incoming.push_back(std::move(t));
    }
    m.incomingChanged.notify_all();
    curl()->multi_wakeup(m.multi);
    m.startWorker();
}

void HttpClient::pump() { impl_->handOver(); }

void HttpClient::wait(WebRequest& request) {
    if (request.client_ != this) return;
    Impl& m = *impl_;
    // A file is read and handed over right here instead of at the next hand-over; for other
    // requests this finds nothing.
    m.readFiles(&request);
    while (!request.isDone()) {
        // Delivers this request alone, so handlers of other requests do not run inside the
        // caller's wait().
        if (m.deliver(&request)) break;
        if (std::find(m.running.begin(), m.running.end(), &request) == m.running.end()) {
            // Neither running nor finished: cannot happen for a started request, but never hang.
            request.error_ = "Request lost";
            request.done_ = true;
            break;
        }
        std::unique_lock lock(m.mutex);
        m.finishedChanged.wait_for(lock, std::chrono::milliseconds(50), [&] {
            return std::any_of(m.finished.begin(), m.finished.end(),
                               [&](const Impl::Finished& f) { return f.request.get() == &request; });
        });
    }
}

// --- WebRequest ---

std::shared_ptr<WebRequest> WebRequest::get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Method::Get, {}));
}

std::shared_ptr<WebRequest> WebRequest::post(std::string url, const WWWForm& form) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Method::Post, form.body()));
}

std::shared_ptr<WebRequest> WebRequest::refused(std::string url, std::string error) {
    // Done from the start and without a client, so send() starts nothing and wait() returns at
    // once.
    auto r = std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Method::Get, {}));
    r->error_ = error.empty() ? std::string("Request refused") : std::move(error);
    r->done_ = true;
    return r;
}

namespace {
// Serves requests sent while no engine is current. It is made on first use and lives until the
// program exits, when its destructor stops the worker.
HttpClient& standaloneClient() {
    static HttpClient client;
    return client;
}
}  // namespace

std::shared_ptr<WebRequest> WebRequest::send() {
    auto self = shared_from_this();
    if (client_ || done_) return self;
    Engine* engine = Engine::current();
    HttpClient& client = engine ? engine->system<HttpClient>() : standaloneClient();
    client.start(self);
    return self;
}

void WebRequest::wait() {
    // An unsent request is sent first, which sets client_; a refused one still has none and is
    // skipped by the next line.
    if (!client_) send();
    if (client_ && !done_) client_->wait(*this);
}

}  // namespace platform
