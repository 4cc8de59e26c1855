// Local wall-clock time; tests fix it.
#pragma once

struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
  int weekday = 4;  // 0 Sunday
};

LocalTime get_local_time();
void local_time_fix(const LocalTime& t);
void local_time_unfix();
