/*
 * Answers whether the machine has a usable network by scanning its interfaces on each call, unless
 * an override is set. The override is kept in one process-wide optional that
 * setReachabilityOverride writes and reachability checks first. No traffic is sent.
 */
#include "platform/net/Network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <string_view>

namespace platform {
namespace {

std::optional<NetworkReachability>& overrideValue() {
    static std::optional<NetworkReachability> value;
    return value;
}

bool isCarrierInterface(std::string_view name) {
    return name.starts_with("wwan") || name.starts_with("rmnet") || name.starts_with("ppp");
}

}  // namespace

NetworkReachability Network::reachability() {
    if (overrideValue()) return *overrideValue();
    ifaddrs* list = nullptr;
    // A failed query is reported as no network, and there is no list to free.
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool lan = false;
    bool carrier = false;
    for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        // The system may list interfaces without an address, so the pointer is tested before the
        // family is read.
        if (a->ifa_addr == nullptr || a->ifa_name == nullptr) continue;
        const int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = a->ifa_flags;
        if ((flags & IFF_UP) == 0 || (flags & IFF_RUNNING) == 0 || (flags & IFF_LOOPBACK) != 0) continue;
        (isCarrierInterface(a->ifa_name) ? carrier : lan) = true;
    }
    freeifaddrs(list);
    // The local network wins when both kinds are present: with wlan0 and wwan0 running, the answer
    // is the local area network.
    if (lan) return NetworkReachability::ReachableViaLocalAreaNetwork;
    if (carrier) return NetworkReachability::ReachableViaCarrierDataNetwork;
    return NetworkReachability::NotReachable;
}

void Network::setReachabilityOverride(std::optional<NetworkReachability> value) { overrideValue() = value; }

const char* networkReachabilityName(NetworkReachability value) {
    switch (value) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "?";
}

}  // namespace platform
