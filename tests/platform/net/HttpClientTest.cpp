/*
 * Sends requests to a local server, to files and to a closed port, and checks the text, status and
 * error each one ends with and when it counts as done. A test usually sends a request, then runs
 * engine frames until it is done, because completions are delivered inside a frame; wait() instead
 * finishes one request without a frame. The last two tests form a pair: the second starts this
 * same program again so that the first runs in a new process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/core/Time.h"
#include "platform/net/HttpClient.h"
#include "platform/net/LocalHttpServer.h"
#include "platform/net/WWWForm.h"
#include "platform/net/WebRequest.h"
#include "platform/scene/Engine.h"

namespace {

using platform::Engine;
using platform::WebRequest;
using testing_net::LocalHttpServer;
namespace fs = std::filesystem;

// Frames until `done` holds; the server answers from its own thread, so give it time. The
// real-time limit only stops a test that hangs.
bool runUntil(Engine& engine, const std::function<bool()>& done) {
    // steady_clock does not follow changes to the system time, so the limit cannot jump.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        engine.runFrame(1.0 / 60);
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more rather than returning true: after a timeout this is false, and the caller's
    // check fails.
    return done();
}
bool runUntilDone(Engine& engine, const WebRequest& request) {
    return runUntil(engine, [&] { return request.isDone(); });
}

struct Outcome {
    std::string path;
    long status;
    bool failed;
    // Compared whole with error(), not searched for; empty means that no error text is expected.
    std::string errorHas;
    std::string text;
};

TEST(HttpClient, AnswersAndStatusesBecomeTextOrErrorText) {
    LocalHttpServer server;
    server.on("/ok", {200, "OK", "hello", false});
    server.on("/created", {201, "Created", "made", false});
    server.on("/missing", {404, "Not Found", "nope", false});
    server.on("/broken", {500, "Internal Server Error", "oops", false});
    const Outcome cases[] = {
        {"/ok", 200, false, "", "hello"},
        {"/created", 201, false, "", "made"},
        {"/missing", 404, true, "HTTP/1.1 404 Not Found", "nope"},
        {"/broken", 500, true, "HTTP/1.1 500 Internal Server Error", "oops"},
    };
    Engine engine;
    for (const Outcome& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = WebRequest::get(server.url(c.path))->send();
        ASSERT_TRUE(runUntilDone(engine, *request));
        EXPECT_EQ(request->responseCode(), c.status);
        EXPECT_EQ(!request->succeeded(), c.failed);
        EXPECT_EQ(request->error(), c.errorHas);
        EXPECT_EQ(request->text(), c.text);  // the body of an error answer stays readable
    }
}

TEST(HttpClient, PostsTheEncodedFormAndCompletesOnceInAFrame) {
    LocalHttpServer server;
    server.on("/api", {200, "OK", "{\"P\":1}", false});
    Engine engine;
    platform::WWWForm form;
    form.addField("A", "Client.Alive");
    form.addField("P", "{\"sessionId\":\"x y\"}");
    int calls = 0;
    std::string seen;
    // The callback gets the request as an argument, so it need not capture the shared pointer,
    // which would make the request own itself.
    auto request = WebRequest::post(server.url("/api"), form);
    request->setCompletion([&](WebRequest& r) {
        ++calls;
        seen = r.text();
    });
    request->send();
    EXPECT_FALSE(request->isDone());  // never within the call that sends
    ASSERT_TRUE(runUntilDone(engine, *request));
    // More frames after the request is done, so that a callback repeated in a later frame would
    // raise calls above 1.
    for (int i = 0; i < 3; ++i) engine.runFrame(1.0 / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "{\"P\":1}");
    const auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].contentType, "application/x-www-form-urlencoded");
    // Braces, quotes, the colon and the space are percent-encoded; the space becomes %20, not +,
    // and the dot in Client.Alive stays as it is.
    EXPECT_EQ(got[0].body, "A=Client.Alive&P=%7B%22sessionId%22%3A%22x%20y%22%7D");
}

TEST(HttpClient, TransportFailuresGiveTheTransportsErrorText) {
    LocalHttpServer server;
    server.on("/slow", {200, "OK", "", true});
    Engine engine;
    auto refused = WebRequest::get("http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/x");
    auto slow = WebRequest::get(server.url("/slow"));
    // These limits must run out well before the 60 s of runUntil, or the wait would fail before
    // the request has an error of its own.
    slow->setTimeouts(1000, 300);
    auto unsupported = WebRequest::get("ftp://127.0.0.1/file");
    // All three are sent before any is waited for, so frames run for one also move the others on.
    // The list holds pointers to avoid copying the shared pointers.
    for (auto* r : {&refused, &slow, &unsupported}) (*r)->send();
    for (auto* r : {&refused, &slow, &unsupported}) ASSERT_TRUE(runUntilDone(engine, **r));
    // Without its first letter the word matches both "Connect" and "connect".
    EXPECT_NE(refused->error().find("onnect"), std::string::npos) << refused->error();
    // No answer ever arrived, so there is no status to report and the code stays 0.
    EXPECT_EQ(refused->responseCode(), 0);
    EXPECT_NE(slow->error().find("timed out"), std::string::npos) << slow->error();
    EXPECT_EQ(unsupported->error(), "Unsupported URL: ftp://127.0.0.1/file");
}

TEST(HttpClient, RoutineWaitsForTheRequest) {
    LocalHttpServer server;
    server.on("/ok", {200, "OK", "hello", false});
    struct Fetcher : platform::Script {
        std::string url, got;
        bool finished = false;
        void start() override { startRoutine(run()); }
        platform::Routine run() {
            // The local keeps the request alive in the coroutine's frame while the routine is
            // suspended, and its text is read after resuming.
            auto request = WebRequest::get(url)->send();
            co_await platform::WaitFor{request};
            got = request->text();
            finished = true;
        }
    };
    Engine engine;
    auto* fetcher = engine.createNode("Fetcher")->addComponent<Fetcher>();
    // Filled in only after addComponent, so the test relies on run() not reading url before the
    // first frame.
    fetcher->url = server.url("/ok");
    EXPECT_TRUE(runUntil(engine, [&] { return fetcher->finished; }));
    EXPECT_EQ(fetcher->got, "hello");
}

TEST(HttpClient, CompletionsRunAtTheStartOfAFrameBeforeAnyScriptsUpdate) {
    LocalHttpServer server;
    server.on("/ok", {200, "OK", "hello", false});
    struct Watcher : platform::Script {
        std::shared_ptr<WebRequest> request;
        // 0 stands for "not seen yet"; update() writes it once, so later frames leave the first
        // sighting in place.
        unsigned long long seenDoneAt = 0;
        void update() override {
            if (!seenDoneAt && request->isDone()) seenDoneAt = platform::Time::frameCount();
        }
    };
    Engine engine;
    auto* watcher = engine.createNode("Watcher")->addComponent<Watcher>();
    unsigned long long completedAt = 0;
    const auto file = fs::temp_directory_path() / "runaway_http_frame_test.txt";
    { std::ofstream(file, std::ios::binary) << "x"; }
    // An HTTP answer and a file must keep the same frame order, though they come from different
    // sources.
    for (const std::string& url : {server.url("/ok"), "file://" + file.string()}) {
        SCOPED_TRACE(url);
        watcher->seenDoneAt = 0;
        // Set before any frame runs: update() uses the pointer without a null check.
        watcher->request = WebRequest::get(url);
        watcher->request->setCompletion([&](WebRequest&) { completedAt = platform::Time::frameCount(); });
        watcher->request->send();
        ASSERT_TRUE(runUntilDone(engine, *watcher->request));
        // One more frame lets update() run again after the request is done. Had the completion
        // come after the update in frame 12, say, seenDoneAt would be 13 here and the comparison
        // would fail with a clear difference.
        engine.runFrame(1.0 / 60);
        EXPECT_GT(completedAt, 0u);
        EXPECT_EQ(watcher->seenDoneAt, completedAt);  // the same frame's update already saw it done
    }
    fs::remove(file);
}

TEST(HttpClient, BlockingWaitServesFilesAndHttpAndLeavesOthersForTheFrame) {
    // The process id keeps runs at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("runaway_http_file_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    { std::ofstream(dir / "a b.txt", std::ios::binary) << "file text"; }
    LocalHttpServer server;
    server.on("/ok", {200, "OK", "hello", false});
    Engine engine;
    bool otherCompleted = false;
    // Sent but never waited for: it is still pending while the loop below blocks on other
    // requests, one of them for the very same file.
    auto other = WebRequest::get("file://" + (dir / "a b.txt").string());
    other->setCompletion([&](WebRequest&) { otherCompleted = true; });
    other->send();

    const struct {
        std::string url;
        std::string text;
        std::string error;
    } cases[] = {
        {"file://" + (dir / "a b.txt").string(), "file text", ""},
        {"file:///" + (dir / "a%20b.txt").string(), "file text", ""},  // decoded when the literal name is absent
        {"file://" + (dir / "absent.txt").string(), "",
         "Cannot read file " + (dir / "absent.txt").string() + ": not found"},
        {"file://" + dir.string(), "", "Cannot read file " + dir.string() + ": not a file"},
        {server.url("/ok"), "hello", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = WebRequest::get(c.url);
        // No frame runs in this loop, so wait() alone has to bring the request to its end, for
        // errors as well as for text.
        request->wait();
        ASSERT_TRUE(request->isDone());
        EXPECT_EQ(request->text(), c.text);
        EXPECT_EQ(request->error(), c.error);
    }
    // Blocking on one request must not run another's callback; that would call into game code in
    // the middle of a wait. A single frame then delivers it.
    EXPECT_FALSE(otherCompleted);
    engine.runFrame(1.0 / 60);
    EXPECT_TRUE(otherCompleted);
    fs::remove_all(dir);
}

TEST(HttpClient, EngineShutdownEndsPendingRequestsWithoutCallingBack) {
    LocalHttpServer server;
    server.on("/slow", {200, "OK", "", true});
    // Declared outside the block, as is the flag, so that both outlive the engine and can be
    // looked at after its destructor has run.
    std::shared_ptr<WebRequest> request;
    bool called = false;
    {
        Engine engine;
        request = WebRequest::get(server.url("/slow"));
        request->setCompletion([&](WebRequest&) { called = true; });
        request->send();
        // A frame with the request pending, so that shutdown meets one the engine has already been
        // running.
        engine.runFrame(1.0 / 60);
    }
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), "Request aborted");
    EXPECT_FALSE(called);
}

// Linux lists the files mapped into a process in /proc/self/maps, so a loaded shared library shows
// up there by its path. If the list cannot be opened, no line is read and the answer is false.
bool libcurlMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libcurl") != std::string::npos) return true;
    return false;
}

// Run in a process of its own by the test below: what it sees depends on what the process loaded
// before it.
TEST(HttpClientLoading, DISABLED_InAFreshProcess) {
    // The order of the checks is the test: not mapped at the start, still not after a file
    // request, mapped after an HTTP one. An HTTP request made any earlier would spoil it.
    ASSERT_FALSE(libcurlMapped()) << "loaded at start";
    const fs::path dir = fs::temp_directory_path() / ("runaway_http_load_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // request reads it.
    std::ofstream(dir / "a.txt") << "text";
    Engine engine;
    auto file = WebRequest::get("file://" + (dir / "a.txt").string());
    file->send();
    ASSERT_TRUE(runUntilDone(engine, *file));
    EXPECT_EQ(file->text(), "text");
    EXPECT_FALSE(libcurlMapped()) << "a file needs no HTTP library";
    // A refused connection is enough to need the library, so no server has to be started.
    auto refused = WebRequest::get("http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/x");
    refused->send();
    ASSERT_TRUE(runUntilDone(engine, *refused));
    EXPECT_NE(refused->error().find("onnect"), std::string::npos) << refused->error();
    EXPECT_TRUE(libcurlMapped());
    fs::remove_all(dir);
}

TEST(HttpClientLoading, TheHttpLibraryLoadsWithTheFirstHttpRequestOnly) {
    // Most runs make no request: they must not pay for loading libcurl and what it brings.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // The filter must follow the name of the test above, and the second flag is needed because
    // gtest skips DISABLED_ tests otherwise. The quotes allow for spaces in the program's path.
    const std::string command = "'" + self +
                                "' --gtest_filter=HttpClientLoading.DISABLED_InAFreshProcess "
                                "--gtest_also_run_disabled_tests > /dev/null 2>&1";
    // gtest exits with a nonzero code when a test fails, which is how the result gets back here;
    // the output itself is thrown away.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
