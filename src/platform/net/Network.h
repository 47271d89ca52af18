#pragma once
// Whether the device can reach a network, as the reporter asks before it uploads.
//
// On desktop: "reachable via local area network" when some interface other than loopback is up
// and running with an IPv4 or IPv6 address; "via carrier data network" when the only such
// interfaces are mobile-broadband ones (names starting "wwan", "rmnet" or "ppp"); otherwise not
// reachable. This says nothing about whether a given host answers.
#include <optional>

namespace platform {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

class Network {
public:
    static NetworkReachability reachability();
    static bool reachable() { return reachability() != NetworkReachability::NotReachable; }
    // Fixes the answer (tests, the headless runner); an empty optional asks the system again.
    static void setReachabilityOverride(std::optional<NetworkReachability> value);
};

const char* networkReachabilityName(NetworkReachability value);

}  // namespace platform
