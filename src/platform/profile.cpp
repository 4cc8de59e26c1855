#include "platform/profile.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/files.h"

namespace {

// One line of the file: its content without the line end, and the line end as found.
struct ProfileLine {
  std::string_view text;
  std::string_view eol;
};

// The file's text through the one input door: a regular file of at most kProfileMaxBytes.
bool read_whole(const std::string& file, std::string& data) {
  return read_whole_file(file, kProfileMaxBytes, data) == 1;
}

std::vector<ProfileLine> split_lines(std::string_view data) {
  std::vector<ProfileLine> lines;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    size_t end = nl == std::string_view::npos ? data.size() : nl;
    size_t text_end = (end > pos && data[end - 1] == '\r') ? end - 1 : end;
    size_t next = nl == std::string_view::npos ? data.size() : nl + 1;
    lines.push_back({data.substr(pos, text_end - pos), data.substr(text_end, next - text_end)});
    pos = next;
  }
  return lines;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && ascii_is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (ascii_is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The section name of a "[name]" line, or false for any other line.
bool section_name(std::string_view line, std::string_view& name) {
  std::string_view t = trim(line);
  if (t.empty() || t.front() != '[') return false;
  size_t close = t.find(']');
  name = trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  return true;
}

// Splits "key = value"; a line without "=" is a key with an empty value.
void key_value(std::string_view line, std::string_view& key, std::string_view& value) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) {
    key = trim(line);
    value = {};
  } else {
    key = trim(line.substr(0, eq));
    value = trim(line.substr(eq + 1));
  }
}

struct Location {
  int section = -1;         // index of the section header line
  int key = -1;             // index of the key line
  int last_in_section = -1; // last non-blank line of the section
};

Location locate(const std::vector<ProfileLine>& lines, std::string_view section,
                std::string_view key) {
  Location loc;
  bool inside = false;
  for (int i = 0; i < int(lines.size()); ++i) {
    std::string_view name;
    if (section_name(lines[i].text, name)) {
      if (inside) break;  // the first matching section wins
      if (ascii_iequals(name, section)) {
        inside = true;
        loc.section = loc.last_in_section = i;
      }
      continue;
    }
    if (!inside) continue;
    if (!trim(lines[i].text).empty()) loc.last_in_section = i;
    std::string_view k, v;
    key_value(lines[i].text, k, v);
    if (!k.empty() && ascii_iequals(k, key)) {
      loc.key = i;
      break;
    }
  }
  return loc;
}

// The value of the key line, its enclosing quotes removed, cut to size - 1 bytes.
std::string lookup(const std::string& data, bool read, const std::string& section,
                   const std::string& key, const std::string& def, int size) {
  std::string result = def;
  if (read) {
    std::vector<ProfileLine> lines = split_lines(data);
    Location loc = locate(lines, section, key);
    if (loc.key >= 0) {
      std::string_view k, v;
      key_value(lines[loc.key].text, k, v);
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      result.assign(v);
    }
  }
  if (size < 1) size = 1;
  if (result.size() > size_t(size - 1)) result.resize(size - 1);
  return result;
}

}  // namespace

std::string profile_get_string(const std::string& section, const std::string& key,
                               const std::string& def, const std::string& file, int size) {
  std::string data;
  const bool read = read_whole(file, data);
  return lookup(data, read, section, key, def, size);
}

ProfileText::ProfileText(const std::string& file) : file_(file) {
  read_ = read_whole(file, data_);
}

std::string ProfileText::get(const std::string& section, const std::string& key,
                             const std::string& def, int size) const {
  return lookup(data_, read_, section, key, def, size);
}

namespace {

// The file's text with key=value placed as profile_write_string places it.
std::string with_entry(const std::string& data, const std::string& section,
                       const std::string& key, const std::string& value) {
  std::vector<ProfileLine> lines = split_lines(data);
  std::string eol = "\n";
  for (const ProfileLine& l : lines)
    if (!l.eol.empty()) {
      eol.assign(l.eol);
      break;
    }

  std::string entry = key + "=" + value;
  Location loc = locate(lines, section, key);
  std::string out;
  out.reserve(data.size() + entry.size() + section.size() + 8);
  auto emit_range = [&](int from, int to) {  // lines [from, to) as they were
    for (int i = from; i < to; ++i) {
      out.append(lines[i].text);
      out.append(lines[i].eol);
    }
  };
  if (loc.key >= 0) {
    emit_range(0, loc.key);
    out += entry;
    out.append(lines[loc.key].eol);
    emit_range(loc.key + 1, int(lines.size()));
  } else if (loc.section >= 0) {
    int after = loc.last_in_section;
    emit_range(0, after + 1);
    if (lines[after].eol.empty()) out += eol;
    out += entry;
    out += eol;
    emit_range(after + 1, int(lines.size()));
  } else {
    out = data;
    if (!out.empty() && out.back() != '\n') out += eol;
    out += "[" + section + "]" + eol + entry + eol;
  }
  return out;
}

int write_through_temp(const std::string& file, const std::string& out) {
  TempOutput t;
  if (!temp_output_open(t, file)) return 0;
  if (!out.empty() && std::fwrite(out.data(), 1, out.size(), t.file) != out.size()) {
    temp_output_abandon(t);
    return 0;
  }
  return temp_output_commit(t);
}

}  // namespace

int profile_write_string(const std::string& section, const std::string& key,
                         const std::string& value, const std::string& file) {
  return profile_write_strings({{section, key, value}}, file);
}

int profile_write_strings(const std::vector<ProfileEntry>& entries, const std::string& file) {
  // Never read or replaced: a device or a pipe (the read could wait or never end).
  if (!replaceable_file_kind(file)) return 0;
  std::string data;
  bool existed = read_whole(file, data);
  if (!existed && file_exists(file)) return 0;  // unreadable: never overwrite it blindly
  for (const ProfileEntry& e : entries) data = with_entry(data, e.section, e.key, e.value);
  return write_through_temp(file, data);
}
