/*
 * Keeps which looks are owned as the bits of one stored integer and which one is worn as an index,
 * both in the settings store. Buying tests the index, the ownership and the balance in turn before
 * it writes anything, and does not put the outfit on: that takes a separate call to choose.
 */
#include "frontend/Outfits.h"

#include "platform/core/Log.h"
#include "platform/store/Store.h"
#include "platform/store/StoreKey.h"
#include "session/Classic.h"
#include "session/StatusKeys.h"

namespace frontend {

namespace {
constinit platform::StoreKey kOwned{"OutfitsOwned"};  // a bit per outfit
constinit platform::StoreKey kChosen{"OutfitChosen"};

// A row's index is what gets stored, as a bit position and as the choice, so reordering rows would
// change what players own.
constexpr std::array<Outfit, Outfits::kCount> kOutfits = {{
    {"outfit_classic", 0, {1.0f, 0.5f, 0.08f, 1}, nullptr, nullptr},
    {"outfit_sky", 500, {0.25f, 0.55f, 1.0f, 1}, "characters/Cap.glb", "icon_cap"},
    {"outfit_mint", 1500, {0.2f, 0.85f, 0.55f, 1}, nullptr, nullptr},
    {"outfit_rose", 3000, {1.0f, 0.45f, 0.65f, 1}, nullptr, nullptr},
    {"outfit_night", 6000, {0.24f, 0.26f, 0.36f, 1}, nullptr, nullptr},
    {"outfit_violet", 12000, {0.6f, 0.35f, 0.95f, 1}, "characters/Crown.glb", "icon_crown"},
    {"outfit_gold", 25000, {1.0f, 0.82f, 0.2f, 1}, nullptr, nullptr},
}};
}  // namespace

const std::array<Outfit, Outfits::kCount>& Outfits::all() { return kOutfits; }

bool Outfits::owned(int outfit) {
    if (outfit == 0) return true;
    if (outfit < 0 || outfit >= kCount) return false;
    // The shift binds tighter than the mask: with 6 stored (binary 110), outfits 1 and 2 are owned
    // and 3 is not.
    return (platform::Store::getInt(kOwned, 0) >> outfit & 1) != 0;
}

int Outfits::chosen() {
    // The stored choice is left untouched, so it counts again outside classic mode.
    if (session::classicMode()) return 0;
    const int c = platform::Store::getInt(kChosen, 0);
    return owned(c) ? c : 0;
}

Outfits::Result Outfits::buy(int outfit) {
    if (outfit < 0 || outfit >= kCount) return Result::NoSuchOutfit;
    if (owned(outfit)) return Result::AlreadyOwned;
    const int price = kOutfits[static_cast<size_t>(outfit)].price;
    const int balance = platform::Store::getInt(session::key::DiamondCount, 0);
    if (balance < price) return Result::TooFewDiamonds;
    // Both in memory in the same step, then handed to the writer together.
    platform::Store::setInt(session::key::DiamondCount, balance - price);
    platform::Store::setInt(kOwned, platform::Store::getInt(kOwned, 0) | 1 << outfit);
    // A failed save does not undo the purchase: both values are already set in the store.
    if (!platform::Store::save()) platform::Log::warning("Outfits: the purchase was not saved yet");
    return Result::Bought;
}

bool Outfits::choose(int outfit) {
    if (!owned(outfit)) return false;
    platform::Store::setInt(kChosen, outfit);
    return true;
}

}  // namespace frontend
