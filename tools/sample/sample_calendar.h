// The calendar of generated meeting days: days fall on Saturdays and Sundays, and every date carries the
// meeting number and day number that the race cards and past-race blocks print.
#pragma once

#include <chrono>

namespace pavu::sample {

struct CalendarDate {
  int year = 1996;  // four digits
  int month = 12;
  int day = 14;
};

std::chrono::sys_days to_days(const CalendarDate& date);

bool is_weekend(std::chrono::sys_days day);

// A date as the files write it.
struct DateFields {
  int year2 = 0, month = 0, day = 0;
  int meeting_number = 0, day_number = 0;
};

DateFields date_fields(std::chrono::sys_days day);

// The date_index-th weekend day from `first` on (first itself is index 0, whatever its weekday).
std::chrono::sys_days weekend_day(const CalendarDate& first, int date_index);

}  // namespace pavu::sample
