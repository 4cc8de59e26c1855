/*
 * Reads the wall clock as broken-down local time, unless a fixed time has been set, which then
 * comes back unchanged until it is lifted.
 */
#include "platform/local_time.h"

#include <sys/time.h>

#include <ctime>

namespace {
bool g_fixed = false;
LocalTime g_fixed_time;
}  // namespace

LocalTime get_local_time() {
  if (g_fixed) return g_fixed_time;
  struct timeval tv;
  ::gettimeofday(&tv, nullptr);
  std::time_t t = tv.tv_sec;
  std::tm tm{};
  ::localtime_r(&t, &tm);
  LocalTime lt;
  // tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 becomes year 2024,
  // month 1.
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  lt.millisecond = int(tv.tv_usec / 1000);
  lt.weekday = tm.tm_wday;
  return lt;
}

void local_time_fix(const LocalTime& t) {
  g_fixed_time = t;
  g_fixed = true;
}

void local_time_unfix() { g_fixed = false; }
