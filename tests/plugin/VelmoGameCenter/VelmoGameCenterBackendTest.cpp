// The reporter's uploads, heartbeat and server configuration against the local HTTPS backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/net/Network.h"
#include "platform/net/WWWForm.h"
#include "platform/net/WebRequest.h"
#include "platform/store/Store.h"
#include "plugin/Data/Json/JArray.h"
#include "plugin/VelmoGameCenter/BackendFixture.h"

namespace {

using platform::LogLevel;
using platform::Network;
using platform::NetworkReachability;
using platform::Store;
using reporter_test::BackendFixture;
using VelmoPlugin::JArray;
using VelmoPlugin::JObject;
using VelmoPlugin::JObjectPtr;
using VelmoPlugin::VelmoGameCenter::VelmoGameCenter;

std::vector<std::string> entryTexts(const devbackend::DevBackend& backend) {
    std::vector<std::string> out;
    for (const auto& e : backend.entries()) out.push_back(e.text);
    return out;
}

JObjectPtr lastReportParams(const devbackend::DevBackend& backend) {
    JObjectPtr last;
    for (const auto& r : backend.requests())
        if (r.api == "Client.Report") last = JObject::Parse(r.params);
    return last;
}

class ReporterBackend : public BackendFixture {
protected:
    // No identifier of the device, user or session shows up in the log.
    void expectNoIdentifiersLogged() {
        for (const auto& e : log.entries) {
            EXPECT_EQ(e.text.find(config->udid), std::string::npos) << e.text;
            if (!VelmoGameCenter::SessionID().empty()) {
                EXPECT_EQ(e.text.find(VelmoGameCenter::SessionID()), std::string::npos) << e.text;
            }
            if (!VelmoGameCenter::CurUid().empty()) {
                EXPECT_EQ(e.text.find(VelmoGameCenter::CurUid()), std::string::npos) << e.text;
            }
        }
    }
};

TEST_F(ReporterBackend, FirstUploadCarriesTheIdentityAndBringsTheServerConfiguration) {
    backend->setReportPayload(R"({"hbTime":0,"config":{"share_url":"https://share.example.test/x","n":3}})");
    std::vector<std::string> handed;
    VelmoGameCenter::AddOnConfigInited([&](const JObjectPtr& c) { handed.push_back(c->ToString()); });

    VelmoGameCenter::Init(config);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], "{}");  // first start: nothing cached yet
    ASSERT_TRUE(deliverAll());

    const std::string sid = VelmoGameCenter::SessionID();
    EXPECT_EQ(entryTexts(*backend),
              std::vector<std::string>{"{\"type\":\"open\",\"sid\":\"" + sid + "\",\"time\":1700000000}"});
    const JObjectPtr params = lastReportParams(*backend);
    ASSERT_TRUE(params);
    EXPECT_EQ(params->Keys(),
              (std::vector<std::string>{"logs", "time", "appId", "pkgType", "pkgVersion", "udid", "info"}));
    EXPECT_EQ(params->GetItem("udid")->OptString(), config->udid);
    EXPECT_EQ(params->GetItem("info")->ToString(), "{\"model\":\"desktop\",\"os\":\"linux\"}");

    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[1], "{\"share_url\":\"https://share.example.test/x\",\"n\":3}");
    EXPECT_EQ(Store::getString(VelmoGameCenter::PREF_CONFIG), handed[1]);
    EXPECT_EQ(Store::getString(VelmoGameCenter::PREF_SE_LOG), "[]");

    // A batch without an open entry carries only the entries and the time.
    VelmoGameCenter::SetTodayValid();
    ASSERT_TRUE(deliverAll());
    EXPECT_EQ(lastReportParams(*backend)->Keys(), (std::vector<std::string>{"logs", "time"}));

    // The next start hands out the cached configuration at once.
    restartProcess();
    handed.clear();
    VelmoGameCenter::AddOnConfigInited([&](const JObjectPtr& c) { handed.push_back(c->ToString()); });
    VelmoGameCenter::Init(config);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], "{\"share_url\":\"https://share.example.test/x\",\"n\":3}");
    expectNoIdentifiersLogged();
}

TEST_F(ReporterBackend, ShortBackgroundStayContinuesTheSessionALongOneClosesIt) {
    VelmoGameCenter::Init(config);
    ASSERT_TRUE(deliverAll());
    const std::string first = VelmoGameCenter::SessionID();

    engine->sendApplicationPause(true);
    clock.seconds += 20;
    engine->sendApplicationPause(false);
    EXPECT_EQ(VelmoGameCenter::SessionID(), first);
    EXPECT_EQ(VelmoGameCenter::PendingCount(), 0u);

    engine->sendApplicationPause(true);
    const std::int64_t wentAway = clock.seconds;
    clock.seconds += 40;
    engine->sendApplicationPause(false);
    const std::string second = VelmoGameCenter::SessionID();
    EXPECT_NE(second, first);
    ASSERT_TRUE(deliverAll());
    EXPECT_EQ(entryTexts(*backend),
              (std::vector<std::string>{
                  "{\"type\":\"open\",\"sid\":\"" + first + "\",\"time\":1700000000}",
                  "{\"type\":\"close\",\"sid\":\"" + first + "\",\"time\":" + std::to_string(wentAway) + "}",
                  "{\"type\":\"open\",\"sid\":\"" + second + "\",\"time\":" + std::to_string(clock.seconds) + "}"}));
    EXPECT_EQ(reports(), 2);
}

// Frames go on while the game is in the background. The reporter does nothing in them: no alive
// stamp, no upload, no heartbeat; so a stay of 40 s closes the session with the time it went away.
TEST_F(ReporterBackend, ALongBackgroundStayStampsSendsAndBeatsNothing) {
    backend->setReportPayload(R"({"hbTime":1,"config":{}})");
    VelmoGameCenter::Init(config);
    ASSERT_TRUE(deliverAll());
    ASSERT_TRUE(pumpUntil([&] { return backend->requestCount("Client.Alive") >= 1; }, 0.1));
    ASSERT_TRUE(pumpUntil([&] { return requestsInFlight() == 0; }));
    const std::string first = VelmoGameCenter::SessionID();

    engine->sendApplicationPause(true);
    const std::int64_t wentAway = clock.seconds;
    const std::string stamp = Store::getString(VelmoGameCenter::PREF_SE_ALIVE);
    EXPECT_EQ(stamp, std::to_string(wentAway));
    VelmoGameCenter::SetTodayValid();  // waits for the return
    const std::size_t requestsBefore = backend->requests().size();
    for (int i = 0; i < 400; ++i) {
        if (i % 10 == 0) clock.seconds += 1;
        frame(0.1);
    }
    EXPECT_EQ(Store::getString(VelmoGameCenter::PREF_SE_ALIVE), stamp);
    EXPECT_EQ(requestsInFlight(), 0u);
    EXPECT_EQ(backend->requests().size(), requestsBefore);
    EXPECT_EQ(VelmoGameCenter::PendingCount(), 1u);

    engine->sendApplicationPause(false);
    const std::string second = VelmoGameCenter::SessionID();
    EXPECT_NE(second, first);
    ASSERT_TRUE(deliverAll());
    const auto texts = entryTexts(*backend);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_NE(texts[texts.size() - 3].find("\"type\":\"valid\""), std::string::npos);
    EXPECT_EQ(texts[texts.size() - 2],
              "{\"type\":\"close\",\"sid\":\"" + first + "\",\"time\":" + std::to_string(wentAway) + "}");
    EXPECT_EQ(texts.back(),
              "{\"type\":\"open\",\"sid\":\"" + second + "\",\"time\":" + std::to_string(clock.seconds) + "}");
}

// Heartbeats, retry waits and the reachability answer keep real time: a headless run whose frames
// race ahead of the clock beats and retries no more often than a player's would.
TEST_F(ReporterBackend, NetworkTimingRunsOnARealClockNotTheGames) {
    backend->setReportPayload(R"({"hbTime":1,"config":{}})");
    VelmoGameCenter::Init(config);
    ASSERT_TRUE(deliverAll());
    ASSERT_TRUE(pumpUntil([&] { return requestsInFlight() == 0; }));
    int beats = backend->requestCount("Client.Alive");
    for (int i = 0; i < 300; ++i) engine->runFrame(1.0);  // five minutes of frames in no time
    ASSERT_TRUE(pumpUntil([&] { return requestsInFlight() == 0; }, 0));
    EXPECT_LE(backend->requestCount("Client.Alive"), beats + 1);
    beats = backend->requestCount("Client.Alive");
    for (int i = 0; i < 30; ++i) {
        monotonic += 0.1;  // three seconds pass in frames of no game time
        engine->runFrame(0);
    }
    ASSERT_TRUE(pumpUntil([&] { return backend->requestCount("Client.Alive") >= beats + 2; }, 0));

    backend->stop();
    const auto failures = [&] { return log.count(LogLevel::Error); };
    VelmoGameCenter::SetTodayValid();
    ASSERT_TRUE(pumpUntil([&] { return failures() > 0 && !VelmoGameCenter::Uploading(); }, 0));
    const double wait = VelmoGameCenter::RetryWait();
    EXPECT_GT(wait, 0.0);
    for (int i = 0; i < 600; ++i) engine->runFrame(1.0);
    EXPECT_EQ(failures(), 1u);
    EXPECT_FALSE(VelmoGameCenter::Uploading());
    EXPECT_EQ(VelmoGameCenter::RetryWait(), wait);
    monotonic += wait;
    ASSERT_TRUE(pumpUntil([&] { return failures() > 1; }, 0));
}

TEST_F(ReporterBackend, EntriesWaitWhileUnreachableAndGoOutInOneReportInOrder) {
    Network::setReachabilityOverride(NetworkReachability::NotReachable);
    VelmoGameCenter::Init(config);
    VelmoGameCenter::SetAccount("player-42", "player-42");
    clock.seconds += 1;
    VelmoGameCenter::SetTodayValid();
    for (int i = 0; i < 200; ++i) frame(0.1);
    EXPECT_EQ(reports(), 0);
    EXPECT_EQ(VelmoGameCenter::PendingCount(), 3u);
    EXPECT_EQ(JArray::Parse(Store::getString(VelmoGameCenter::PREF_SE_LOG))->Count(), 3);

    Network::setReachabilityOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
    ASSERT_TRUE(deliverAll());
    EXPECT_EQ(reports(), 1);
    const auto texts = entryTexts(*backend);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].find("\"type\":\"open\""), std::string::npos);
    EXPECT_NE(texts[1].find("\"type\":\"login\""), std::string::npos);
    EXPECT_NE(texts[2].find("\"type\":\"valid\""), std::string::npos);
    expectNoIdentifiersLogged();
}

TEST_F(ReporterBackend, HeartbeatFollowsTheBackendsInterval) {
    backend->setReportPayload(R"({"hbTime":1,"config":{}})");
    VelmoGameCenter::Init(config);
    ASSERT_TRUE(deliverAll());
    EXPECT_EQ(VelmoGameCenter::HbInterval(), 1);
    EXPECT_EQ(Store::getInt(VelmoGameCenter::PREF_HB_INTERVAL), 1);
    ASSERT_TRUE(pumpUntil([&] { return backend->requestCount("Client.Alive") >= 3; }, 0.1));
    const auto requests = backend->requests();
    EXPECT_EQ(requests.back().api, "Client.Alive");
    EXPECT_EQ(requests.back().params, "{\"sessionId\":\"" + VelmoGameCenter::SessionID() + "\"}");

    // A longer interval: about one beat per 3 s of frames.
    backend->setReportPayload(R"({"hbTime":3,"config":{}})");
    VelmoGameCenter::SetTodayValid();
    ASSERT_TRUE(deliverAll());
    EXPECT_EQ(VelmoGameCenter::HbInterval(), 3);
    int before = backend->requestCount("Client.Alive");
    for (int i = 0; i < 61; ++i) frame(0.1);  // 6.1 s
    ASSERT_TRUE(pumpUntil([&] { return backend->requestCount("Client.Alive") >= before + 2; }, 0.001));
    EXPECT_LE(backend->requestCount("Client.Alive"), before + 3);

    // An answer without "hbTime" stops it.
    backend->setReportPayload(R"({"config":{}})");
    VelmoGameCenter::SetTodayValid();
    ASSERT_TRUE(deliverAll());
    EXPECT_EQ(VelmoGameCenter::HbInterval(), 0);
    EXPECT_EQ(Store::getInt(VelmoGameCenter::PREF_HB_INTERVAL, -1), 0);
    ASSERT_TRUE(pumpUntil([&] { return requestsInFlight() == 0; }));  // any beat already sent comes back
    before = backend->requestCount("Client.Alive");
    for (int i = 0; i < 100; ++i) frame(0.1);
    EXPECT_EQ(backend->requestCount("Client.Alive"), before);
}

// Every fault the backend can be asked for: transport failures keep the batch and retry later;
// an error answer or a body that is not JSON drops it after logging the error.
TEST_F(ReporterBackend, InjectedFaultsKeepOrDropTheBatchAsTheyShould) {
    struct Case {
        const char* name;
        devbackend::Fault fault;
        bool refuse;
        bool keeps;
        const char* logged;  // exact message for the dropping cases, a prefix for the others
    };
    const Case cases[] = {
        {"refused", devbackend::Fault::None, true, true, "[VelmoGameCenter] Report failed: "},
        {"time-out", devbackend::Fault::Delay, false, true, "[VelmoGameCenter] Report failed: "},
        {"HTTP 500", devbackend::Fault::Http500, false, true, "[VelmoGameCenter] Report failed: HTTP/1.1 500"},
        {"truncated", devbackend::Fault::Truncated, false, true, "[VelmoGameCenter] Report failed: "},
        {"very large", devbackend::Fault::Huge, false, true, "[VelmoGameCenter] Report failed: Response larger than"},
        {"not JSON", devbackend::Fault::Malformed, false, false,
         "[VelmoGameCenter] Report error: Response format error!"},
        {"error answer", devbackend::Fault::ErrorAnswer, false, false,
         "[VelmoGameCenter] Report error: Injected error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const int port = backend->port();
        if (c.refuse) {
            backend->stop();  // nothing listens until the failure is in
        } else if (c.fault == devbackend::Fault::Delay) {
            // The answer is held far longer than the reporter waits for it.
            backend->setDelayMs(60000);
            useClientTimeout(1000);
            backend->injectFault(c.fault);
        } else {
            backend->injectFault(c.fault);
        }
        VelmoGameCenter::Init(config);
        ASSERT_TRUE(pumpUntil([] { return VelmoGameCenter::Uploading(); }));
        ASSERT_TRUE(settle());
        if (c.refuse) {
            backend = std::make_unique<devbackend::DevBackend>(
                devbackend::Options{port, dataDir, devbackend::CertKind::Trusted});
            std::string error;
            ASSERT_TRUE(backend->start(error)) << error;
        }
        useClientTimeout(kPatientMs);
        bool found = false;
        for (const auto& e : log.entries) {
            if (e.level != LogLevel::Error) continue;
            found = found || (c.keeps ? e.text.starts_with(c.logged) : e.text == c.logged);
        }
        EXPECT_TRUE(found) << c.logged;
        if (c.keeps) {
            EXPECT_EQ(VelmoGameCenter::PendingCount(), 1u);
            EXPECT_GT(VelmoGameCenter::RetryWait(), 0.0);
            EXPECT_EQ(JArray::Parse(Store::getString(VelmoGameCenter::PREF_SE_LOG))->Count(), 1);
            // Once the backend is well again the entry goes out.
            ASSERT_TRUE(
                pumpUntil([] { return VelmoGameCenter::PendingCount() == 0 && !VelmoGameCenter::Uploading(); }, 0.1));
            const auto stored = backend->entries();
            ASSERT_FALSE(stored.empty());
            EXPECT_NE(stored.back().text.find(VelmoGameCenter::SessionID()), std::string::npos);
        } else {
            EXPECT_EQ(VelmoGameCenter::PendingCount(), 0u);
            EXPECT_EQ(Store::getString(VelmoGameCenter::PREF_SE_LOG), "[]");
        }
        expectNoIdentifiersLogged();
    }
}

// The backend's timed refusal, asked for from code or by a POST to /dev/fault: nothing listens
// for a while, then the same port serves again by itself. The reporter keeps the batch through
// the refusals and delivers it once, after.
TEST_F(ReporterBackend, ABackendThatRefusesForAWhileGetsTheBatchOnceItListensAgain) {
    for (const bool overHttp : {false, true}) {
        SCOPED_TRACE(overHttp ? "by a POST to /dev/fault" : "from code");
        TearDown();
        SetUp();
        const int port = backend->port();
        const std::string status = backend->baseUrl() + "/status";
        const std::string ca = backend->caFile().string();
        auto refusing = [&] {
            auto probe = platform::WebRequest::get(status);
            probe->setCaFile(ca);
            probe->wait();
            return !probe->succeeded();
        };
        ASSERT_FALSE(refusing());
        // Long enough that the reporter's first try surely falls inside it.
        constexpr int kRefuseMs = 3000;
        if (overHttp) {
            platform::WWWForm form;
            form.addField("mode", "refuse");
            form.addField("ms", kRefuseMs);
            auto ask = platform::WebRequest::post(backend->baseUrl() + "/dev/fault", form);
            ask->setCaFile(ca);
            ask->wait();
            ASSERT_TRUE(ask->succeeded()) << ask->error();
            EXPECT_EQ(ask->text(), "ok\n");
            // The answer goes out before the server stops: wait until it refuses.
            ASSERT_TRUE(pumpUntil(refusing));
        } else {
            backend->refuseFor(kRefuseMs);
            EXPECT_TRUE(refusing());
        }
        const auto failures = [&] {
            std::size_t n = 0;
            for (const auto& e : log.entries)
                n += e.level == LogLevel::Error && e.text.starts_with("[VelmoGameCenter] Report failed: ");
            return n;
        };
        VelmoGameCenter::Init(config);
        ASSERT_TRUE(pumpUntil([&] { return failures() > 0 && !VelmoGameCenter::Uploading(); }));
        EXPECT_EQ(reports(), 0);
        EXPECT_EQ(VelmoGameCenter::PendingCount(), 1u);
        EXPECT_GT(VelmoGameCenter::RetryWait(), 0.0);
        // Nobody starts the backend again: it comes back on its own, and a retry delivers.
        ASSERT_TRUE(deliverAll());
        EXPECT_FALSE(refusing());
        EXPECT_EQ(backend->port(), port);
        EXPECT_EQ(reports(), 1);
        const auto stored = backend->entries();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_FALSE(stored[0].repeat);
        EXPECT_NE(stored[0].text.find(VelmoGameCenter::SessionID()), std::string::npos);
        EXPECT_EQ(Store::getString(VelmoGameCenter::PREF_SE_LOG), "[]");
        expectNoIdentifiersLogged();
    }
}

TEST_F(ReporterBackend, EntryAddedDuringAnUploadIsKeptWithTheBatchAndSentNext) {
    backend->setDelayMs(300);
    backend->injectFault(devbackend::Fault::Delay);
    VelmoGameCenter::Init(config);
    ASSERT_TRUE(pumpUntil([] { return VelmoGameCenter::Uploading(); }));
    VelmoGameCenter::SetTodayValid();
    auto stored = JArray::Parse(Store::getString(VelmoGameCenter::PREF_SE_LOG));
    ASSERT_EQ(stored->Count(), 2);
    EXPECT_EQ(stored->TokenAt(0)->GetItem("type")->OptString(), "open");
    EXPECT_EQ(stored->TokenAt(1)->GetItem("type")->OptString(), "valid");
    // Held back once the answer is in, so the state between the two uploads can be seen.
    Network::setReachabilityOverride(NetworkReachability::NotReachable);
    for (int i = 0; i < 60; ++i) frame(0.02);  // the cached reachability runs out
    ASSERT_TRUE(settle());
    stored = JArray::Parse(Store::getString(VelmoGameCenter::PREF_SE_LOG));
    ASSERT_EQ(stored->Count(), 1);
    EXPECT_EQ(stored->TokenAt(0)->GetItem("type")->OptString(), "valid");
    EXPECT_EQ(reports(), 1);
    Network::setReachabilityOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(deliverAll());
    EXPECT_EQ(reports(), 2);
    EXPECT_EQ(backend->entries().size(), 2u);
}

// Verification is on: a certificate from an authority we do not trust, or for another host, is
// refused and nothing reaches the backend.
TEST_F(ReporterBackend, CertificatesThatDoNotCheckOutAreRefused) {
    for (devbackend::CertKind kind : {devbackend::CertKind::Untrusted, devbackend::CertKind::WrongHost}) {
        TearDown();
        SetUp();
        startBackend(kind);
        VelmoGameCenter::Init(config);
        ASSERT_TRUE(pumpUntil([] { return VelmoGameCenter::Uploading(); }));
        ASSERT_TRUE(settle());
        EXPECT_EQ(reports(), 0);
        EXPECT_EQ(VelmoGameCenter::PendingCount(), 1u);
        EXPECT_EQ(log.count(LogLevel::Error), 1u);
    }
}

}  // namespace

namespace {

// After a transport failure the next upload waits 1 s, then 2, 4, ... up to 5 min, each with
// jitter (between half and all of it); nothing is sent while waiting; a delivered upload and
// coming back to the foreground start again from 1 s.
TEST_F(ReporterBackend, RetriesAreSpacedOutAndTheWaitResets) {
    const int port = backend->port();
    backend->stop();  // nothing listens: every try is refused at once
    auto failures = [&] { return log.count(LogLevel::Error); };
    auto failOnce = [&] {
        const std::size_t before = failures();
        EXPECT_TRUE(pumpUntil([&] { return failures() > before && !VelmoGameCenter::Uploading(); }));
        return VelmoGameCenter::RetryWait();
    };
    VelmoGameCenter::Init(config);
    double expected = 1.0;
    for (int n = 0; n < 11; ++n) {
        SCOPED_TRACE(n);
        const double wait = failOnce();
        EXPECT_GE(wait, expected * 0.5 - 0.05);
        EXPECT_LE(wait, expected);
        // Just short of the wait, still nothing new goes out.
        const std::size_t before = failures();
        for (double t = 0; t < wait - 0.5; t += 1.0 / 3) frame(1.0 / 3);
        EXPECT_EQ(failures(), before);
        EXPECT_FALSE(VelmoGameCenter::Uploading());
        while (VelmoGameCenter::RetryWait() > 0) frame(1.0 / 3);
        expected = std::min(expected * 2, 300.0);
    }
    EXPECT_EQ(expected, 300.0);

    // Back from the background: the next try goes at once and waits 1 s at most after failing.
    failOnce();
    engine->sendApplicationPause(true);
    engine->sendApplicationPause(false);
    EXPECT_EQ(VelmoGameCenter::RetryWait(), 0.0);
    EXPECT_LE(failOnce(), 1.0);

    // A delivered upload resets it too.
    backend =
        std::make_unique<devbackend::DevBackend>(devbackend::Options{port, dataDir, devbackend::CertKind::Trusted});
    std::string error;
    ASSERT_TRUE(backend->start(error)) << error;
    for (int i = 0; i < 5; ++i) {
        while (VelmoGameCenter::RetryWait() > 0) frame(1.0 / 3);
        if (deliverAll()) break;
    }
    ASSERT_EQ(VelmoGameCenter::PendingCount(), 0u);
    backend->stop();
    VelmoGameCenter::SetTodayValid();
    EXPECT_LE(failOnce(), 1.0);
}

TEST_F(ReporterBackend, FeedbackRedPointAndAFailingCallbackAreHandled) {
    VelmoGameCenter::Init(config);
    VelmoGameCenter::SetAccount("player-3", "player-3");
    std::optional<bool> red;
    VelmoGameCenter::CheckFeedbackRedPoint("ignored", [&](bool value) { red = value; });
    ASSERT_TRUE(pumpUntil([&] { return red.has_value(); }));
    EXPECT_FALSE(*red);
    std::string params;
    for (const auto& r : backend->requests())
        if (r.api == "Feedback.RedPoint") params = r.params;
    EXPECT_EQ(params, "{\"appId\":\"" + config->appId + "\",\"udid\":\"" + config->udid + "\",\"uid\":\"player-3\"}");

    bool called = false;
    VelmoGameCenter::RequestAPI("Unknown.Api", VelmoPlugin::MakeToken<JObject>(),
                                [&](const std::string* transport, const std::string* error, const auto&) {
                                    called = true;
                                    EXPECT_EQ(transport, nullptr);
                                    ASSERT_NE(error, nullptr);
                                    EXPECT_EQ(*error, "Unknown API");
                                    throw std::runtime_error("callback broke");
                                });
    ASSERT_TRUE(pumpUntil([&] { return called; }));
    EXPECT_EQ(log.count(LogLevel::Exception), 1u);
}

TEST_F(ReporterBackend, ListingPrintsEveryStoredEntryOnItsOwnLine) {
    VelmoGameCenter::Init(config);
    ASSERT_TRUE(deliverAll());
    VelmoGameCenter::SetTodayValid();
    ASSERT_TRUE(deliverAll());
    std::string expected;
    for (const std::string& text : entryTexts(*backend)) expected += text + "\n";
    backend->stop();
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(devbackend::DevBackend::listEntries(dataDir, out, error)) << error;
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 2);
    EXPECT_FALSE(devbackend::DevBackend::listEntries(dataDir / "missing", out, error));
}

}  // namespace
