#pragma once
// SIGTERM and SIGINT end a run the way quitting does (the quit notification, then the settings
// saved), instead of killing the process between two saves. Installed for a scope, the first
// thing a runner does (a scope inside another shares its install); the runner's loop asks
// `received()` once per frame.
namespace game {

class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The signal caught since installation, or 0.
    static int received();
};

}  // namespace game
