#pragma once
// The engine's HTTP client. Transfers run on a worker thread of the client's own (libcurl's multi
// interface; started with the first http(s) request), so the frame never waits for the network.
// What finishes is handed over on the main thread through the engine's posted work
// (Engine::post): at the start of a frame, before any script's handler, a request becomes done
// and its completion handler runs, in the order the requests finished. file:// URLs are read on
// the main thread at the start of the next frame. A client made without an engine hands over
// only in wait() and pump().
//
// Only http://, https:// and file:// URLs are served. TLS peer and host verification are always
// on; a CA file (option `caFile`, default $RUNAWAY_CA_FILE) is trusted in addition to the
// system's authorities, for a local test backend with its own certificate. Redirects are followed
// up to `maxRedirects`: from http to http or https, from https only to https.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/scene/Engine.h"

namespace platform {

class WebRequest;

class HttpClient : public EngineSystem {
public:
    struct Options {
        long connectTimeoutMs = 10000;
        long totalTimeoutMs = 30000;
        long maxRedirects = 8;
        // Answers longer than this fail instead of filling memory.
        std::size_t maxResponseBytes = std::size_t{64} << 20;
        std::string caFile;
    };

    explicit HttpClient(Engine& engine);
    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Changes apply to requests started afterwards.
    Options& options() { return options_; }

    void start(std::shared_ptr<WebRequest> request);
    // Pumps until `request` (which must have been started here) is done.
    void wait(WebRequest& request);
    // Hands over now what has finished (and reads the pending files); the engine's frame does
    // this itself.
    void pump();
    // Requests started and not yet done.
    std::size_t pending() const;

private:
    struct Impl;
    Options options_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
