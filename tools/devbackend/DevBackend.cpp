#include "devbackend/DevBackend.h"

#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "plugin/Data/Json/JArray.h"
#include "plugin/Data/Json/JObject.h"
#include "plugin/Data/Json/JsonException.h"

namespace devbackend {
namespace fs = std::filesystem;
using VelmoPlugin::JArray;
using VelmoPlugin::JObject;
using VelmoPlugin::JObjectPtr;
using VelmoPlugin::JTokenPtr;

namespace {

// Run at each database open, so every statement must tolerate objects that already exist. The
// index serves the lookup by body that storeEntry makes for each entry.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS requests(id INTEGER PRIMARY KEY, received INTEGER, api TEXT, params TEXT,"
    " fault TEXT);"
    "CREATE TABLE IF NOT EXISTS entries(id INTEGER PRIMARY KEY, request_id INTEGER, sid TEXT, type TEXT,"
    " time INTEGER, body TEXT, repeat INTEGER);"
    "CREATE INDEX IF NOT EXISTS entries_body ON entries(body);";

// 2 << 20 is 2,097,152 bytes of padding, added on top of the normal answer.
constexpr std::size_t kHugeBytes = std::size_t{2} << 20;

std::int64_t unixNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Copies the text at once, because SQLite's pointer is only valid until the statement steps again
// or is finalized. SQL NULL becomes an empty string.
std::string columnText(sqlite3_stmt* st, int column) {
    const unsigned char* text = sqlite3_column_text(st, column);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Owns one prepared statement and finalizes it on scope exit, so it must go out of scope before
// its database is closed. A failed prepare leaves the handle null, which the bool conversion
// reports.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return st_ != nullptr; }
    sqlite3_stmt* get() const { return st_; }
    // Parameters count from 1, while result columns count from 0. SQLITE_TRANSIENT makes SQLite
    // take its own copy, so a temporary string may be passed.
    void bind(int i, const std::string& text) { sqlite3_bind_text(st_, i, text.c_str(), -1, SQLITE_TRANSIENT); }
    void bind(int i, std::int64_t value) { sqlite3_bind_int64(st_, i, value); }
    // True only when a row is ready. An INSERT finishes with SQLITE_DONE and so gives false even
    // when it succeeded.
    bool step() { return sqlite3_step(st_) == SQLITE_ROW; }

private:
    sqlite3_stmt* st_ = nullptr;
};

fs::path databaseIn(const fs::path& dir) { return dir / "devbackend.sqlite"; }

}  // namespace

// These names are both what /dev/fault accepts as a mode and what the requests table stores; a
// request without a fault stores the empty string.
const char* faultName(Fault fault) {
    switch (fault) {
        case Fault::None: return "";
        case Fault::Delay: return "delay";
        case Fault::Http500: return "http500";
        case Fault::Malformed: return "malformed";
        case Fault::ErrorAnswer: return "error";
        case Fault::Truncated: return "truncated";
        case Fault::Huge: return "huge";
    }
    return "";
}

// Fault::None is left out of the search, so an empty name is not accepted as a fault. On failure
// the output argument keeps its old value.
bool faultFromName(const std::string& name, Fault& fault) {
    for (Fault f :
         {Fault::Delay, Fault::Http500, Fault::Malformed, Fault::ErrorAnswer, Fault::Truncated, Fault::Huge}) {
        if (name == faultName(f)) {
            fault = f;
            return true;
        }
    }
    return false;
}

struct DevBackend::Impl {
    Options options;

    mutable std::mutex mutex;  // the database, faults, payload and counts
    sqlite3* db = nullptr;
    Fault fault = Fault::None;
    int faultCount = 0;
    int delayMs = 3000;
    std::string reportPayload = R"({"hbTime":0,"config":{}})";
    std::map<std::string, int> counts;

    // Held while the server is created or shut down. The refusal thread takes it too, so that
    // thread must never be joined with this lock held.
    std::mutex serverMutex;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread serverThread;
    int boundPort = 0;

    // Guards the stopping flag, which cuts short both delayed replies and a running refusal.
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread refuseThread;

    // --- storage ---

    std::int64_t recordRequest(const std::string& api, const std::string& params, Fault f) {
        Statement st(db, "INSERT INTO requests(received, api, params, fault) VALUES(?, ?, ?, ?)");
        st.bind(1, unixNow());
        st.bind(2, api);
        st.bind(3, params);
        st.bind(4, std::string(faultName(f)));
        st.step();
        // The id column is an INTEGER PRIMARY KEY and therefore the rowid itself, so this value
        // can link entries to their request.
        return sqlite3_last_insert_rowid(db);
    }

    // Stores one log entry and marks it as a repeat when an identical body is already in the
    // table. The comparison is on the serialized text, and it spans earlier requests, earlier runs
    // on the same database and earlier entries of the same batch.
    void storeEntry(std::int64_t requestId, const JObjectPtr& entry) {
        const std::string body = entry->ToString();
        bool repeat = false;
        {
            // Has to run before the insert below, or each entry would find itself and count as a
            // repeat.
            Statement seen(db, "SELECT 1 FROM entries WHERE body = ? LIMIT 1");
            seen.bind(1, body);
            repeat = seen.step();
        }
        Statement st(db, "INSERT INTO entries(request_id, sid, type, time, body, repeat) VALUES(?, ?, ?, ?, ?, ?)");
        st.bind(1, requestId);
        st.bind(2, entry->GetItem("sid")->OptString());
        st.bind(3, entry->GetItem("type")->OptString());
        st.bind(4, entry->GetItem("time")->OptLong(0));
        st.bind(5, body);
        st.bind(6, static_cast<std::int64_t>(repeat ? 1 : 0));
        st.step();
    }

    // The answer body for an API call; entries are stored when `store` is set.
    std::string answer(const std::string& api, const std::string& params, Fault f, bool store) {
        JObjectPtr p;
        try {
            p = JObject::Parse(params);
        } catch (const VelmoPlugin::JsonException&) {
            p = nullptr;
        }
        // Recorded before the parameters are judged, so rejected calls show up among the requests
        // as well.
        const std::int64_t requestId = recordRequest(api, params, f);
        if (!p) return R"({"E":"Bad parameters"})";
        if (api == "Client.Report") {
            const JTokenPtr logs = p->GetItem("logs");
            if (!logs->IsArray()) return R"({"E":"Bad parameters"})";
            if (store) {
                // One transaction for the batch spares a separate commit per entry. The caller
                // holds the data mutex, so no other request can slip its statements into it.
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
                for (int i = 0; i < logs->Count(); ++i) {
                    const JTokenPtr item = logs->GetItem(i);
                    // Array items that are not objects are skipped without failing the report.
                    if (item->IsObject()) storeEntry(requestId, item->AsObject());
                }
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            }
            // The payload is inserted as raw text, so it has to be valid JSON for the answer to be
            // valid.
            return "{\"P\":" + reportPayload + "}";
        }
        if (api == "Client.Alive")
            return p->GetItem("sessionId")->IsString() ? R"({"P":null})" : R"({"E":"No session"})";
        if (api == "Feedback.RedPoint") return R"({"P":false})";
        return R"({"E":"Unknown API"})";
    }

    // Hands out the armed fault and uses up one of its count. Armed with a count of 2, the next
    // two API calls are spoiled, the second one resets the fault to None, and the third is
    // answered normally. Needs the data mutex.
    Fault takeFault() {
        if (fault == Fault::None || faultCount <= 0) return Fault::None;
        const Fault f = fault;
        if (--faultCount == 0) fault = Fault::None;
        return f;
    }

    // Sleeps for the given time or until stop() is called. The predicate ignores spurious wake-ups
    // and returns at once if stopping was already set.
    void waitMs(int ms) {
        std::unique_lock<std::mutex> lock(wakeMutex);
        wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
    }

    // --- HTTP ---

    void onApi(const httplib::Request& req, httplib::Response& res) {
        const std::string api = req.get_param_value("A");
        const std::string params = req.get_param_value("P");
        Fault f;
        std::string body;
        int delay = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++counts[api];
            f = takeFault();
            // These two faults act as if the backend never processed the call: the request is
            // recorded but its entries are not. The other faults store the entries first and spoil
            // only the reply, so a client that sends the same entries again produces repeats.
            if (f == Fault::Http500 || f == Fault::ErrorAnswer) {
                recordRequest(api, params, f);
            } else {
                body = answer(api, params, f, true);
            }
            // Copied under the lock because the wait happens after it is released.
            delay = delayMs;
        }
        switch (f) {
            case Fault::Http500:
                res.status = 500;
                res.set_content("Internal error", "text/plain");
                return;
            case Fault::ErrorAnswer: res.set_content(R"({"E":"Injected error"})", "application/json"); return;
            case Fault::Malformed: res.set_content("<html>Service unavailable", "text/html"); return;
            case Fault::Truncated: {
                // Announces more than will be sent. For a 100-byte body the header promises 164
                // bytes, the first provider call writes 50 and returns true, and the next one, at
                // offset 50, returns false, which makes the library drop the connection.
                const std::size_t announced = body.size() + 64;
                auto sent = std::make_shared<std::string>(body.substr(0, body.size() / 2));
                res.set_content_provider(
                    announced, "application/json", [sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                        if (offset < sent->size()) sink.write(sent->data() + offset, sent->size() - offset);
                        return offset < sent->size();  // then give up: the client sees a short body
                    });
                return;
            }
            case Fault::Huge: {
                std::string huge = body;
                // Removes the closing brace to append one more member, so {"P":false} becomes
                // {"P":false,"pad":"xx..."} and stays valid JSON. This relies on each answer being
                // an object with at least one member.
                huge.pop_back();
                huge += ",\"pad\":\"" + std::string(kHugeBytes, 'x') + "\"}";
                res.set_content(huge, "application/json");
                return;
            }
            case Fault::Delay: waitMs(delay); break;
            case Fault::None: break;
        }
        res.set_content(body, "application/json");
    }

    void onStatus(httplib::Response& res) {
        auto sessions = VelmoPlugin::MakeToken<JArray>();
        int requestTotal = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            Statement st(db,
                         "SELECT sid, MIN(CASE WHEN type = 'open' THEN time END), MAX(CASE WHEN type = 'close' THEN"
                         " time END), COUNT(*) FROM entries GROUP BY sid ORDER BY MIN(id)");
            while (st.step()) {
                auto s = VelmoPlugin::MakeToken<JObject>();
                s->Add("sid", columnText(st.get(), 0));
                s->Add("opened", static_cast<std::int64_t>(sqlite3_column_int64(st.get(), 1)));
                s->Add("closed", static_cast<std::int64_t>(sqlite3_column_int64(st.get(), 2)));
                s->Add("entries", static_cast<std::int64_t>(sqlite3_column_int64(st.get(), 3)));
                sessions->Add(s);
            }
            Statement count(db, "SELECT COUNT(*) FROM requests");
            if (count.step()) requestTotal = sqlite3_column_int(count.get(), 0);
        }
        auto status = VelmoPlugin::MakeToken<JObject>();
        status->Add("requests", requestTotal);
        status->Add("sessions", sessions);
        res.set_content(status->ToString(), "application/json");
    }

    void onFault(const httplib::Request& req, httplib::Response& res, DevBackend& owner) {
        const std::string mode = req.get_param_value("mode");
        const int count = req.has_param("count") ? std::atoi(req.get_param_value("count").c_str()) : 1;
        // -1 stands for "not given", which leaves the current delay alone. An explicit 0 is kept
        // as a delay, but a refusal falls back to 5000 ms for it.
        const int ms = req.has_param("ms") ? std::atoi(req.get_param_value("ms").c_str()) : -1;
        if (mode == "refuse") {
            refuse(owner, ms > 0 ? ms : 5000, false);
            res.set_content("ok\n", "text/plain");
            return;
        }
        // "none" passes with f still None, so the injection below clears whatever fault was armed.
        Fault f = Fault::None;
        if (mode != "none" && !faultFromName(mode, f)) {
            res.status = 400;
            res.set_content("unknown mode\n", "text/plain");
            return;
        }
        // The new delay stays in force for later delay faults too, not only for the ones armed
        // here.
        if (ms >= 0) owner.setDelayMs(ms);
        owner.injectFault(f, count);
        res.set_content("ok\n", "text/plain");
    }

    // Builds, binds and starts a server, and returns once it accepts connections or its thread has
    // ended. The caller holds serverMutex and has made sure that no server exists.
    bool listen(std::string& error, DevBackend& owner) {
        const CertFiles files = certFilesFor(options.dataDir, options.cert);
        auto s = std::make_unique<httplib::SSLServer>(files.cert.c_str(), files.key.c_str());
        if (!s->is_valid()) {
            error = "cannot use the certificate " + files.cert.string();
            return false;
        }
        // One request per connection: stopping never waits for an idle keep-alive connection.
        s->set_keep_alive_max_count(1);
        s->set_read_timeout(5, 0);
        s->Post("/api", [this](const httplib::Request& req, httplib::Response& res) { onApi(req, res); });
        s->Get("/status", [this](const httplib::Request&, httplib::Response& res) { onStatus(res); });
        s->Post("/dev/fault",
                [this, &owner](const httplib::Request& req, httplib::Response& res) { onFault(req, res, owner); });
        s->Post("/dev/report", [this](const httplib::Request& req, httplib::Response& res) {
            // Checked here because the text is later pasted unparsed into the report answers.
            if (!JObject::OptParse(req.body, nullptr)) {
                res.status = 400;
                res.set_content("not a JSON object\n", "text/plain");
                return;
            }
            std::lock_guard<std::mutex> lock(mutex);
            reportPayload = req.body;
            res.set_content("ok\n", "text/plain");
        });
        // A port used before wins over the configured one, so a server that returns after a
        // refusal or a restart keeps the URL its clients already have. With neither set, the
        // system picks a free port.
        const int wanted = boundPort != 0 ? boundPort : options.port;
        if (wanted != 0) {
            if (!s->bind_to_port("127.0.0.1", wanted)) {
                error = "cannot listen on 127.0.0.1:" + std::to_string(wanted);
                return false;
            }
            boundPort = wanted;
        } else {
            boundPort = s->bind_to_any_port("127.0.0.1");
            if (boundPort <= 0) {
                error = "cannot listen on 127.0.0.1";
                return false;
            }
        }
        // Moving the unique_ptr does not move the server, so the thread's raw pointer stays good
        // until shutdownServer has joined the thread and only then destroys the object.
        httplib::SSLServer* raw = s.get();
        server = std::move(s);
        // Shared ownership, because the thread sets this flag long after this function has
        // returned.
        auto finished = std::make_shared<std::atomic<bool>>(false);
        serverThread = std::thread([raw, finished] {
            raw->listen_after_bind();
            *finished = true;
        });
        // stop() only reaches a server that has begun its accept loop.
        while (!raw->is_running() && !*finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

    // Stops listening for `ms`, then listens again on the same port. A request handler cannot
    // close the server it runs in (closing waits for the handlers), so it leaves that to the thread.
    void refuse(DevBackend& owner, int ms, bool closeNow) {
        // Only one refusal runs at a time: a new one first waits for the previous one to end. The
        // join comes before serverMutex is taken, as the old thread needs that lock to finish.
        if (refuseThread.joinable()) refuseThread.join();
        if (closeNow) {
            std::lock_guard<std::mutex> lock(serverMutex);
            shutdownServer();
        }
        refuseThread = std::thread([this, &owner, ms, closeNow] {
            if (!closeNow) {
                std::lock_guard<std::mutex> lock(serverMutex);
                shutdownServer();
            }
            waitMs(ms);
            {
                std::lock_guard<std::mutex> lock(wakeMutex);
                // A wait cut short by stop() must not bring the server back.
                if (stopping) return;
            }
            std::lock_guard<std::mutex> lock(serverMutex);
            std::string error;
            // start() may have opened a server during the wait, in which case there is nothing
            // left to do.
            if (!server) listen(error, owner);
        });
    }

    // Needs serverMutex. The join waits until the accept loop and its running handlers are done,
    // so it must not be called from a handler.
    void shutdownServer() {
        if (!server) return;
        server->stop();
        if (serverThread.joinable()) serverThread.join();
        server.reset();
    }
};

DevBackend::DevBackend(Options options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }

DevBackend::~DevBackend() { stop(); }

bool DevBackend::start(std::string& error) {
    Impl& m = *impl_;
    if (m.options.dataDir.empty()) {
        error = "no data directory";
        return false;
    }
    if (!ensureCertificates(m.options.dataDir, error)) return false;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        // The connection is kept if it is already open, so calling start() again on a running
        // backend changes nothing.
        if (!m.db) {
            if (sqlite3_open(databaseIn(m.options.dataDir).c_str(), &m.db) != SQLITE_OK ||
                sqlite3_exec(m.db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
                error = "cannot open " + databaseIn(m.options.dataDir).string();
                // SQLite usually hands out a connection even when opening fails, and it still has
                // to be closed; closing null does nothing.
                sqlite3_close(m.db);
                m.db = nullptr;
                return false;
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(m.wakeMutex);
        // Clears what an earlier stop() left behind; otherwise delays and refusals would end
        // immediately after a restart.
        m.stopping = false;
    }
    std::lock_guard<std::mutex> lock(m.serverMutex);
    if (m.server) return true;
    return m.listen(error, *this);
}

void DevBackend::stop() {
    Impl& m = *impl_;
    {
        std::lock_guard<std::mutex> lock(m.wakeMutex);
        // Set before anything is joined, so that sleeping handlers and the refusal thread give up
        // their waits instead of holding up the shutdown.
        m.stopping = true;
    }
    m.wake.notify_all();
    // Joined before the server goes down, since this thread could otherwise start a new one
    // afterwards.
    if (m.refuseThread.joinable()) m.refuseThread.join();
    {
        std::lock_guard<std::mutex> lock(m.serverMutex);
        m.shutdownServer();
    }
    // By now no handler is left that could use the connection. Closing twice is harmless because
    // the pointer is reset, so the destructor may follow an explicit stop().
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.db) sqlite3_close(m.db);
    m.db = nullptr;
}

bool DevBackend::running() const { return impl_->server != nullptr; }
int DevBackend::port() const { return impl_->boundPort; }
std::string DevBackend::baseUrl() const { return "https://127.0.0.1:" + std::to_string(impl_->boundPort); }
fs::path DevBackend::caFile() const { return caFileIn(impl_->options.dataDir); }

// Replaces any fault still pending. A count of zero or less disarms it.
void DevBackend::injectFault(Fault fault, int count) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->fault = count > 0 ? fault : Fault::None;
    impl_->faultCount = count;
}

void DevBackend::setDelayMs(int ms) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->delayMs = ms;
}

// Shuts the server down in the calling thread, so connections are already refused when this
// returns. A request handler must use the other form, which leaves the shutdown to the thread.
void DevBackend::refuseFor(int ms) { impl_->refuse(*this, ms, true); }

void DevBackend::setReportPayload(std::string json) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->reportPayload = std::move(json);
}

// Returns what the database holds, including requests from earlier runs in the same directory, and
// nothing before start() or after stop().
std::vector<StoredRequest> DevBackend::requests() const {
    std::vector<StoredRequest> out;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->db) return out;
    // Declared after the lock, so it is finalized while the mutex is still held.
    Statement st(impl_->db, "SELECT id, api, params, fault FROM requests ORDER BY id");
    while (st.step())
        out.push_back({sqlite3_column_int64(st.get(), 0), columnText(st.get(), 1), columnText(st.get(), 2),
                       columnText(st.get(), 3)});
    return out;
}

std::vector<StoredEntry> DevBackend::entries() const {
    std::vector<StoredEntry> out;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->db) return out;
    Statement st(impl_->db, "SELECT request_id, body, repeat FROM entries ORDER BY id");
    while (st.step())
        out.push_back(
            {sqlite3_column_int64(st.get(), 0), columnText(st.get(), 1), sqlite3_column_int(st.get(), 2) != 0});
    return out;
}

// Counts calls received by this object in memory, so unlike requests() it ignores earlier runs and
// still answers after stop().
int DevBackend::requestCount(const std::string& api) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->counts.find(api);
    return it == impl_->counts.end() ? 0 : it->second;
}

// Prints one stored body per line through its own read-only connection, so it needs no started
// backend and does not create a missing database.
bool DevBackend::listEntries(const fs::path& dataDir, std::ostream& out, std::string& error) {
    sqlite3* db = nullptr;
    const fs::path path = databaseIn(dataDir);
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = "cannot open " + path.string();
        sqlite3_close(db);
        return false;
    }
    bool ok = true;
    {
        Statement st(db, "SELECT body FROM entries ORDER BY id");
        // The prepare fails when the table does not exist. A table that exists but is empty prints
        // nothing and counts as success.
        if (!st) {
            error = "no entries in " + path.string();
            ok = false;
        } else {
            while (st.step()) out << columnText(st.get(), 0) << '\n';
        }
    }
    // The inner scope has finalized the statement by now; sqlite3_close refuses a connection with
    // open statements.
    sqlite3_close(db);
    return ok;
}

}  // namespace devbackend
