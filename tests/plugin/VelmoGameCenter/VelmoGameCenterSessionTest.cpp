// Sessions, the pending log and the stored values, with the network unreachable so that nothing
// leaves the process.
#include <gtest/gtest.h>

#include <string>

#include "common/ScopedEnv.h"
#include "platform/net/Network.h"
#include "platform/store/Store.h"
#include "plugin/Data/Json/JArray.h"
#include "plugin/VelmoGameCenter/ReporterTestUtil.h"

namespace {

using platform::Network;
using platform::NetworkReachability;
using platform::Store;
using reporter_test::ReporterFixture;
using VelmoPlugin::JArray;
using VelmoPlugin::VelmoGameCenter::VelmoGameCenter;

// The reachability override is process-wide state, so it is set once the base fixture is up and
// cleared before the base goes down. Without it an upload could start and take entries out of the
// log that these tests count.
class ReporterSession : public ReporterFixture {
protected:
    void SetUp() override {
        ReporterFixture::SetUp();
        Network::setReachabilityOverride(NetworkReachability::NotReachable);
    }
    void TearDown() override {
        Network::setReachabilityOverride(std::nullopt);
        ReporterFixture::TearDown();
    }
    // Reads the raw JSON text back from the store, so a test sees what a restart would find and
    // not only the reporter's copy in memory.
    static std::string storedLog() { return Store::getString(VelmoGameCenter::PREF_SE_LOG); }
};

TEST_F(ReporterSession, FirstStartOpensASessionAndStoresIt) {
    VelmoGameCenter::Init(config);
    const std::string sid = VelmoGameCenter::SessionID();
    ASSERT_EQ(sid.size(), 32u);
    EXPECT_EQ(sid.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The session is stored as the id, a comma and the start in whole seconds. The restart tests
    // below rely on this form.
    EXPECT_EQ(Store::getString(VelmoGameCenter::PREF_SE_NOW), sid + ",1700000000");
    EXPECT_EQ(storedLog(), "[{\"type\":\"open\",\"sid\":\"" + sid + "\",\"time\":1700000000}]");
    ASSERT_NE(engine->find("VelmoGameCenter"), nullptr);
    EXPECT_NE(engine->find("VelmoGameCenter")->getComponent<VelmoGameCenter>(), nullptr);
}

// A session outlives a restart when the gap since its last alive stamp is at most 30 seconds, the
// limit included. After a longer gap the old session gets a close entry. A stamp that makes no
// sense, later than the clock or earlier than the session start, neither keeps the session nor
// closes it.
TEST_F(ReporterSession, RestartKeepsOrClosesTheSessionByTheAliveStamp) {
    struct Case {
        const char* name;
        std::int64_t secondsAfterStamp;
        std::int64_t stampOffset;  // stamp relative to the session start
        bool keeps;
        bool closes;
    };
    const Case cases[] = {
        {"20 s later", 20, 5, true, false},
        {"30 s later", 30, 5, true, false},
        {"31 s later", 31, 5, false, true},
        {"stamp in the future (clock set back)", -100, 5, false, false},
        {"stamp before the session start", 40, -5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once for this test, so each pass undoes that one and
        // starts with a fresh fixture. The pass ends with the fixture up, which leaves the
        // framework's own TearDown its partner.
        TearDown();
        SetUp();
        VelmoGameCenter::Init(config);
        const std::string first = VelmoGameCenter::SessionID();
        const std::int64_t stamp = VelmoGameCenter::SessionStart() + c.stampOffset;
        // The stamp has to be in the store before restartProcess, because the second Init judges
        // the session by what is stored.
        Store::setString(VelmoGameCenter::PREF_SE_ALIVE, std::to_string(stamp));
        restartProcess();
        // The gap counts from the stamp, not from the session start. With a start of 1700000000
        // and an offset of 5 the stamp is 1700000005, so the 30 s case restarts at 1700000035 and
        // keeps the session, while 1700000036 closes it.
        clock.seconds = stamp + c.secondsAfterStamp;
        VelmoGameCenter::Init(config);
        auto entries = JArray::Parse(storedLog());
        if (c.keeps) {
            EXPECT_EQ(VelmoGameCenter::SessionID(), first);
            EXPECT_EQ(entries->Count(), 1);
            continue;
        }
        EXPECT_NE(VelmoGameCenter::SessionID(), first);
        // Three entries are the old open, its close and the new open. Two mean that the old
        // session was left without a close.
        ASSERT_EQ(entries->Count(), c.closes ? 3 : 2);
        if (c.closes) {
            // The close is dated with the last alive stamp, not with the restart. In the 31 s case
            // it says 1700000005 although it is written at 1700000036.
            EXPECT_EQ(entries->TokenAt(1)->ToString(),
                      "{\"type\":\"close\",\"sid\":\"" + first + "\",\"time\":" + std::to_string(stamp) + "}");
        }
        EXPECT_EQ(entries->TokenAt(entries->Count() - 1)->GetItem("type")->OptString(), "open");
        EXPECT_EQ(entries->TokenAt(entries->Count() - 1)->GetItem("sid")->OptString(), VelmoGameCenter::SessionID());
    }
}

// The stored values are read once per process, even when the game has no configuration to give.
TEST_F(ReporterSession, InitWithoutAConfigurationDoesNotReadTheStoredLogTwice) {
    VelmoGameCenter::Init(nullptr);
    VelmoGameCenter::SetTodayValid();
    frame();
    engine->sendApplicationPause(true);
    clock.seconds += 5;
    engine->sendApplicationPause(false);
    VelmoGameCenter::Init(nullptr);
    // The two entries are the open and the daily valid one. Reading the stored log again would
    // append it to the copy in memory and raise the count, and the pause of 5 seconds must not add
    // a session either.
    EXPECT_EQ(VelmoGameCenter::PendingCount(), 2u);
    EXPECT_EQ(JArray::Parse(storedLog())->Count(), 2);
    EXPECT_EQ(VelmoGameCenter::FeedBackURL(), "/feedback?appId=&udid=&uid=");
}

TEST_F(ReporterSession, LoginAndDailyValidEntriesCarryTheSessionAndUser) {
    VelmoGameCenter::Init(config);
    const std::string sid = VelmoGameCenter::SessionID();
    clock.seconds += 3;
    VelmoGameCenter::SetAccount("user-1", "Name One");
    VelmoGameCenter::SetTodayValid();
    EXPECT_EQ(VelmoGameCenter::CurUid(), "user-1");
    auto entries = JArray::Parse(storedLog());
    ASSERT_EQ(entries->Count(), 3);
    // The comparison is on exact text, so the order of the keys counts too. Login and valid
    // entries put the time before the sid, open and close entries the other way round.
    EXPECT_EQ(entries->TokenAt(1)->ToString(), "{\"type\":\"login\",\"time\":1700000003,\"sid\":\"" + sid +
                                                   "\",\"uid\":\"user-1\",\"name\":\"Name One\"}");
    EXPECT_EQ(entries->TokenAt(2)->ToString(),
              "{\"type\":\"valid\",\"time\":1700000003,\"sid\":\"" + sid + "\",\"uid\":\"user-1\"}");
}

// Values this reporter never writes are read without harm: a session that cannot be named and
// dated is not continued, entries that are not objects are dropped, the rest is kept.
TEST_F(ReporterSession, OddStoredValuesReadSafely) {
    struct Case {
        const char* sessionNow;
        const char* log;
        const char* alive;
        int keptEntries;
        bool continues;
    };
    // The clock stands at 1700000000. Row by row: a session without a start, a start that is not a
    // number, an empty id with a log that is an object instead of an array, and an alive stamp
    // that is not a number. The last row is sound: its stamp is 10 seconds old and later than the
    // start 1699999980, so the session goes on.
    const Case cases[] = {
        {"abc", "[1,\"x\",{\"type\":\"valid\",\"time\":5}]", "1699999990", 1, false},
        {"abc,12x", "not json", "1699999990", 0, false},
        {",1699999980", "{\"type\":\"open\"}", "1699999990", 0, false},
        {"abc,1699999980", "[null,{\"type\":\"login\"},[]]", "soon", 1, false},
        {"abc,1699999980", "[]", "1699999990", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sessionNow);
        TearDown();
        SetUp();
        Store::setString(VelmoGameCenter::PREF_SE_NOW, c.sessionNow);
        Store::setString(VelmoGameCenter::PREF_SE_LOG, c.log);
        Store::setString(VelmoGameCenter::PREF_SE_ALIVE, c.alive);
        // The stored configuration is valid JSON but an array, and it has to read as an empty
        // configuration.
        Store::setString(VelmoGameCenter::PREF_CONFIG, "[1,2]");
        VelmoGameCenter::Init(config);
        EXPECT_EQ(VelmoGameCenter::Config()->Count(), 0);
        EXPECT_EQ(VelmoGameCenter::SessionID() == "abc", c.continues);
        // An open entry is added unless the session continues; no close for an unreadable one.
        EXPECT_EQ(VelmoGameCenter::PendingCount(), static_cast<std::size_t>(c.keptEntries + (c.continues ? 0 : 1)));
        EXPECT_EQ(storedLog().find("\"close\""), std::string::npos);
    }
}

TEST_F(ReporterSession, UrlsUseTheBaseUrlAndTheCurrentIdentity) {
    VelmoPlugin::VelmoGameCenter::BackendSettings backend;
    backend.baseUrl = "https://backend.example.test/";
    VelmoGameCenter::SetBackend(backend);
    VelmoGameCenter::Init(config);
    VelmoGameCenter::SetAccount("u9", "n");
    // The base URL was given with a trailing slash, and the joined address must not contain a
    // double one.
    EXPECT_EQ(VelmoGameCenter::CheckUpdateURL(), "https://backend.example.test/api/update/check");
    EXPECT_EQ(
        VelmoGameCenter::FeedBackURL(),
        "https://backend.example.test/feedback?appId=0123456789ABCDEF0123456789ABCDEF&udid=device-udid-7f3a&uid=u9");
    // The version is changed after Init and still turns up in the share URL, so the value is taken
    // when the URL is built.
    config->pkgVersion = "2.0";
    EXPECT_EQ(VelmoGameCenter::GetShareUrl(),
              "https://backend.example.test/share?appId=0123456789ABCDEF0123456789ABCDEF"
              "&udid=device-udid-7f3a&pkgType=googleplay&pkgVersion=2.0");
    // The arguments do not appear in the order they are passed: the third becomes token and comes
    // first, followed by the other two.
    EXPECT_EQ(VelmoGameCenter::GetBindUrl("sa", "st", "gt"),
              "https://backend.example.test/bind?appId=0123456789ABCDEF0123456789ABCDEF&uid=u9&token=gt"
              "&sarvoAppId=sa&sarvoToken=st");
}

TEST(ReporterBaseUrl, OnlyHttpsOrLoopbackHttpIsAccepted) {
    struct Case {
        const char* url;
        bool ok;
    };
    // The scheme is compared without regard to case. Plain http needs the whole host to be a
    // loopback name, so 127.0.0.1.example.test fails. In the row with the @ sign, localhost:80 is
    // only user information and the host is evil.test. A missing host, a missing scheme and a
    // query are refused as well.
    const Case cases[] = {
        {"https://backend.example.test", true},
        {"HTTPS://Backend.example.test:8443/v1", true},
        {"http://127.0.0.1:8080", true},
        {"http://localhost", true},
        {"http://[::1]:9000", true},
        {"http://backend.example.test", false},
        {"http://127.0.0.1.example.test", false},
        {"http://localhost:80@evil.test", false},
        {"ftp://backend.example.test", false},
        {"https://", false},
        {"backend.example.test", false},
        {"https://backend.example.test/?x=1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(VelmoGameCenter::IsAcceptableBaseUrl(c.url), c.ok) << c.url;
}

}  // namespace

namespace {

TEST_F(ReporterSession, EnvironmentOverridesTheBackendSettingAndUnsafeUrlsAreRefused) {
    VelmoPlugin::VelmoGameCenter::BackendSettings backend;
    backend.baseUrl = "https://backend.example.test";
    backend.caFile = "/etc/ssl/certs/ca-certificates.crt";
    {
        // Both variables last until the end of this block and must be set before SetBackend is
        // called, since its result is checked right after.
        test_support::ScopedEnv url("RUNAWAY_BACKEND_URL", "https://127.0.0.1:8443");
        test_support::ScopedEnv ca("RUNAWAY_CA_FILE", "/tmp/backend/ca.pem");
        VelmoGameCenter::SetBackend(backend);
        EXPECT_EQ(VelmoGameCenter::BASE_URL(), "https://127.0.0.1:8443");
        EXPECT_EQ(VelmoGameCenter::Backend().caFile, "/tmp/backend/ca.pem");
    }
    // The same settings are passed again now that the variables are gone, and this time their own
    // URL is used.
    VelmoGameCenter::SetBackend(backend);
    EXPECT_EQ(VelmoGameCenter::BASE_URL(), "https://backend.example.test");

    backend.baseUrl = "http://backend.example.test";
    VelmoGameCenter::SetBackend(backend);
    // A refused URL leaves the base empty; the one accepted before does not stay in force.
    EXPECT_EQ(VelmoGameCenter::BASE_URL(), "");
    EXPECT_TRUE(log.containsExactly(
        platform::LogLevel::Error, "[VelmoGameCenter] Backend URL refused: only https, or http on a loopback address"));
    // Without a usable backend nothing is tried and the entries stay.
    Network::setReachabilityOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    VelmoGameCenter::Init(config);
    // Fifty frames of 0.1 s give the reporter 5 seconds to try. The network counts as reachable by
    // now, so only the empty base URL holds the open entry back.
    for (int i = 0; i < 50; ++i) frame(0.1);
    EXPECT_FALSE(VelmoGameCenter::Uploading());
    EXPECT_EQ(VelmoGameCenter::PendingCount(), 1u);
}

}  // namespace
