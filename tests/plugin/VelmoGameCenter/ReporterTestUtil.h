#pragma once
// A configuration view with fixed values, a settable clock and a fixture that gives every test a
// fresh process state, engine and store.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/ScopedEnv.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "plugin/VelmoGameCenter/VelmoGameCenter.h"

namespace reporter_test {

using VelmoPlugin::VelmoGameCenter::VelmoGameCenter;

class FixedGameConfig : public VelmoPlugin::VelmoGameCenter::VelmoGameConfig {
public:
    std::string appId = "0123456789ABCDEF0123456789ABCDEF";
    std::string udid = "device-udid-7f3a";
    std::string pkgType = "googleplay";
    std::string pkgVersion = "1.0.3";

    std::string AppID() const override { return appId; }
    std::string UDID() const override { return udid; }
    std::string PkgType() const override { return pkgType; }
    std::string PkgVersion() const override { return pkgVersion; }
    VelmoPlugin::JObjectPtr DeviceInfo() const override {
        auto info = VelmoPlugin::MakeToken<VelmoPlugin::JObject>();
        info->Add("model", std::string("desktop"));
        info->Add("os", std::string("linux"));
        return info;
    }
};

// Unix seconds the tests move by hand.
struct TestClock {
    std::int64_t seconds = 1'700'000'000;
    void install() {
        VelmoGameCenter::SetClock([this] { return seconds * 1000; });
    }
};

class ReporterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setConsoleEnabled(false);
        log.clear();
        VelmoGameCenter::ResetProcessState();
        clock.install();
        VelmoGameCenter::SetMonotonicClock([this] { return monotonic; });
        engine = std::make_unique<platform::Engine>(makeStore());
        engine->makeCurrent();
        config = std::make_shared<FixedGameConfig>();
    }
    void TearDown() override {
        engine.reset();
        VelmoGameCenter::ResetProcessState();
        VelmoGameCenter::SetClock({});
        VelmoGameCenter::SetMonotonicClock({});
        platform::Log::setConsoleEnabled(true);
    }
    // The store the engine runs with; in memory unless a test wants a file.
    virtual std::unique_ptr<platform::SettingsStore> makeStore() { return nullptr; }
    // A new process on the same store: the process-wide state goes, the stored values stay.
    void restartProcess() {
        VelmoGameCenter::ResetProcessState();
        clock.install();
    }
    // A frame of `seconds` that take as long on the network's clock.
    void frame(double seconds = 0.02) {
        monotonic += seconds;
        engine->runFrame(seconds);
    }

    // A developer's own backend settings stay out of the tests.
    test_support::ScopedEnv noBackendUrl{"RUNAWAY_BACKEND_URL", std::nullopt};
    test_support::ScopedEnv noCaFile{"RUNAWAY_CA_FILE", std::nullopt};
    TestClock clock;
    double monotonic = 1000;  // the network's clock, in seconds
    std::unique_ptr<platform::Engine> engine;
    std::shared_ptr<FixedGameConfig> config;
    platform::CaptureLogSink log;
};

}  // namespace reporter_test
