#pragma once
// The reporter against the real local backend over TLS: a fresh backend (own data directory,
// own test CA) per test on 127.0.0.1, stopped when the test ends.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "devbackend/DevBackend.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Network.h"
#include "plugin/VelmoGameCenter/ReporterTestUtil.h"

namespace reporter_test {

inline std::filesystem::path freshTempDir(const std::string& what) {
    static int counter = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("runaway_reporter_" + what + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

class BackendFixture : public ReporterFixture {
protected:
    void SetUp() override {
        ReporterFixture::SetUp();
        platform::Network::setReachabilityOverride(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
        dataDir = freshTempDir("backend");
        startBackend(devbackend::CertKind::Trusted);
    }
    void TearDown() override {
        backend.reset();
        ReporterFixture::TearDown();
        platform::Network::setReachabilityOverride(std::nullopt);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    void startBackend(devbackend::CertKind cert) {
        backend.reset();
        backend = std::make_unique<devbackend::DevBackend>(devbackend::Options{0, dataDir, cert});
        std::string error;
        ASSERT_TRUE(backend->start(error)) << error;
        useClientTimeout(kPatientMs);
    }
    // The reporter's time-out for requests started from now on. Only the cases about a time-out
    // use a short one; the others wait long enough for a slow TLS handshake on a loaded machine.
    void useClientTimeout(long totalMs) {
        VelmoPlugin::VelmoGameCenter::BackendSettings settings;
        settings.baseUrl = backend->baseUrl();
        settings.caFile = backend->caFile().string();
        settings.connectTimeoutMs = std::min(totalMs, kPatientMs);
        settings.totalTimeoutMs = totalMs;
        VelmoGameCenter::SetBackend(settings);
    }
    // Requests of any kind (heartbeats too) started and not yet answered.
    std::size_t requestsInFlight() { return engine->system<platform::HttpClient>().pending(); }

    // Runs frames of `frameSeconds` until `done` holds. The real-time limit only stops a test
    // that hangs; nothing that should pass comes near it.
    bool pumpUntil(const std::function<bool()>& done, double frameSeconds = 0.02) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame(frameSeconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Runs frames until no upload is under way (an answer or a failure came back).
    bool settle() {
        return pumpUntil([] { return !VelmoGameCenter::Uploading(); });
    }
    bool deliverAll() {
        return pumpUntil([] { return VelmoGameCenter::PendingCount() == 0 && !VelmoGameCenter::Uploading(); });
    }
    int reports() const { return backend->requestCount("Client.Report"); }

    static constexpr long kPatientMs = 30000;
    std::filesystem::path dataDir;
    std::unique_ptr<devbackend::DevBackend> backend;
};

}  // namespace reporter_test
