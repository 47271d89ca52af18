/*
 * Checks redirects between a TLS server and a plain HTTP server. The requests go through
 * HttpClient directly, with start and then a blocking wait, so no frames run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/net/HttpClient.h"
#include "platform/net/LocalHttpServer.h"
#include "platform/net/LocalTlsServer.h"
#include "platform/net/WebRequest.h"
#include "platform/scene/Engine.h"

namespace {

using platform::Engine;
using platform::HttpClient;
using platform::WebRequest;
namespace fs = std::filesystem;

TEST(HttpClient, ARequestThatStartsOnHttpsNeverFollowsARedirectToPlainHttp) {
    const fs::path cert = fs::temp_directory_path() / ("runaway-tls-" + std::to_string(::getpid()) + ".pem");
    testing_net::LocalTlsServer tls(cert);
    testing_net::LocalHttpServer plain;
    plain.on("/plain", {200, "OK", "PLAIN", false});
    tls.on("/secure", {200, "OK", "SECURE", {}});
    // The last value of a TLS response is the address to redirect to; /hop stays on the TLS server
    // and /down leaves it.
    tls.on("/hop", {302, "Found", "", tls.url("/secure")});
    tls.on("/down", {302, "Found", "", plain.url("/plain")});

    Engine engine;
    HttpClient& client = engine.system<HttpClient>();
    // The same path was given to the TLS server above. It must be set before the first request
    // starts, so that a certificate problem cannot pass for a refused redirect.
    client.options().caFile = cert.string();

    auto hop = WebRequest::get(tls.url("/hop"));
    client.start(hop);
    client.wait(*hop);
    EXPECT_TRUE(hop->succeeded()) << hop->error();
    EXPECT_EQ(hop->text(), "SECURE");  // https to https is followed

    auto down = WebRequest::get(tls.url("/down"));
    client.start(down);
    client.wait(*down);
    EXPECT_FALSE(down->succeeded());
    EXPECT_NE(down->text(), "PLAIN");
    // A failed request alone would not prove enough: the plain server must not even have been
    // contacted, as the request itself could carry data in clear.
    EXPECT_TRUE(plain.received().empty()) << "the plain server was asked";

    fs::remove(cert);
}

}  // namespace
