/*
 * Works out the daily reward from two stored values, the day number and streak day of the last
 * claim. offer() only reads them; claim() asks offer() again, then writes balance, day and streak
 * before one save. Days are plain integers, so "yesterday" is a difference of one.
 */
#include "frontend/DailyReward.h"

#include <ctime>

#include "frontend/Economy.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"
#include "platform/store/StoreKey.h"

namespace frontend {

namespace {
constinit platform::StoreKey kLastDay{"DailyRewardDay"};    // day number of the last claim
constinit platform::StoreKey kStreak{"DailyRewardStreak"};  // streak day of the last claim, 1 to 7
}  // namespace

int DailyReward::dayNumber(int y, int m, int d) {
    // Days from civil (Howard Hinnant's algorithm).
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // March counts as month 0, which puts the leap day last. 1970-03-01 gives doy 0, and the
    // function returns 59.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int DailyReward::today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    return dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

DailyReward::Offer DailyReward::offer(int today) {
    Offer o;
    const bool claimed = platform::Store::hasKey(kLastDay);
    const int last = platform::Store::getInt(kLastDay, 0);
    if (claimed && today <= last) return o;  // claimed today, or the clock went back
    const int streak = platform::Store::getInt(kStreak, 0);
    o.due = true;
    // Last claim on day 100 with streak 3: day 101 offers 4 (150 diamonds), day 102 offers 1. A
    // stored streak outside 1 to 6 also restarts at 1, which keeps the kAmounts index in range.
    o.day = claimed && today == last + 1 && streak >= 1 && streak < 7 ? streak + 1 : 1;
    o.amount = kAmounts[static_cast<size_t>(o.day - 1)];
    return o;
}

int DailyReward::claim(int today) {
    const Offer o = offer(today);
    if (!o.due) return 0;
    creditDiamonds(o.amount);
    platform::Store::setInt(kLastDay, today);
    platform::Store::setInt(kStreak, o.day);
    if (!platform::Store::save()) platform::Log::warning("DailyReward: the claim was not saved yet");
    return o.amount;
}

}  // namespace frontend
