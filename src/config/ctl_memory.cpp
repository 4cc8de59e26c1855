// Write-back of the controller file's "MEMORY" lines: the D, H or work-offset lines are
// replaced from the tables, missing ones appended, every other byte copied as it stands.
// The new text goes to "<file>.new", the old file is kept as "<file>.bak", and only a
// completely written ".new" replaces the file (the file a link names, keeping the link).
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "config/definition_files.h"
#include "config/definition_lines.h"
#include "config/tokens.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_codes.h"
#include "records/config_defs.h"
#include "records/nc.h"

namespace {

constexpr size_t kMaxControllerFile = size_t(64) << 20;  // refuse anything larger

// One line chunk as the reader sees it: at most 1023 bytes, ending after an LF.
struct RawLine {
  std::string body;  // without its line end
  std::string end;   // "\n", "\r\n" or "" (a last line without line end, or a long chunk)
};

// The controller file's bytes through the one input door (a regular file, bounded); the
// cause of a failure is kept for the box.
int read_controller_bytes(const std::string& path, std::string& out) {
  if (read_whole_file(path, kMaxControllerFile, out)) return 1;
  // A file that has gone says so with the box alone.
  if (errno != ENOENT) set_last_file_error(errno ? errno : EIO);
  return 0;
}

std::vector<RawLine> split_lines(const std::string& text) {
  std::vector<RawLine> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t limit = std::min(text.size(), i + size_t(kDefinitionLineSize - 1));
    size_t j = i;
    while (j < limit && text[j] != '\n') ++j;
    RawLine line;
    if (j < limit) {  // an LF within the chunk
      size_t body_end = (j > i && text[j - 1] == '\r') ? j - 1 : j;
      line.body = text.substr(i, body_end - i);
      line.end = text.substr(body_end, j + 1 - body_end);
      i = j + 1;
    } else {
      line.body = text.substr(i, limit - i);
      i = limit;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The file's own line end: that of its first line, LF when it has none.
std::string file_line_end(const std::vector<RawLine>& lines) {
  for (const RawLine& l : lines)
    if (!l.end.empty()) return l.end;
  return "\n";
}

// "%f" without the locale: six decimals.
std::string fixed6(double v) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  return std::string(buf, r.ptr);
}

std::string two_digits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

// The kind word of a "MEMORY" line: the cursor behind "MEMORY" and its blanks, or -1.
int memory_kind_at(const std::string& parsed) {
  if (!begins_with_nocase(parsed.c_str(), "MEMORY")) return -1;
  int c = 6;
  skip_blank_equals(c, parsed.c_str());
  return c;
}

// The text being written: copied and replaced lines, then the appended ones, which take
// the file's line end and start on a line of their own.
struct Rewrite {
  std::string text;
  std::string line_end;
  bool ends_in_line_end = true;

  void copy(const RawLine& l) {
    text += l.body;
    text += l.end;
    ends_in_line_end = !l.end.empty();
  }
  void replace(const RawLine& l, const std::string& line) {
    if (line.empty()) return;  // the line is dropped
    text += line;
    text += l.end;
    ends_in_line_end = !l.end.empty();
  }
  void append(const std::string& line) {
    if (line.empty()) return;
    if (!ends_in_line_end) text += line_end;
    text += line + line_end;
    ends_in_line_end = true;
  }
};

// The box of a write-back that failed; the cause of a failed file operation under it.
void show_write_protect(const std::string& path) {
  const std::string text = AppState.english_ui ? "Write protect" : "書き込み保護されています";
  const std::string cause = file_error_text(last_file_error());
  message_box(cause.empty() ? text : text + "\n" + cause, path, MB_OK | MB_TOPMOST);
}

int write_whole_file(const std::string& path, const std::string& bytes) {
  TempOutput out;
  if (!temp_output_open(out, path)) return 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out.file) != bytes.size()) {
    temp_output_abandon(out);
    return 0;
  }
  return temp_output_commit(out);
}

// Rewrites the controller file: `rewrite_line` gives a line's replacement ("" drops it) or
// returns false to keep it; `append_lines` then adds the missing lines.
template <class RewriteLine, class AppendLines>
int rewrite_controller_file(RewriteLine rewrite_line, AppendLines append_lines) {
  const std::string& path = DefinitionFiles.ctl_path;
  // A controller file that is a link stays one: the file it names is rewritten, with the
  // ".new" and ".bak" beside it. A file the user may not write is left as it is.
  set_last_file_error(0);  // a cause reported below is this write's own
  const std::string file = path.empty() ? path : output_file_path(path);
  std::string old_bytes;
  if (file.empty() || !may_replace_file(file) || !read_controller_bytes(file, old_bytes)) {
    show_write_protect(path);
    return 0;
  }
  std::vector<RawLine> lines = split_lines(old_bytes);
  Rewrite out;
  out.line_end = file_line_end(lines);
  for (const RawLine& l : lines) {
    std::string parsed = l.body + "\n";  // the reader's view of the line
    std::string replacement;
    if (rewrite_line(parsed.c_str(), replacement))
      out.replace(l, replacement);
    else
      out.copy(l);
  }
  append_lines(out);

  // Both are this writer's own: whatever has their names is replaced, never written
  // through, and both take the controller file's mode and owner.
  const std::string new_path = file + ".new", bak_path = file + ".bak";
  // A device or pipe of those names is no file of this writer's: it is kept.
  if (!replaceable_file_kind(new_path) || !replaceable_file_kind(bak_path)) {
    show_write_protect(path);
    return 0;
  }
  remove_file(new_path);
  bool ok = write_whole_file(new_path, out.text) && copy_file_attributes(file, new_path);
  if (ok) {
    remove_file(bak_path);
    ok = write_whole_file(bak_path, old_bytes) && copy_file_attributes(file, bak_path) &&
         rename_file(new_path, file);
  }
  if (!ok) {
    remove_file(new_path);
    show_write_protect(path);
    return 0;
  }
  record_definition_stamp(path, DefinitionFiles.ctl_time, DefinitionFiles.ctl_size);
  return 1;
}

// The line of offset n of the D (which 0) or H (1) table; "" when it is not written.
std::string tool_offset_line(int which, int n) {
  const ToolOffsetMemoryRecord& m = ToolOffsetMemory;
  double geometry = which ? m.h_geometry[size_t(n)] : m.d_geometry[size_t(n)];
  double wear = which ? m.h_wear[size_t(n)] : m.d_wear[size_t(n)];
  std::string head = std::string("MEMORY ") + (which ? "H" : "D") + two_digits(n) + "= ";
  if (ControllerDef.offset_memory_type == 1) return geometry != 0.0 ? head + fixed6(geometry) : "";
  return geometry != 0.0 || wear != 0.0 ? head + fixed6(geometry) + "," + fixed6(wear) : "";
}

bool work_offset_zero(int entry) {
  for (double v : WorkOffsets.table[size_t(entry)])
    if (v != 0.0) return false;
  return true;
}

// "MEMORY WK<n>= (x,y,z)" or, with g5 set, "MEMORY G5<n>= (...)"; "" when all are zero.
std::string work_offset_line(int entry, const char* word, int n) {
  if (work_offset_zero(entry)) return "";
  const auto& v = WorkOffsets.table[size_t(entry)];
  return std::string("MEMORY ") + word + std::to_string(n) + "= (" + fixed6(v[0]) + "," +
         fixed6(v[1]) + "," + fixed6(v[2]) + ")";
}

}  // namespace

int write_tool_offset_memory(int which) {
  which = which ? 1 : 0;
  const char letter = which ? 'H' : 'D';
  std::array<bool, 1000> written{};
  return rewrite_controller_file(
      [&](const char* line, std::string& replacement) {
        int c = memory_kind_at(line);
        if (c < 0 || ascii_upper(line[c]) != letter) return false;
        int n = read_digits(line + c + 1);  // the number as the reader takes it
        if (n > 999) return false;
        replacement = tool_offset_line(which, n);
        written[size_t(n)] = true;
        return true;
      },
      [&](Rewrite& out) {
        for (int n = 1; n <= 999; ++n)
          if (!written[size_t(n)]) out.append(tool_offset_line(which, n));
      });
}

int write_work_offset_memory() {
  constexpr int kEntries = int(std::tuple_size<decltype(WorkOffsets.table)>::value);
  std::array<bool, kEntries> written{};
  return rewrite_controller_file(
      [&](const char* line, std::string& replacement) {
        int c = memory_kind_at(line);
        if (c < 0) return false;
        bool wk = word_at(line, c, "WK");
        if (!wk && !word_at(line, c, "G5")) return false;
        int n = read_digits(line + c + 2);
        int entry = wk ? n : n - 3;
        if (entry < 0 || entry >= kEntries) return false;
        replacement = work_offset_line(entry, wk ? "WK" : "G5", n);
        written[size_t(entry)] = true;
        return true;
      },
      [&](Rewrite& out) {
        for (int n = 1; n < kEntries; ++n) {
          if (written[size_t(n)]) continue;
          if (ControllerDef.controller_type == kStandardController && n <= 6)
            out.append(work_offset_line(n, "G5", n + 3));
          else
            out.append(work_offset_line(n, "WK", n));
        }
      });
}
