#include "platform/file_utilities.h"

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <sys/stat.h>
#include <vector>

#include "platform/ascii.h"

int resolve_shortcut(std::string&) { return 0; }

int expand_long_path(const std::string& path, std::string& out) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return 0;
  out = path;
  return 1;
}

size_t find_last_char(const std::string& text, char c) { return text.rfind(c); }

namespace {

// The "C" locale, made once; null when the system cannot make it.
locale_t c_locale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return loc;
}

}  // namespace

std::string format_double(const char* format, double value) {
  if (!format) return "";
  // The calling thread alone uses the "C" locale while the number is written.
  const locale_t loc = c_locale();
  const locale_t previous = loc ? uselocale(loc) : locale_t(0);
  char small[128];
  int n = std::snprintf(small, sizeof small, format, value);
  std::string out;
  if (n >= 0 && size_t(n) < sizeof small) {
    out.assign(small, size_t(n));
  } else if (n >= 0) {
    std::vector<char> big(size_t(n) + 1);
    std::snprintf(big.data(), big.size(), format, value);
    out.assign(big.data(), size_t(n));
  }
  if (loc) uselocale(previous);
  return out;
}

int match_extension_list(const void* module, const std::string& name, const std::string& list) {
  if (!module) return 0;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    // The entry's text after its dot is the suffix: ".BB" takes "X.bb" and "X.ABB" alike.
    const size_t from = start < end && list[start] == '.' ? start + 1 : start;
    const size_t n = end - from;
    if (n > 0 && n <= name.size()) {
      bool same = true;
      for (size_t i = 0; i < n && same; ++i)
        same = ascii_upper(name[name.size() - n + i]) == ascii_upper(list[from + i]);
      if (same) return 1;
    }
    start = end + 1;
  }
  return 0;
}
