#pragma once
// The backend reporter. It keeps play sessions, writes small log entries (session open and
// close, account login, daily-valid mark) into a pending list kept in the stored settings,
// uploads that list to the backend whenever the network is reachable, sends a heartbeat at the
// interval the backend asks for, and caches the backend's server configuration, handing it to
// its subscribers. It also builds the backend's update, feedback, share and bind URLs.
//
// Most state is process-wide (static). The first Init makes a node "VelmoGameCenter" that
// survives scene loads; its script does the per-frame upload and heartbeat and stamps
// "VELMO_ALIVE" every 10 s of running, on pause, on quit and when it is destroyed. In the
// background (frames may go on there) it stamps, sends and beats nothing. Coming back from the
// background runs Init again: a stay of at most 30 s continues the session, a longer one closes
// it with the time it went away and opens a new one.
//
// Everything runs on the main thread, request completions included. At most one "Client.Report"
// is outstanding; its batch stays in the stored list until the backend has answered, and the
// store is saved before the batch goes out, so a crash between send and answer re-sends it on
// the next start (the backend may see those entries twice). After a transport failure the next
// upload waits 1 s, doubling up to 5 min, with jitter; a delivered upload or coming back to
// the foreground resets the wait. Retry waits, heartbeats and the reachability answer's age run
// on a monotonic clock of real time, never on the frames' time (SetMonotonicClock for tests).
//
// The backend is a setting, never a built-in address (SetBackend; RUNAWAY_BACKEND_URL and
// RUNAWAY_CA_FILE override it for development). Only https:// base URLs are used, and plain
// http:// only for a loopback development address; without a usable URL the entries are kept
// and nothing is sent.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Script.h"
#include "plugin/Data/Json/JObject.h"
#include "plugin/VelmoGameCenter/VelmoGameConfig.h"

namespace VelmoPlugin::VelmoGameCenter {

struct BackendSettings {
    // "https://host[:port][/path]", without a trailing "/".
    std::string baseUrl;
    // A certificate authority trusted for the backend besides the system's ones (a development
    // backend's own CA). TLS verification itself is never turned off.
    std::string caFile;
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    // Answers longer than this count as a transport failure.
    std::size_t maxAnswerBytes = std::size_t{1} << 20;
};

class VelmoGameCenter : public platform::Script {
public:
    static constexpr std::string_view PREF_SE_LOG = "VELMO_SESSION_LOG";
    static constexpr std::string_view PREF_SE_NOW = "VELMO_SESSION_NOW";
    static constexpr std::string_view PREF_SE_ALIVE = "VELMO_ALIVE";
    static constexpr std::string_view PREF_HB_INTERVAL = "VELMO_HB_INTERVAL";
    static constexpr std::string_view PREF_CONFIG = "VELMO_CONFIG";
    static constexpr int SESSION_INTERVAL = 30;  // seconds
    static constexpr std::string_view NODE_NAME = "VelmoGameCenter";

    // --- the backend setting ---
    // Applies to requests started afterwards. RUNAWAY_BACKEND_URL replaces the base URL and
    // RUNAWAY_CA_FILE the CA file when they are set in the environment.
    static void SetBackend(BackendSettings settings);
    static const BackendSettings& Backend();
    // The base URL in use: the setting (or its override) when it is acceptable, else empty.
    static const std::string& BASE_URL();
    // Whether a base URL may be used: https://HOST..., or http:// with 127.0.0.1, localhost or
    // [::1] as the host.
    static bool IsAcceptableBaseUrl(std::string_view url);

    // --- OnConfigInited: receives the server configuration ---
    using ConfigHandler = std::function<void(const JObjectPtr&)>;
    using SubscriptionId = std::uint64_t;
    static SubscriptionId AddOnConfigInited(ConfigHandler handler);
    static void RemoveOnConfigInited(SubscriptionId id);

    // The current server configuration (never null).
    static JObjectPtr Config();
    static std::shared_ptr<VelmoGameConfig> AppConfig();
    static const std::string& CurUid();

    // --- operations ---
    static void Init(std::shared_ptr<VelmoGameConfig> config);
    static void SetAccount(std::string_view uid, std::string_view name);
    static void SetTodayValid();
    static void AddLog(JObjectPtr log);

    // Answer of one backend call: a transport error, or else the backend's error text, or else
    // the payload ("P"; a JNone token when the answer has none). Absent texts are null.
    using ApiCallback =
        std::function<void(const std::string* transportError, const std::string* error, const JTokenPtr& payload)>;
    static void RequestAPI(std::string_view a, const JObjectPtr& p, ApiCallback cb);
    static void CheckFeedbackRedPoint(std::string_view uid, std::function<void(bool)> cb);

    // --- URLs, built from the base URL and AppConfig at the moment they are asked for ---
    static std::string CheckUpdateURL();
    static std::string FeedBackURL();
    static std::string GetShareUrl();
    static std::string GetBindUrl(std::string_view sarvoAppId, std::string_view sarvoToken, std::string_view gameToken);

    // --- time ---
    static std::int64_t nowTime();  // Unix seconds
    static std::int64_t ToUnixTimeMilliseconds();

    // --- state, for diagnostics and tests ---
    static const std::string& SessionID();
    static std::int64_t SessionStart();
    static int HbInterval();
    // Entries not yet confirmed: the batch under way plus those waiting.
    static std::size_t PendingCount();
    static bool Uploading();
    // Seconds left before the next upload may go out after a failure; 0 when none.
    static double RetryWait();
    static VelmoGameCenter* Instance();

    // Forgets every process-wide setting and state as a new process would start (the store is
    // left as it is); answers of requests still under way are then ignored.
    static void ResetProcessState();
    // Replaces the clock (Unix milliseconds); an empty function restores the system clock.
    static void SetClock(std::function<std::int64_t()> clock);
    // Replaces the monotonic clock that network timing runs on (seconds); an empty function
    // restores the system's steady clock.
    static void SetMonotonicClock(std::function<double()> clock);

    // --- the node's script ---
    void update() override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;
    void onDestroy() override;

    float lastHeartbeat = 0;  // seconds since the last heartbeat, on the monotonic clock
    float lastSetAlive = 0;   // seconds of frames since the last alive stamp

protected:
    void onAttach() override;
    void onDetach() override;

private:
    bool paused_ = false;   // in the background
    double lastTick_ = -1;  // the monotonic clock at the last update; -1: none yet
    float reachabilityAge_ = 0;
    bool reachable_ = false;
    bool reachabilityKnown_ = false;
};

}  // namespace VelmoPlugin::VelmoGameCenter
