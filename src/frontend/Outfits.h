#pragma once
// Outfits: looks for the runner (the colour of its jumpsuit, and for some a hat), bought once with diamonds and
// chosen from the store's outfits page. The first is the runner's own look and costs nothing. A purchase charges the
// balance and grants the outfit in one save (one transaction of the settings file): both or neither.
#include <array>
#include <cstddef>

#include "platform/render/Color.h"

namespace frontend {

struct Outfit {
    const char* name;      // string table key
    int price;             // diamonds
    platform::Color suit;  // the jumpsuit's colour at its brightest
    const char* hat;       // the hat's model under the models folder, or null
    const char* hatIcon;   // its picture on the outfits page (a UI sprite), or null
};

class Outfits {
public:
    static constexpr int kCount = 7;
    static const std::array<Outfit, kCount>& all();

    static bool owned(int outfit);
    // The chosen one (the runner's own look in classic mode or when the stored one is not owned).
    static int chosen();

    enum class Result { Bought, AlreadyOwned, TooFewDiamonds, NoSuchOutfit };
    // Charges its price and grants it, saved together.
    static Result buy(int outfit);
    // Wears an owned outfit; false for one not owned.
    static bool choose(int outfit);
};

}  // namespace frontend
