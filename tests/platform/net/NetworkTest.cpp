/*
 * Checks that a forced reachability is what both queries report and that clearing it restores the
 * earlier answer.
 */
#include <gtest/gtest.h>

#include "platform/net/Network.h"

namespace {

using platform::Network;
using platform::NetworkReachability;

TEST(Network, OverrideFixesTheAnswerUntilCleared) {
    // Read before the loop forces a value, so the last check has something to compare with.
    const NetworkReachability real = Network::reachability();
    for (NetworkReachability v :
         {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
          NetworkReachability::ReachableViaLocalAreaNetwork}) {
        Network::setReachabilityOverride(v);
        EXPECT_EQ(Network::reachability(), v);
        EXPECT_EQ(Network::reachable(), v != NetworkReachability::NotReachable);
    }
    Network::setReachabilityOverride(std::nullopt);
    EXPECT_EQ(Network::reachability(), real);
}

}  // namespace
