#pragma once
// The diamond balance and its arithmetic, shared by the HUD and the store. The balance has no
// upper limit of its own, but it is a 32-bit value: sums saturate instead of wrapping around.
#include <cstdint>

namespace frontend {

// a + b, held to the 32-bit range.
int32_t saturatingAdd(int32_t a, int64_t b);
// "DiamondCount" += amount (saturating); the new balance.
int32_t creditDiamonds(int64_t amount);
// 100 × 2^saveCount in single precision, truncated to an integer; held to the 32-bit range.
int32_t revivePrice(int saveCount);
// The price of the run's next revive, from "SaveCount": what the revive dialog shows and what
// paying charges, whatever "NeedDiamondNum" was left holding.
int32_t nextRevivePrice();
// Charges the next revive: the balance first, the run's diamonds ("levelCurrency") for the
// rest, then counts it ("SaveCount" + 1). False, and nothing written, when both together are
// short.
bool chargeRevive();
// Diamonds of a pack by product type (1 to 5); 0 for any other type.
int32_t packDiamonds(int productType);

}  // namespace frontend
