/*
 * Queues session and account entries, keeps them in the platform store and uploads them in
 * batches, one at a time, to a backend that answers with a heartbeat interval and a configuration.
 * Everything shares the one State behind state(). Init reads the stored values, decides whether
 * the last session goes on, and creates the node whose update() drives uploads, heartbeats and
 * alive stamps. An entry passes from AddLog into logs, through SendLogs into sending, and
 * handleReportAnswer then drops it or puts it back. Init comes before any AddLog, because adding
 * an entry rewrites the stored list, which Init has to read first.
 */
#include "plugin/VelmoGameCenter/VelmoGameCenter.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/net/Network.h"
#include "platform/net/WWWForm.h"
#include "platform/net/WebRequest.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "plugin/Data/Json/JArray.h"
#include "plugin/Data/Json/JsonException.h"

namespace VelmoPlugin::VelmoGameCenter {
namespace {

using platform::Log;
using platform::Store;

// Seconds before jitter. The wait doubles with each transport failure in a row: 1, 2, 4 and so on
// to 256, then stays at 300.
constexpr double kFirstRetryWait = 1.0;
constexpr double kLongestRetryWait = 300.0;
// Seconds between alive stamps. When a process dies without a pause or quit call, its session's
// end is known only to about this precision.
constexpr float kAliveStampInterval = 10.0f;
// How long a reachability answer is trusted: asking the system every frame costs more than the
// rest of the frame's work.
constexpr float kReachabilityAge = 1.0f;

// One pending entry with the compact text it is stored as.
struct Pending {
    // The upload sends the object while the store gets the text, which was taken when the entry
    // was added. Changing the object afterwards would make the two differ.
    JObjectPtr entry;
    std::string text;
};

struct Subscriber {
    VelmoGameCenter::SubscriptionId id;
    VelmoGameCenter::ConfigHandler handler;
};

// ResetProcessState assigns a fresh State, so each new field needs a default that means "the
// process has just started".
struct State {
    std::vector<Subscriber> onConfigInited;
    VelmoGameCenter::SubscriptionId nextSubscription = 1;
    // Not null: ReadValues replaces a failed parse with an empty object, and an answer replaces it
    // only with another object.
    JObjectPtr config = MakeToken<JObject>();
    std::shared_ptr<VelmoGameConfig> appConfig;
    // The stored values are read once per process. (Keyed on AppConfig alone, an Init with no
    // configuration would read the stored log again and hold every entry twice.)
    bool valuesRead = false;
    // Empty until SetAccount is called; it is not stored, so a restart begins without it.
    std::string curUid;
    std::string sessionID;  // empty: absent
    // Unix time in seconds, as nowTime() gives it.
    std::int64_t sessionStart = 0;
    // Seconds between heartbeats; 0 or less sends none. The value is stored, so heartbeats resume
    // after a restart without waiting for an answer.
    int hbInterval = 0;
    bool uploading = false;        // sendingList present
    // Older than everything in logs. Storing and putting back both rely on sending coming first.
    std::vector<Pending> sending;  // sendingList
    std::vector<Pending> logs;     // logList

    // Retry spacing after transport failures, on the monotonic clock.
    double retryUntil = 0;  // no upload goes before this; 0: none waiting
    double nextBackoff = kFirstRetryWait;

    BackendSettings settings;
    std::string baseUrl;  // effective, empty when unusable
    bool settingsRead = false;
    bool warnedNoBackend = false;

    // Bumped by ResetProcessState so that answers of an earlier "process" are ignored.
    std::uint64_t generation = 1;
    // Not owned: onAttach sets it and onDetach clears it.
    VelmoGameCenter* instance = nullptr;
    std::string storedText;  // scratch for the stored list
};

// Built on first use, so a call from another file's static initializer also finds a constructed
// State.
State& state() {
    static State s;
    return s;
}

// An empty function means the system clock is used; ResetProcessState does not touch it.
std::function<std::int64_t()>& clockOverride() {
    static std::function<std::int64_t()> clock;
    return clock;
}

std::function<double()>& monotonicOverride() {
    static std::function<double()> clock;
    return clock;
}

// Network timing (retry waits, heartbeats, how long a reachability answer is trusted) runs on
// this clock in every mode: a headless run's frames may race far ahead of real time.
double monotonicNow() {
    if (const auto& clock = monotonicOverride()) return clock();
    using namespace std::chrono;
    // The steady clock does not follow changes to the device's date, so setting the date neither
    // shortens nor prolongs a retry wait.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::mt19937_64& jitterRandom() {
    static std::mt19937_64 rng{std::random_device{}()};
    return rng;
}

// A whole decimal number and nothing else ("12", "-3"); nullopt otherwise.
std::optional<std::int64_t> parseInt64(std::string_view text) {
    std::int64_t value = 0;
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts neither leading blanks nor a plus sign and reports overflow in ec. "12a"
    // parses as 12 but stops before the end, so the second test refuses it.
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

// A variable that is set but empty counts as not set.
std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// Works out the address in force: the environment wins over the settings, and trailing slashes go
// because callers append paths that begin with one. A missing or refused address leaves baseUrl
// empty, which stops uploads in update() and makes RequestAPI report a transport error.
void applySettings(State& s) {
    BackendSettings effective = s.settings;
    effective.baseUrl = envOr("RUNAWAY_BACKEND_URL", s.settings.baseUrl);
    effective.caFile = envOr("RUNAWAY_CA_FILE", s.settings.caFile);
    while (!effective.baseUrl.empty() && effective.baseUrl.back() == '/') effective.baseUrl.pop_back();
    // Cleared first, so that a refused address does not leave the previous one in force.
    s.baseUrl.clear();
    if (effective.baseUrl.empty()) {
        // Said once: a build without a backend keeps its entries and sends nothing.
        if (!s.warnedNoBackend) Log::warning("[VelmoGameCenter] No backend URL is set; log entries are kept");
        s.warnedNoBackend = true;
    } else if (!VelmoGameCenter::IsAcceptableBaseUrl(effective.baseUrl)) {
        Log::error("[VelmoGameCenter] Backend URL refused: only https, or http on a loopback address");
    } else {
        s.baseUrl = effective.baseUrl;
    }
    // Written back because RequestAPI reads the CA file from settings. The base URL there stays as
    // it was given, so Backend() and BASE_URL() can differ.
    s.settings.caFile = effective.caFile;
    s.settingsRead = true;
}

// Applies the settings on first use, so the environment variables count even when SetBackend was
// never called.
State& configured() {
    State& s = state();
    if (!s.settingsRead) applySettings(s);
    return s;
}

// Gives an empty string while no configuration object is set.
std::string appValue(std::string (VelmoGameConfig::*get)() const) {
    const State& s = state();
    return s.appConfig ? ((*s.appConfig).*get)() : std::string();
}

// Joins the ready-made texts into one JSON array without serializing any entry again: with a in
// sending and b, c in logs it stores [a,b,c]. It does not call Store::save(); that is left to the
// callers.
void persistPending(State& s) {
    std::string& text = s.storedText;
    text.clear();
    text.push_back('[');
    bool first = true;
    auto append = [&](const std::vector<Pending>& list) {
        for (const Pending& p : list) {
            if (!first) text.push_back(',');
            first = false;
            text += p.text;
        }
    };
    // A batch on its way is still stored, so a process that ends before the answer finds it again
    // at the next start. The backend may therefore receive an entry twice.
    if (s.uploading) append(s.sending);
    append(s.logs);
    text.push_back(']');
    Store::setString(VelmoGameCenter::PREF_SE_LOG, text);
}

void notifyConfig() {
    State& s = state();
    if (s.onConfigInited.empty()) return;
    // A handler may subscribe or unsubscribe while being called.
    const std::vector<Subscriber> handlers = s.onConfigInited;
    // Holds the object for the whole round, so all handlers get the same configuration even if one
    // of them causes it to be replaced.
    const JObjectPtr config = s.config;
    for (const Subscriber& sub : handlers) {
        // Guarded one by one, so a handler that throws does not keep the later ones from being
        // called.
        try {
            sub.handler(config);
        } catch (const std::exception& e) {
            Log::exception(std::string("[VelmoGameCenter] OnConfigInited: ") + e.what());
        } catch (...) {
            Log::exception("[VelmoGameCenter] OnConfigInited: unknown exception");
        }
    }
}

// Four random words of 32 bits, each written as eight hex digits, make 32 characters. None is a
// comma, which the stored form "id,start" depends on.
std::string newSessionId() {
    static std::random_device device;
    static const char* digits = "0123456789abcdef";
    std::string id;
    id.reserve(32);
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = device();
        for (int i = 0; i < 8; ++i) {
            id.push_back(digits[bits & 0xf]);
            bits >>= 4;
        }
    }
    return id;
}

// The type "open" matters beyond the entry itself: SendLogs adds the app and device fields to a
// batch that holds one.
void addOpenEntry(const std::string& sid, std::int64_t start) {
    auto entry = MakeToken<JObject>();
    entry->Add("type", std::string("open"));
    entry->Add("sid", sid);
    entry->Add("time", start);
    VelmoGameCenter::AddLog(entry);
}

void addCloseEntry(const std::string& sid, std::int64_t time) {
    auto entry = MakeToken<JObject>();
    entry->Add("type", std::string("close"));
    entry->Add("sid", sid);
    entry->Add("time", time);
    VelmoGameCenter::AddLog(entry);
}

// Replaces the current session without closing it; a caller that can date the old session's end
// adds the close entry first, while sessionID still names it.
void NewSession() {
    State& s = state();
    s.sessionID = newSessionId();
    s.sessionStart = VelmoGameCenter::nowTime();
    Store::setString(VelmoGameCenter::PREF_SE_NOW, s.sessionID + "," + std::to_string(s.sessionStart));
    addOpenEntry(s.sessionID, s.sessionStart);
}

void ReadValues() {
    State& s = state();
    s.hbInterval = Store::getInt(VelmoGameCenter::PREF_HB_INTERVAL, 0);
    s.config = JObject::OptParse(Store::getString(VelmoGameCenter::PREF_CONFIG));
    if (!s.config) s.config = MakeToken<JObject>();

    // The form is "id,start": "abc,1700" gives the session abc started at 1700, while "abc",
    // ",1700" and "abc,17x" leave sessionID empty, which makes Init open a new session.
    const std::string now = Store::getString(VelmoGameCenter::PREF_SE_NOW);
    if (!now.empty()) {
        // Only a session we can name and date is continued or closed; anything else is
        // forgotten and Init opens a new one.
        const std::size_t comma = now.find(',');
        std::optional<std::int64_t> start;
        if (comma != std::string::npos && comma > 0) start = parseInt64(std::string_view(now).substr(comma + 1));
        if (start) {
            s.sessionID = now.substr(0, comma);
            s.sessionStart = *start;
        } else {
            Log::warning("[VelmoGameCenter] Stored session is unreadable; a new one opens");
        }
    }

    const JArrayPtr stored = JArray::OptParse(Store::getString(VelmoGameCenter::PREF_SE_LOG));
    int dropped = 0;
    if (stored) {
        for (int i = 0; i < stored->Count(); ++i) {
            const JTokenPtr& item = stored->TokenAt(i);
            if (!item || !item->IsObject()) {
                ++dropped;
                continue;
            }
            JObjectPtr entry = item->AsObject();
            // Serialized anew from the parsed object, so the text has the same form as one made by
            // AddLog.
            s.logs.push_back({entry, entry->ToString()});
        }
    }
    if (dropped > 0)
        Log::warning("[VelmoGameCenter] Dropped " + std::to_string(dropped) +
                     " stored log entries that are not objects");
}

// A transport error puts the batch back and schedules a retry. Anything else means the backend
// answered, so the batch is finished, and an object payload may also bring a new interval and
// configuration.
void handleReportAnswer(std::uint64_t generation, const std::string* transportError, const std::string* error,
                        const JTokenPtr& payload) {
    State& s = state();
    // Ignores an answer to a request sent before ResetProcessState, whose batch no longer exists
    // in this State.
    if (generation != s.generation || !s.uploading) return;
    if (transportError) {
        Log::error("[VelmoGameCenter] Report failed: " + *transportError);
        // The batch goes back in front of what was added since, order kept.
        std::vector<Pending> back = std::move(s.sending);
        back.reserve(back.size() + s.logs.size());
        for (Pending& p : s.logs) back.push_back(std::move(p));
        s.logs = std::move(back);
        s.sending.clear();
        s.uploading = false;
        // The next try waits; jitter keeps many devices from coming back at once.
        std::uniform_real_distribution<double> jitter(0.5, 1.0);
        // The first failure waits between 0.5 and 1 second, the third in a row between 2 and 4.
        s.retryUntil = monotonicNow() + s.nextBackoff * jitter(jitterRandom());
        s.nextBackoff = std::min(s.nextBackoff * 2, kLongestRetryWait);
        return;
    }
    // Only logged: the code goes on, so a batch that the backend answered with an error, or with
    // an unreadable body, is dropped and not sent again.
    if (error) Log::error("[VelmoGameCenter] Report error: " + *error);
    s.sending.clear();
    s.uploading = false;
    s.retryUntil = 0;
    s.nextBackoff = kFirstRetryWait;
    // Has to follow the two resets above, since persistPending would otherwise write the finished
    // batch back into the store.
    persistPending(s);
    if (payload && payload->IsObject()) {
        const JObjectPtr answer = payload->AsObject();
        s.hbInterval = answer->GetItem("hbTime")->OptInt(0);
        Store::setInt(VelmoGameCenter::PREF_HB_INTERVAL, s.hbInterval);
        const JTokenPtr config = answer->GetItem("config");
        // An answer without a configuration object keeps the earlier one, and the handlers are
        // called all the same.
        if (config && config->IsObject()) {
            s.config = config->AsObject();
            Store::setString(VelmoGameCenter::PREF_CONFIG, s.config->ToString());
        }
        Store::save();
        notifyConfig();
        return;
    }
    Store::save();
}

// Moves everything pending into one batch and sends it. Entries added from now on collect in logs
// and wait for the next batch.
void SendLogs() {
    State& s = state();
    if (s.uploading || s.logs.empty()) return;
    auto logs = MakeToken<JArray>();
    bool hasOpen = false;
    for (const Pending& p : s.logs) {
        logs->Add(p.entry);
        if (p.entry->GetItem("type")->OptString() == "open") hasOpen = true;
    }
    s.sending = std::move(s.logs);
    // A moved-from vector has no guaranteed content; clearing it makes sure that no entry stands
    // in both lists.
    s.logs.clear();
    // Set before the request, because RequestAPI can call back before it returns, and
    // handleReportAnswer ignores an answer while this is false.
    s.uploading = true;

    auto params = MakeToken<JObject>();
    params->Add("logs", logs);
    params->Add("time", VelmoGameCenter::nowTime());
    if (hasOpen) {
        params->Add("appId", appValue(&VelmoGameConfig::AppID));
        params->Add("pkgType", appValue(&VelmoGameConfig::PkgType));
        params->Add("pkgVersion", appValue(&VelmoGameConfig::PkgVersion));
        params->Add("udid", appValue(&VelmoGameConfig::UDID));
        JObjectPtr info = s.appConfig ? s.appConfig->DeviceInfo() : nullptr;
        // Missing device information is sent as an empty object, so the field is present in each
        // batch with an open entry.
        params->Add("info", info ? JTokenPtr(info) : JTokenPtr(MakeToken<JObject>()));
    }
    // What goes out is on disk first: a crash before the answer sends it again next time.
    Store::save();
    // Copied into the callback, to be compared with the generation in force when the answer
    // arrives.
    const std::uint64_t generation = s.generation;
    VelmoGameCenter::RequestAPI(
        "Client.Report", params,
        [generation](const std::string* transportError, const std::string* error, const JTokenPtr& payload) {
            handleReportAnswer(generation, transportError, error, payload);
        });
}

// Guards only against an empty callback; an exception from it passes on to the caller, which has
// to catch it.
void callGuarded(const VelmoGameCenter::ApiCallback& cb, const std::string* transportError, const std::string* error,
                 const JTokenPtr& payload) {
    if (!cb) return;
    cb(transportError, error, payload);
}

// Turns a finished request into one callback: a transport error, an error from the backend, or the
// payload. Exceptions thrown by the callback are caught and logged here, so they do not reach the
// request's own code.
void handleApiAnswer(platform::WebRequest& request, const VelmoGameCenter::ApiCallback& cb) {
    try {
        if (!request.succeeded()) {
            // The callback gets a pointer to this local string, valid only during the call; a
            // callback that needs the text later has to copy it.
            const std::string transport = request.error();
            callGuarded(cb, &transport, nullptr, nullptr);
            return;
        }
        JObjectPtr body;
        // Caught separately, so that a body that is not valid JSON reaches the callback as a
        // format error instead of ending in the outer handlers without a call.
        try {
            body = JObject::Parse(request.text());
        } catch (const JsonException&) {
            body = nullptr;
        }
        if (!body) {
            static const std::string formatError = "Response format error!";
            callGuarded(cb, nullptr, &formatError, nullptr);
            return;
        }
        const JTokenPtr e = body->GetItem("E");
        // Only a string in "E" counts as an error; with any other value the payload is passed on.
        if (e && e->IsString()) {
            const std::string text(e->AsString());
            callGuarded(cb, nullptr, &text, nullptr);
            return;
        }
        callGuarded(cb, nullptr, nullptr, body->GetItem("P"));
    } catch (const std::exception& e) {
        Log::exception(std::string("[VelmoGameCenter] ") + e.what());
    } catch (...) {
        Log::exception("[VelmoGameCenter] unknown exception");
    }
}

}  // namespace

// --- settings ---

void VelmoGameCenter::SetBackend(BackendSettings settings) {
    State& s = state();
    s.settings = std::move(settings);
    applySettings(s);
}

const BackendSettings& VelmoGameCenter::Backend() { return configured().settings; }

const std::string& VelmoGameCenter::BASE_URL() { return configured().baseUrl; }

// Accepts https with any host, and http only for the three loopback names. Works on a lower-case
// copy, so the case of scheme and host does not matter.
bool VelmoGameCenter::IsAcceptableBaseUrl(std::string_view url) {
    auto lower = [](std::string_view text) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    };
    const std::string u = lower(url);
    // Paths are appended to the accepted text; after a "?" or "#" they would land in the query or
    // fragment.
    if (u.find_first_of(" \t\r\n?#") != std::string::npos) return false;
    auto hostOf = [&](std::size_t schemeLength) {
        const std::string_view rest = std::string_view(u).substr(schemeLength);
        // Without a slash, end is npos and substr keeps the whole rest.
        const std::size_t end = rest.find('/');
        return rest.substr(0, end);  // host[:port]
    };
    if (u.starts_with("https://")) {
        const std::string_view host = hostOf(8);
        // Text before an "@" is user information and the real host follows it, so such an address
        // is refused, as is one with only a port.
        return !host.empty() && host.front() != ':' && host.find('@') == std::string_view::npos;
    }
    if (u.starts_with("http://")) {
        const std::string_view hostPort = hostOf(7);
        for (std::string_view loopback : {"127.0.0.1", "localhost", "[::1]"}) {
            if (hostPort == loopback) return true;
            // The name has to end the text or be followed by a colon and a number:
            // "localhost:8080" passes, while "localhost:", "localhost.example" and
            // "localhost:80@other" do not.
            if (hostPort.starts_with(loopback) && hostPort.size() > loopback.size() + 1 &&
                hostPort[loopback.size()] == ':' && parseInt64(hostPort.substr(loopback.size() + 1)).has_value())
                return true;
        }
    }
    return false;
}

// --- notification and state ---

VelmoGameCenter::SubscriptionId VelmoGameCenter::AddOnConfigInited(ConfigHandler handler) {
    State& s = state();
    const SubscriptionId id = s.nextSubscription++;
    s.onConfigInited.push_back({id, std::move(handler)});
    return id;
}

// An id that is unknown or already removed changes nothing.
void VelmoGameCenter::RemoveOnConfigInited(SubscriptionId id) {
    auto& list = state().onConfigInited;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Subscriber& sub) { return sub.id == id; }),
               list.end());
}

JObjectPtr VelmoGameCenter::Config() { return state().config; }
std::shared_ptr<VelmoGameConfig> VelmoGameCenter::AppConfig() { return state().appConfig; }
const std::string& VelmoGameCenter::CurUid() { return state().curUid; }
const std::string& VelmoGameCenter::SessionID() { return state().sessionID; }
std::int64_t VelmoGameCenter::SessionStart() { return state().sessionStart; }
int VelmoGameCenter::HbInterval() { return state().hbInterval; }
// Includes the batch on its way, so the count falls when the answer arrives, not when the batch is
// sent.
std::size_t VelmoGameCenter::PendingCount() {
    const State& s = state();
    return s.sending.size() + s.logs.size();
}
bool VelmoGameCenter::Uploading() { return state().uploading; }
double VelmoGameCenter::RetryWait() {
    const State& s = state();
    // Held at 0 because retryUntil may already be past: it is cleared only by the next update() or
    // Init.
    return s.retryUntil > 0 ? std::max(0.0, s.retryUntil - monotonicNow()) : 0.0;
}
VelmoGameCenter* VelmoGameCenter::Instance() { return state().instance; }

// Acts like a process restart without touching the store. The generation goes up so that late
// answers are ignored, and the instance is kept because its node still exists and Init would
// otherwise create a second one.
void VelmoGameCenter::ResetProcessState() {
    State& s = state();
    const std::uint64_t generation = s.generation + 1;
    VelmoGameCenter* instance = s.instance;
    s = State{};
    s.generation = generation;
    s.instance = instance;
}

void VelmoGameCenter::SetClock(std::function<std::int64_t()> clock) { clockOverride() = std::move(clock); }

void VelmoGameCenter::SetMonotonicClock(std::function<double()> clock) { monotonicOverride() = std::move(clock); }

// --- operations ---

void VelmoGameCenter::Init(std::shared_ptr<VelmoGameConfig> config) {
    State& s = configured();
    // Has to run before NewSession, whose open entry makes persistPending overwrite the stored
    // list.
    if (!s.valuesRead) ReadValues();
    s.valuesRead = true;
    s.appConfig = std::move(config);

    if (!s.sessionID.empty()) {
        // A missing or unreadable stamp counts as 0, which lies before any ordinary session start
        // and so leads to a new session.
        const std::int64_t alive = parseInt64(Store::getString(PREF_SE_ALIVE)).value_or(0);
        const std::int64_t now = nowTime();
        // The stamp has to lie between the session's start and now. With start 1000 and now 1600,
        // a stamp of 1500 leaves a gap of 100 to compare with SESSION_INTERVAL. A stamp of 900
        // belongs to an earlier session and 1700 means the clock was set back, so neither can date
        // an end and no close entry is written.
        if (alive >= s.sessionStart && alive <= now) {
            if (now - alive > SESSION_INTERVAL) {
                // Dated with the last stamp, not with now, so the time away is not counted as
                // play.
                addCloseEntry(s.sessionID, alive);
                NewSession();
            }
        } else {
            NewSession();
        }
    } else {
        NewSession();
    }

    // Coming back (or starting) is a fresh chance for the backend.
    s.retryUntil = 0;
    s.nextBackoff = kFirstRetryWait;

    // onAttach records the component, so the Init calls made on each return from the background
    // add no second node.
    if (!s.instance) {
        if (platform::Engine* engine = platform::Engine::current()) {
            platform::Node* node = engine->createNode(std::string(NODE_NAME));
            node->dontDestroyOnLoad();
            node->addComponent<VelmoGameCenter>();
        } else {
            Log::error("[VelmoGameCenter] No engine runs; nothing will be uploaded");
        }
    }
    // Handlers get the configuration known so far, at start the stored one, without waiting for
    // the backend.
    notifyConfig();
}

// The entry carries the current session id, so Init has to have opened a session first.
void VelmoGameCenter::SetAccount(std::string_view uid, std::string_view name) {
    State& s = state();
    s.curUid = std::string(uid);
    auto entry = MakeToken<JObject>();
    entry->Add("type", std::string("login"));
    entry->Add("time", nowTime());
    entry->Add("sid", s.sessionID);
    entry->Add("uid", s.curUid);
    entry->Add("name", std::string(name));
    AddLog(entry);
}

void VelmoGameCenter::SetTodayValid() {
    State& s = state();
    auto entry = MakeToken<JObject>();
    entry->Add("type", std::string("valid"));
    entry->Add("time", nowTime());
    entry->Add("sid", s.sessionID);
    entry->Add("uid", s.curUid);
    AddLog(entry);
}

void VelmoGameCenter::AddLog(JObjectPtr log) {
    if (!log) return;
    State& s = state();
    // Serialized before the pointer is moved into the list on the next line.
    std::string text = log->ToString();
    s.logs.push_back({std::move(log), std::move(text)});
    persistPending(s);
}

// The callback may run before this function returns, which happens when there is no usable
// address; callers need their state in order before calling.
void VelmoGameCenter::RequestAPI(std::string_view a, const JObjectPtr& p, ApiCallback cb) {
    State& s = configured();
    if (s.baseUrl.empty()) {
        static const std::string noBackend = "No usable backend URL";
        try {
            callGuarded(cb, &noBackend, nullptr, nullptr);
        } catch (const std::exception& e) {
            Log::exception(std::string("[VelmoGameCenter] ") + e.what());
        }
        return;
    }
    platform::WWWForm form;
    form.addField("A", a);
    // A null parameter object is sent as an empty one.
    form.addField("P", p ? p->ToString() : std::string("{}"));
    auto request = platform::WebRequest::post(s.baseUrl + "/api", form);
    request->setTimeouts(s.settings.connectTimeoutMs, s.settings.totalTimeoutMs);
    request->setMaxResponseBytes(s.settings.maxAnswerBytes);
    request->setCaFile(s.settings.caFile);
    request->setCompletion([cb = std::move(cb)](platform::WebRequest& r) { handleApiAnswer(r, cb); });
    request->send();
}

void VelmoGameCenter::CheckFeedbackRedPoint(std::string_view, std::function<void(bool)> cb) {
    auto params = MakeToken<JObject>();
    params->Add("appId", appValue(&VelmoGameConfig::AppID));
    params->Add("udid", appValue(&VelmoGameConfig::UDID));
    params->Add("uid", state().curUid);
    RequestAPI("Feedback.RedPoint", params,
               [cb = std::move(cb)](const std::string*, const std::string*, const JTokenPtr& payload) {
                   if (!cb) return;
                   // Both kinds of failure arrive with a null payload and so count as no red
                   // point.
                   cb(payload ? payload->OptBool(false) : false);
               });
}

// --- URLs ---

std::string VelmoGameCenter::CheckUpdateURL() { return BASE_URL() + "/api/update/check"; }

// BASE_URL() is empty when no usable backend is set, and the result is then only the path and
// query.
std::string VelmoGameCenter::FeedBackURL() {
    return BASE_URL() + "/feedback?appId=" + appValue(&VelmoGameConfig::AppID) +
           "&udid=" + appValue(&VelmoGameConfig::UDID) + "&uid=" + state().curUid;
}

std::string VelmoGameCenter::GetShareUrl() {
    return BASE_URL() + "/share?appId=" + appValue(&VelmoGameConfig::AppID) +
           "&udid=" + appValue(&VelmoGameConfig::UDID) + "&pkgType=" + appValue(&VelmoGameConfig::PkgType) +
           "&pkgVersion=" + appValue(&VelmoGameConfig::PkgVersion);
}

std::string VelmoGameCenter::GetBindUrl(std::string_view sarvoAppId, std::string_view sarvoToken,
                                        std::string_view gameToken) {
    std::string url = BASE_URL() + "/bind?appId=" + appValue(&VelmoGameConfig::AppID) + "&uid=" + state().curUid;
    url += "&token=";
    url += gameToken;
    url += "&sarvoAppId=";
    url += sarvoAppId;
    url += "&sarvoToken=";
    url += sarvoToken;
    return url;
}

// --- time ---

std::int64_t VelmoGameCenter::ToUnixTimeMilliseconds() {
    // A replacement clock has to give Unix milliseconds, since nowTime() divides by 1000.
    if (const auto& clock = clockOverride()) return clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Whole seconds, cut off rather than rounded: 1999 milliseconds give 1.
std::int64_t VelmoGameCenter::nowTime() { return ToUnixTimeMilliseconds() / 1000; }

// --- the node's script ---

void VelmoGameCenter::onAttach() {
    State& s = state();
    // The first component attached stays the recorded one; a further one neither replaces it nor
    // clears it when detached.
    if (!s.instance) s.instance = this;
}

void VelmoGameCenter::onDetach() {
    State& s = state();
    if (s.instance == this) s.instance = nullptr;
}

// Works in a fixed order: end an expired retry wait, upload, heartbeat, then the alive stamp.
// Network steps use the monotonic clock, the stamp uses the engine's frame time.
void VelmoGameCenter::update() {
    // In the background nothing is stamped, sent or beaten: the session's end is the time the
    // game went away, and the return decides whether it goes on.
    if (paused_) return;
    State& s = state();
    const double now = monotonicNow();
    // A negative lastTick_ marks the first tick or a return from the background and gives 0; the
    // max keeps a clock that steps back from producing negative time.
    const float dt = lastTick_ < 0 ? 0.0f : static_cast<float>(std::max(0.0, now - lastTick_));
    lastTick_ = now;
    if (s.retryUntil > 0 && now >= s.retryUntil) s.retryUntil = 0;

    // Only ask for the network when there is something to do with it.
    const bool wantsUpload = !s.uploading && !s.logs.empty() && s.retryUntil <= 0 && !s.baseUrl.empty();
    const bool wantsHeartbeat = s.hbInterval > 0;
    reachabilityAge_ += dt;  // ages while unused too, so an old answer is never trusted
    if (wantsUpload || wantsHeartbeat) {
        // The first tick and the first one after a return ask at once, because the flag is then
        // false.
        if (!reachabilityKnown_ || reachabilityAge_ >= kReachabilityAge) {
            reachable_ = platform::Network::reachable();
            reachabilityKnown_ = true;
            reachabilityAge_ = 0;
        }
        if (reachable_) {
            if (wantsUpload) SendLogs();
            if (s.hbInterval > 0) {
                // Counts only while the network is reachable, so time offline brings no heartbeat
                // closer. With an interval of 60, the beat goes out on the tick that brings the
                // sum to 60 or more, and the excess is dropped.
                lastHeartbeat += dt;
                if (lastHeartbeat >= static_cast<float>(s.hbInterval)) {
                    lastHeartbeat = 0;
                    auto params = MakeToken<JObject>();
                    params->Add("sessionId", s.sessionID);
                    // No callback: a lost heartbeat is not repeated, and the next one goes out
                    // after a full interval.
                    RequestAPI("Client.Alive", params, nullptr);
                }
            }
        }
    }

    lastSetAlive += platform::Time::unscaledDeltaTime();
    if (lastSetAlive > kAliveStampInterval) {
        lastSetAlive = 0;
        Store::setString(PREF_SE_ALIVE, std::to_string(nowTime()));
    }
}

void VelmoGameCenter::onApplicationPause(bool paused) {
    paused_ = paused;
    if (paused) {
        // The system may end a game in the background without further notice, so the stamp is
        // written and saved now. Init measures the time away from it on return or at the next
        // start.
        Store::setString(PREF_SE_ALIVE, std::to_string(nowTime()));
        Store::save();
        return;
    }
    // The network may have changed while away, so the next tick that needs it asks again.
    reachabilityKnown_ = false;
    lastTick_ = -1;  // the time away is no heartbeat's
    // Runs the same session decision as a start: a short absence continues the session, one longer
    // than SESSION_INTERVAL closes it and opens another.
    Init(state().appConfig);
}

// The last stamp lets the next start continue this session or date its close entry.
void VelmoGameCenter::onApplicationQuit() {
    Store::setString(PREF_SE_ALIVE, std::to_string(nowTime()));
    Store::save();
}

void VelmoGameCenter::onDestroy() { Store::setString(PREF_SE_ALIVE, std::to_string(nowTime())); }

}  // namespace VelmoPlugin::VelmoGameCenter
