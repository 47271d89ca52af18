#pragma once
// A small local HTTPS backend for development and tests. It speaks the reporter's API on
// "{base}/api" (form fields "A" and "P"; answers {"E": text} or {"P": payload}) for
// "Client.Alive", "Client.Report" and "Feedback.RedPoint", and keeps every request and every
// received log entry in its own SQLite file in the data directory.
//
// It listens on 127.0.0.1 only, with the test certificates of TestCertificates.h. Faults can be
// asked for, from code or with a POST to "/dev/fault" (fields "mode", "count", "ms"):
//   refuse     stop listening for "ms" milliseconds (connections are refused)
//   delay      hold the answer for "ms" milliseconds (the entries are stored first)
//   http500    answer 500 without storing anything
//   malformed  answer a body that is not JSON (the entries are stored)
//   error      answer {"E": "Injected error"} without storing anything
//   truncated  announce a longer body than is sent, then close (the entries are stored)
//   huge       answer a valid body of 2 MiB (the entries are stored)
// Each fault but refuse applies to the next "count" API requests. The payload of a report's
// answer is set with setReportPayload or a POST of JSON to "/dev/report". GET "/status" gives a
// JSON summary of sessions.
//
// A repeated entry (the same JSON text as one stored before, as a client re-sending a batch
// whose answer it never saw) is stored again and marked as a repeat.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "devbackend/TestCertificates.h"

namespace devbackend {

enum class Fault { None, Delay, Http500, Malformed, ErrorAnswer, Truncated, Huge };

struct Options {
    int port = 0;  // 0: any free port
    std::filesystem::path dataDir;
    CertKind cert = CertKind::Trusted;
};

struct StoredEntry {
    std::int64_t requestId = 0;
    std::string text;  // the entry's JSON text as received
    bool repeat = false;
};

struct StoredRequest {
    std::int64_t id = 0;
    std::string api;
    std::string params;  // the "P" text as received
    std::string fault;   // empty when answered normally
};

class DevBackend {
public:
    explicit DevBackend(Options options);
    ~DevBackend();  // stops
    DevBackend(const DevBackend&) = delete;
    DevBackend& operator=(const DevBackend&) = delete;

    // Makes the certificates and the database, binds and serves on a thread of its own.
    bool start(std::string& error);
    void stop();
    bool running() const;

    int port() const;
    std::string baseUrl() const;  // "https://127.0.0.1:PORT"
    std::filesystem::path caFile() const;

    void injectFault(Fault fault, int count = 1);
    void setDelayMs(int ms);
    // Stops listening for `ms` milliseconds; listens again on the same port afterwards.
    void refuseFor(int ms);
    // The "P" of every answer to "Client.Report" (JSON text).
    void setReportPayload(std::string json);

    std::vector<StoredRequest> requests() const;
    std::vector<StoredEntry> entries() const;
    // API requests that reached the handler (stored or not).
    int requestCount(const std::string& api) const;

    // Prints every stored entry of the database in `dataDir`, one JSON object per line.
    static bool listEntries(const std::filesystem::path& dataDir, std::ostream& out, std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

const char* faultName(Fault fault);
bool faultFromName(const std::string& name, Fault& fault);

}  // namespace devbackend
