/*
 * Keeps the diamond balance in the store and works out what revives and packs are worth. Credits
 * and charges go through saturatingAdd, and the revive price is derived from the stored count of
 * revives each time it is needed. Nothing here calls save(), so that is left to the caller.
 */
#include "frontend/Economy.h"

#include <cmath>
#include <limits>

#include "platform/store/Store.h"
#include "session/StatusKeys.h"

namespace frontend {

namespace key = session::key;

int32_t saturatingAdd(int32_t a, int64_t b) {
    // Widened first, so two 32-bit values cannot wrap before the range checks.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

int32_t creditDiamonds(int64_t amount) {
    const int32_t b = saturatingAdd(platform::Store::getInt(key::DiamondCount, 0), amount);
    platform::Store::setInt(key::DiamondCount, b);
    return b;
}

int32_t revivePrice(int saveCount) {
    // The price doubles per revive; past 2^24 revives of one run the float is far out of range.
    const float price = 100.0f * std::pow(2.0f, static_cast<float>(saveCount));
    // A count of 24 gives 1677721600; 25 would pass the 32-bit range and gives the maximum
    // instead. The test comes before the cast because converting an out-of-range float to an
    // integer is undefined.
    if (!(price < 2147483520.0f)) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(price);
}

int32_t nextRevivePrice() { return revivePrice(platform::Store::getInt(key::SaveCount, 0)); }

bool chargeRevive() {
    using platform::Store;
    const int32_t n = nextRevivePrice();
    const int32_t b = Store::getInt(key::DiamondCount, 0);
    const int32_t c = Store::getInt(key::levelCurrency, 0);
    if (b >= n) {
        Store::setInt(key::DiamondCount, saturatingAdd(b, -static_cast<int64_t>(n)));
    } else if (static_cast<int64_t>(b) + c >= n) {
        // With price 200, balance 150 and 80 run diamonds, the balance becomes 0 and 30 run
        // diamonds remain.
        Store::setInt(key::DiamondCount, 0);
        Store::setInt(key::levelCurrency, static_cast<int32_t>(static_cast<int64_t>(b) + c - n));
    } else {
        return false;
    }
    // Raising the count is what doubles the next price.
    Store::setInt(key::SaveCount, saturatingAdd(Store::getInt(key::SaveCount, 0), 1));
    return true;
}

int32_t packDiamonds(int productType) {
    switch (productType) {
        case 1: return 500;
        case 2: return 5000;
        case 3: return 15000;
        case 4: return 25000;
        case 5: return 50000;
        default: return 0;
    }
}

}  // namespace frontend
