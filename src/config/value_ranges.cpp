/*
 * Checks numbers against inclusive ranges, substituting a fallback if asked, and words a range in
 * English or Japanese.
 */
#include "config/value_ranges.h"

#include <charconv>

namespace {

// The shortest decimals that give the value back ("0.0001", "360", "-99999.999").
std::string shortest(double v) {
  char buf[64];
  // Without fixed, 0.0001 would come out as "1e-04".
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  // to_chars writes no terminating null; r.ptr marks the end.
  return std::string(buf, r.ptr);
}

}  // namespace

bool value_in_range(double v, const ValueRange& range) { return v >= range.lo && v <= range.hi; }

std::string range_text(const ValueRange& range, bool english) {
  if (english) return "from " + shortest(range.lo) + " to " + shortest(range.hi);
  return shortest(range.lo) + " から " + shortest(range.hi) + " まで";
}

double in_range_or(double v, const ValueRange& range, double fallback) {
  // NaN also gives the fallback, which is itself not range-checked.
  return value_in_range(v, range) ? v : fallback;
}
