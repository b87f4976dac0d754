/*
 * Converts a moment to Gregorian calendar fields in ICU's default time zone by way of ICU's
 * millisecond-based UDate.
 */
#include "core/results/local_time.hpp"

#include "core/util/error.hpp"

#include <unicode/gregocal.h>

namespace quillmark::results {

LocalTime localTimeOf(std::chrono::system_clock::time_point time) {
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar calendar(status);
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
  calendar.setTime(static_cast<UDate>(milliseconds.count()), status);
  const auto field = [&](UCalendarDateFields which) { return calendar.get(which, status); };
  // ICU counts months from 0, so January reads 0 and is stored as 1.
  LocalTime local{field(UCAL_YEAR), field(UCAL_MONTH) + 1, field(UCAL_DATE), field(UCAL_HOUR_OF_DAY),
                  field(UCAL_MINUTE)};
  // The status is checked once, after every field has been read.
  if (U_FAILURE(status)) throw util::Error(util::ErrorKind::Internal, "Could not read the local time");
  return local;
}

}  // namespace quillmark::results
