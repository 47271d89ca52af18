// devbackend: a local HTTPS backend for the reporter, for development and tests.
//
//   devbackend --port PORT --data DIR   serve on https://127.0.0.1:PORT until stopped (Ctrl-C);
//                                       makes or reuses DIR/ca.pem and the server certificate
//   devbackend --data DIR --list        print every stored entry, one JSON object per line
//
// Point the game at it with RUNAWAY_BACKEND_URL=https://127.0.0.1:PORT and
// RUNAWAY_CA_FILE=DIR/ca.pem.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "devbackend/DevBackend.h"

namespace {

int usage() {
    std::cerr << "usage: devbackend --port PORT --data DIR\n"
                 "       devbackend --data DIR --list\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = -1;
    std::string dataDir;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value < 0 || value > 65535) return usage();
            port = static_cast<int>(value);
        } else if (arg == "--data" && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (arg == "--list") {
            list = true;
        } else {
            return usage();
        }
    }
    if (dataDir.empty()) return usage();
    std::string error;
    if (list) {
        if (!devbackend::DevBackend::listEntries(dataDir, std::cout, error)) {
            std::cerr << "devbackend: " << error << '\n';
            return 1;
        }
        return 0;
    }
    if (port < 0) return usage();

    // Ctrl-C and SIGTERM end the wait below instead of the process, so the server stops cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    devbackend::DevBackend backend({port, dataDir, devbackend::CertKind::Trusted});
    if (!backend.start(error)) {
        std::cerr << "devbackend: " << error << '\n';
        return 1;
    }
    std::cout << "devbackend: serving " << backend.baseUrl() << " (trust " << backend.caFile().string() << ")"
              << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    backend.stop();
    std::cout << "devbackend: stopped" << std::endl;
    return 0;
}
