/*
 * Gathers the kernel names, the distribution's os-release values and the memory figures from
 * uname, small text files and system calls. system_info reads most of its files through rooted,
 * which puts the folder held in g_root in front, so system_info_root must be called before it to
 * have an effect. process_memory goes to read_file_text directly and ignores g_root. Both turn
 * "Key: value" text into a map with parse_meminfo, and memory_room reduces the process figures to
 * a single number of bytes.
 */
#include "platform/system_info.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>

namespace {

std::string g_root;

bool real_root() { return g_root.empty() || g_root == "/"; }

// The parts are joined as they stand, so a path must begin with a slash: root "/tmp/t" and
// "/etc/os-release" give "/tmp/t/etc/os-release".
std::string rooted(const std::string& path) { return real_root() ? path : g_root + path; }

bool read_file_text(const std::string& path, std::string& out, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text(limit, '\0');
  in.read(text.data(), std::streamsize(limit));
  // A file shorter than the limit sets eofbit and failbit, which is the normal case, so only
  // badbit counts as a failure. The length is then taken from gcount, because files under /proc
  // report a size of 0; a longer file is cut at the limit.
  if (in.bad()) return false;
  text.resize(size_t(in.gcount()));
  out = std::move(text);
  return true;
}

bool read_text(const std::string& path, std::string& out, size_t limit = 1 << 20) {
  return read_file_text(rooted(path), out, limit);
}

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  // Newlines are stripped at the end only, which is where a one-line /proc file has its own.
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n'))
    --b;
  return s.substr(a, b - a);
}

// "Key:   1234 kB" lines, values in bytes.
std::map<std::string, uint64_t> parse_meminfo(const std::string& text) {
  std::map<std::string, uint64_t> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    unsigned long long v = 0;
    char unit[8] = {0};
    // "MemTotal: 16 kB" gives n = 2 and 16 * 1024 = 16384. A line with text after the colon gives
    // n = 0 and is skipped, which lets /proc/self/status go through the same parser. The width 7
    // leaves room for the terminator in unit.
    const int n = std::sscanf(line.c_str() + colon + 1, "%llu %7s", &v, unit);
    if (n < 1) continue;
    const uint64_t scale = (n == 2 && (unit[0] == 'k' || unit[0] == 'K')) ? 1024u : 1u;
    out[key] = uint64_t(v) * scale;
  }
  return out;
}

}  // namespace

void system_info_root(const std::string& root) { g_root = root; }

std::string os_release_value(const std::string& raw) {
  const std::string v = trim(raw);
  std::string out;
  if (!v.empty() && v[0] == '\'') {
    const size_t end = v.find('\'', 1);
    // The text starts at index 1, so its length is end - 1: for 'ab' the closing quote is at 3 and
    // two characters are taken. Backslashes stay as they are here, and without a closing quote the
    // rest of the value is used.
    return v.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  }
  const bool quoted = !v.empty() && v[0] == '"';
  for (size_t i = quoted ? 1 : 0; i < v.size(); ++i) {
    const char c = v[i];
    if (quoted && c == '"') break;
    // The escaped character is consumed together with its backslash, so an escaped double quote
    // never reaches the test that ends the value. A backslash at the very end has nothing to
    // escape and is kept.
    if (c == '\\' && i + 1 < v.size()) {
      out += v[++i];
      continue;
    }
    out += c;
  }
  return out;
}

SystemInfo system_info() {
  SystemInfo info;
  struct utsname u {};
  if (::uname(&u) == 0) {
    info.kernel_name = u.sysname;
    info.kernel_release = u.release;
  }
  std::string text;
  if (!real_root() && read_text("/proc/sys/kernel/osrelease", text)) info.kernel_release = trim(text);

  // The second path is tried only when the first cannot be read; the two files are not merged.
  if (read_text("/etc/os-release", text) || read_text("/usr/lib/os-release", text)) {
    info.os_release = 1;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      const size_t eq = line.find('=');
      // line[0] is valid here, since a line in which '=' was found is not empty.
      if (eq == std::string::npos || line[0] == '#') continue;
      const std::string key = trim(line.substr(0, eq));
      const std::string value = os_release_value(line.substr(eq + 1));
      if (key == "PRETTY_NAME") info.pretty_name = value;
      else if (key == "NAME") info.name = value;
      else if (key == "VERSION_ID") info.version_id = value;
    }
  }

  if (read_text("/proc/meminfo", text)) {
    const auto m = parse_meminfo(text);
    auto get = [&](const char* k) {
      auto it = m.find(k);
      return it == m.end() ? uint64_t(0) : it->second;
    };
    info.from_meminfo = 1;
    info.mem_total = get("MemTotal");
    info.have_available = m.count("MemAvailable") ? 1 : 0;
    info.mem_available = info.have_available ? get("MemAvailable")
                                             : get("MemFree") + get("Buffers") + get("Cached");
    info.swap_total = get("SwapTotal");
    info.swap_free = get("SwapFree");
  } else if (real_root()) {
    struct sysinfo s {};
    if (::sysinfo(&s) == 0) {
      // sysinfo counts in units of mem_unit bytes; a unit of 0 is taken as 1 so the figures are
      // not wiped out. It has no page cache figure, so the available sum is free plus buffer
      // memory and have_available stays 0.
      const uint64_t unit = s.mem_unit ? s.mem_unit : 1;
      info.mem_total = uint64_t(s.totalram) * unit;
      info.mem_available = (uint64_t(s.freeram) + uint64_t(s.bufferram)) * unit;
      info.swap_total = uint64_t(s.totalswap) * unit;
      info.swap_free = uint64_t(s.freeswap) * unit;
    }
  }

  struct rlimit r {};
  const uint64_t unlimited = uint64_t(1) << 47;
  // This value also stays when getrlimit fails.
  info.address_limit = unlimited;
  if (::getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
    info.address_limit = uint64_t(r.rlim_cur);
  // Read from the real path whatever the root is, since the figures describe this running process.
  std::ifstream status("/proc/self/status");
  if (status) {
    text.assign(std::istreambuf_iterator<char>(status), std::istreambuf_iterator<char>());
    const auto m = parse_meminfo(text);
    auto it = m.find("VmSize");
    if (it != m.end()) info.address_used = it->second;
  }
  return info;
}

ProcessMemory process_memory() {
  ProcessMemory m;
  std::string text;
  // Small files: a short read limit keeps the call cheap enough for every grid request.
  const size_t limit = 65536;
  if (read_file_text("/proc/meminfo", text, limit)) {
    const auto f = parse_meminfo(text);
    auto get = [&](const char* k) {
      auto it = f.find(k);
      return it == f.end() ? uint64_t(0) : it->second;
    };
    if (f.count("MemAvailable")) {
      m.available = get("MemAvailable");
      m.have_available = 1;
    } else if (f.count("MemFree")) {
      m.available = get("MemFree") + get("Buffers") + get("Cached");
      m.have_available = 1;
    }
  } else {
    // Used only when /proc/meminfo cannot be read. A file that was read but has neither
    // MemAvailable nor MemFree leaves have_available at 0.
    struct sysinfo s {};
    if (::sysinfo(&s) == 0) {
      const uint64_t unit = s.mem_unit ? s.mem_unit : 1;
      m.available = (uint64_t(s.freeram) + uint64_t(s.bufferram)) * unit;
      m.have_available = 1;
    }
  }
  auto limit_of = [](int resource) -> uint64_t {
    struct rlimit r {};
    if (::getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return 0;
    return std::max<uint64_t>(uint64_t(r.rlim_cur), 1);  // a limit of 0 is still a limit
  };
  m.address_limit = limit_of(RLIMIT_AS);
  m.data_limit = limit_of(RLIMIT_DATA);
  if (read_file_text("/proc/self/status", text, limit)) {
    const auto f = parse_meminfo(text);
    auto it = f.find("VmSize");
    if (it != f.end()) m.address_used = it->second;
    it = f.find("VmData");
    if (it != f.end()) m.data_used = it->second;
  }
  return m;
}

uint64_t memory_room(const ProcessMemory& m) {
  uint64_t room = m.have_available ? m.available : std::numeric_limits<uint64_t>::max();
  auto below = [&room](uint64_t limit, uint64_t used) {
    // Use above the limit gives 0 instead of wrapping round. With 800 available, an address limit
    // of 1000 with 400 used leaves room for 600; a data limit of 500 with 500 used then brings it
    // to 0.
    if (limit) room = std::min(room, limit > used ? limit - used : 0);
  };
  below(m.address_limit, m.address_used);
  below(m.data_limit, m.data_used);
  return room;
}

uint64_t process_memory_available() { return memory_room(process_memory()); }
