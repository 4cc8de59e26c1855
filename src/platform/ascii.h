// ASCII-only character helpers: bytes >= 0x80 (CP932 lead and trail bytes) are never folded.
#pragma once
#include <string>
#include <string_view>

inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
inline bool ascii_is_blank(char c) { return c == ' ' || c == '\t'; }

inline bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

// True when s starts with prefix, ignoring ASCII case.
inline bool ascii_istarts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && ascii_iequals(s.substr(0, prefix.size()), prefix);
}

// The text as one line: each run of line ends (CR, LF) with text before and after it
// becomes " - " (a message of several lines said where one line stands for one event); a
// run at the start or the end is kept as it is.
inline std::string one_line(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\n' && text[i] != '\r') {
      out += text[i++];
      continue;
    }
    const size_t run = i;
    while (i < text.size() && (text[i] == '\n' || text[i] == '\r')) ++i;
    if (i < text.size() && run > 0) out += " - ";
    else out += text.substr(run, i - run);
  }
  return out;
}
