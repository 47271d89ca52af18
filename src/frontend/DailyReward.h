#pragma once
// The daily reward: on the first start of each local day the menu offers the day's reward of a
// seven-day streak (rising amounts, the seventh the largest), then the streak starts over. A
// missed day starts it over too. The last claim's day is stored; a date before it (a clock set
// back) counts as that same day, so a day is never paid twice.
#include <array>

namespace frontend {

class DailyReward {
public:
    static constexpr std::array<int, 7> kAmounts = {50, 75, 100, 150, 200, 300, 500};

    struct Offer {
        bool due = false;
        int day = 1;  // of the streak, 1 to 7
        int amount = 0;
    };

    // Days since 1970-01-01 of a civil date (proleptic Gregorian).
    static int dayNumber(int year, int month, int day);
    // Today by the device's local clock.
    static int today();

    // What `today` offers, from the stored last claim.
    static Offer offer(int today);
    // Takes today's offer if it is due: the balance and the claim are written together (one
    // save). Returns the diamonds paid, 0 when nothing was due.
    static int claim(int today);
};

}  // namespace frontend
