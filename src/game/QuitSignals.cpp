#include "game/QuitSignals.h"

#include <signal.h>

namespace game {
namespace {

volatile sig_atomic_t caught = 0;
struct sigaction previousTerm, previousInt;
int depth = 0;  // scopes within scopes (a window run that falls back to headless) share one install

void onSignal(int signal) { caught = signal; }

}  // namespace

QuitSignals::QuitSignals() {
    if (depth++ > 0) return;
    caught = 0;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &previousTerm);
    sigaction(SIGINT, &action, &previousInt);
}

QuitSignals::~QuitSignals() {
    if (--depth > 0) return;
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
}

int QuitSignals::received() { return caught; }

}  // namespace game
