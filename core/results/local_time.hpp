#pragma once
// Calendar fields of a moment in the user's time zone (ICU's default zone), Gregorian whatever
// the locale's own calendar: export names and dates read the same everywhere.

#include <chrono>

namespace quillmark::results {

struct LocalTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;
  int hour = 0;
  int minute = 0;
};

// Throws util::Error (Internal) when ICU cannot build a calendar.
LocalTime localTimeOf(std::chrono::system_clock::time_point time);

}  // namespace quillmark::results
