/*
 * Converts dates to day counts, steps through weekend days, and derives the printed meeting and
 * day numbers from the date alone, so that a date carries the same numbers wherever it appears.
 */
#include "tools/sample/sample_calendar.h"

#include <algorithm>

namespace pavu::sample {

namespace chr = std::chrono;

chr::sys_days to_days(const CalendarDate& date) {
  return chr::sys_days{chr::year{date.year} / chr::month{static_cast<unsigned>(date.month)} /
                       chr::day{static_cast<unsigned>(date.day)}};
}

bool is_weekend(chr::sys_days day) {
  chr::weekday weekday{day};
  return weekday == chr::Saturday || weekday == chr::Sunday;
}

DateFields date_fields(chr::sys_days days) {
  chr::year_month_day ymd{days};
  int year = static_cast<int>(ymd.year()), month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  int meeting = 1 + (month - 1) * 5 / 12;
  // Saturday the 14th gives 13 / 7 * 2 + 1 = 3. From the 29th on the sum is 9 or 10 and is held at
  // 8.
  int day_number = std::clamp((day - 1) / 7 * 2 + (chr::weekday{days} == chr::Sunday ? 2 : 1), 1, 8);
  return {year % 100, month, day, meeting, day_number};
}

chr::sys_days weekend_day(const CalendarDate& first, int date_index) {
  chr::sys_days day = to_days(first);
  for (int i = 0; i < date_index; ++i) {
    do day += chr::days{1};
    while (!is_weekend(day));
  }
  return day;
}

}  // namespace pavu::sample
