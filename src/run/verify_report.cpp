#include "run/verify_report.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "config/settings.h"
#include "config/tool_table.h"
#include "engine/removed_volume.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "records/nc.h"
#include "records/nc_motion.h"
#include "records/run.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "run/output_files.h"
#include "platform/paths.h"
#include "platform/spawn.h"
#include "platform/window.h"
#include "engine/outbound.h"
#include "run/outbound.h"

namespace {

constexpr const char* kTemplateName = "verify_form.def";
constexpr int kTemplateLineMax = 1023;

// Fraction dropped, kept inside the int range (the report's integers are "%d").
int truncated(double v) {
  if (!std::isfinite(v)) return 0;
  return int(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX)));
}
int rounded(double v) { return truncated(v + 0.5); }
// The sum of two rounded values ("$LEN", "$TIME"), kept inside the int range.
int rounded_sum(double a, double b) {
  return int(std::clamp<int64_t>(int64_t(rounded(a)) + rounded(b), INT_MIN, INT_MAX));
}

void put_int(std::string& out, const char* format, int v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, v);
  out += buf;
}

// "%<width>.<precision>f" without regard to the locale.
void put_fixed(std::string& out, double v, int width, int precision) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
  const size_t n = r.ec == std::errc() ? size_t(r.ptr - buf) : 0;
  if (n < size_t(width)) out.append(size_t(width) - n, ' ');
  out.append(buf, n);
}

void put_triple(std::string& out, const std::array<double, 3>& v) {
  out += '(';
  put_fixed(out, v[0], 9, 3);
  out += ',';
  put_fixed(out, v[1], 9, 3);
  out += ',';
  put_fixed(out, v[2], 9, 3);
  out += ')';
}

// A feed or spindle extreme, truncated, right-aligned in width; "None" there when the
// program gave none (F0 or no F word, no S word), where the check's start values stand.
void put_extreme(std::string& out, int width, double v) {
  char buf[48];
  if (v == kCheckMaxUnset || v == kCheckMinUnset)
    std::snprintf(buf, sizeof buf, "%*s", width, "None");
  else
    std::snprintf(buf, sizeof buf, "%*d", width, truncated(v));
  out += buf;
}

// The decimal number written right after a keyword; -1 when there is none or it is long.
int number_after(const char* p) {
  int n = 0, digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (++digits > 6) return -1;
    n = n * 10 + (*p - '0');
  }
  return digits ? n : -1;
}

// The head of a tool slot line: slot number and tool.
void put_slot_head(std::string& out, int slot, int tool) {
  put_int(out, "%3d | ", slot);
  put_int(out, tool >= 100 ? "T%3d |" : "T%02d  |", tool);
}

enum Key {
  K_DCODE, K_HCODE, K_TCODE, K_GCODEW, K_GCODE, K_MCODE, K_NC, K_TTL, K_CTL, K_MTL,
  K_LENR, K_LENF, K_LEN1, K_LEN2, K_LEN, K_EP_INFO, K_EP_SUMMERY,
  K_TIMER, K_TIMEF, K_TIME1, K_TIME2, K_TIME, K_TIMR, K_TIMF, K_TIM1, K_TIM2, K_TIM,
  K_MAX2E, K_MAX2, K_MAXE, K_MAX, K_MAXS, K_MIN2E, K_MIN2, K_MINE, K_MIN,
  K_MAXF2, K_MAXF, K_MINF, K_RAPIDFEEDRATE, K_RAPIDF, K_SIZE, K_LINES, K_EXOFS, K_G5, K_WK,
  K_VOLUME
};

struct Keyword {
  const char* text;
  int taken;  // characters the keyword takes from the line
  Key key;
  int axis;   // X, Y, Z of the extent keywords and "$RAPIDF"
};

// In the order they are compared: a longer keyword before the shorter one it starts with.
const Keyword kKeywords[] = {
    {"$DCODE", 6, K_DCODE, 0},     {"$HCODE", 6, K_HCODE, 0},    {"$TCODE", 6, K_TCODE, 0},
    {"$GCODEW", 7, K_GCODEW, 0},   {"$GCODE", 6, K_GCODE, 0},    {"$MCODE", 6, K_MCODE, 0},
    {"$NC", 3, K_NC, 0},           {"$TTL", 4, K_TTL, 0},        {"$CTL", 4, K_CTL, 0},
    {"$MTL", 4, K_MTL, 0},         {"$LENR", 5, K_LENR, 0},      {"$LENF", 5, K_LENF, 0},
    {"$LEN1", 5, K_LEN1, 0},       {"$LEN2", 5, K_LEN2, 0},      {"$LEN", 4, K_LEN, 0},
    {"$EP_INFO", 8, K_EP_INFO, 0}, {"$EP_SUMMERY", 11, K_EP_SUMMERY, 0},
    {"$TIMER", 6, K_TIMER, 0},     {"$TIMEF", 6, K_TIMEF, 0},    {"$TIME1", 6, K_TIME1, 0},
    {"$TIME2", 6, K_TIME2, 0},     {"$TIME", 5, K_TIME, 0},      {"$TIMR", 5, K_TIMR, 0},
    {"$TIMF", 5, K_TIMF, 0},       {"$TIM1", 5, K_TIM1, 0},      {"$TIM2", 5, K_TIM2, 0},
    {"$TIM", 4, K_TIM, 0},
    {"$MAXX2E", 7, K_MAX2E, 0},    {"$MAXX2", 6, K_MAX2, 0},     {"$MAXXE", 6, K_MAXE, 0},
    {"$MAXX", 5, K_MAX, 0},
    {"$MAXY2E", 7, K_MAX2E, 1},    {"$MAXY2", 6, K_MAX2, 1},     {"$MAXYE", 6, K_MAXE, 1},
    {"$MAXY", 5, K_MAX, 1},
    {"$MAXZ2E", 7, K_MAX2E, 2},    {"$MAXZ2", 6, K_MAX2, 2},     {"$MAXZE", 6, K_MAXE, 2},
    {"$MAXZ", 5, K_MAX, 2},        {"$MAXS", 5, K_MAXS, 0},
    {"$MINX2E", 7, K_MIN2E, 0},    {"$MINX2", 6, K_MIN2, 0},     {"$MINXE", 6, K_MINE, 0},
    {"$MINX", 5, K_MIN, 0},
    {"$MINY2E", 7, K_MIN2E, 1},    {"$MINY2", 6, K_MIN2, 1},     {"$MINYE", 6, K_MINE, 1},
    {"$MINY", 5, K_MIN, 1},
    {"$MINZ2E", 7, K_MIN2E, 2},    {"$MINZ2", 6, K_MIN2, 2},     {"$MINZE", 6, K_MINE, 2},
    {"$MINZ", 5, K_MIN, 2},
    {"$MAXF2", 6, K_MAXF2, 0},     {"$MAXF", 5, K_MAXF, 0},      {"$MINF", 5, K_MINF, 0},
    {"$RAPIDFEEDRATE", 14, K_RAPIDFEEDRATE, 0},
    {"$RAPIDFX", 8, K_RAPIDF, 0},  {"$RAPIDFY", 8, K_RAPIDF, 1}, {"$RAPIDFZ", 8, K_RAPIDF, 2},
    {"$SIZE", 5, K_SIZE, 0},       {"$LINES", 6, K_LINES, 0},    {"$EXOFS", 8, K_EXOFS, 0},
    {"$G5", 5, K_G5, 0},           {"$WK", 5, K_WK, 0},          {"$VOLUME", 7, K_VOLUME, 0},
};

bool matches(const char* at, const char* keyword) {
  for (; *keyword; ++at, ++keyword)
    if (!*at || ascii_upper(*at) != ascii_upper(*keyword)) return false;
  return true;
}

// Size of the NC file in bytes as the report writes it.
void put_nc_size(std::string& out) {
  int64_t mtime = 0, size = 0;
  if (!file_stamp(NcSelection.path, &mtime, &size) || size < 0) size = 0;
  char buf[32];
  if (size < (int64_t(1) << 32))
    std::snprintf(buf, sizeof buf, "%9u", unsigned(size));
  else
    std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(size));
  out += buf;
}

void put_slots(std::string& out, bool summary) {
  const CheckResultsRecord& r = CheckResults;
  const int count = std::clamp(r.tool_count, 0, kCheckSlotMax);
  for (int i = 1; i <= count; ++i) {
    const size_t s = size_t(i - 1);
    put_slot_head(out, i, r.tools[s]);
    if (summary) {
      put_int(out, " %8d |", rounded(r.tool_cut_length[s]));
      put_int(out, " %8d |", rounded(r.tool_length[s]));
    }
    write_hms(out, rounded(r.tool_time[s]));
    out += '\n';
  }
}

// The value of a keyword; at is the "$" of the keyword in the line.
void put_value(std::string& out, const Keyword& k, const char* at) {
  CheckResultsRecord& r = CheckResults;
  const auto& external = WorkOffsets.table[0];
  const size_t a = size_t(k.axis);
  switch (k.key) {
    case K_DCODE: write_code_list(out, 1, 999, r.d_used.data(), r.d_used.size()); break;
    case K_HCODE: write_code_list(out, 1, 999, r.h_used.data(), r.h_used.size()); break;
    case K_TCODE:
      write_code_list(out, 1, DefineSettings.max_magazine, ToolTable.used_flags.data(),
                      ToolTable.used_flags.size());
      break;
    case K_GCODEW:
      write_code_list(out, 54, 59, r.g_seen.data(), r.g_seen.size());
      std::fill(r.g_seen.begin() + 54, r.g_seen.begin() + 60, uint8_t(0));
      break;
    case K_GCODE: write_code_list(out, 0, 199, r.g_seen.data(), r.g_seen.size()); break;
    case K_MCODE: write_code_list(out, 0, 199, r.m_seen.data(), r.m_seen.size()); break;
    case K_NC: out += NcSelection.path; break;
    case K_TTL: out += DefinitionFiles.ttl_path; break;
    case K_CTL: out += DefinitionFiles.ctl_path; break;
    case K_MTL: out += DefinitionFiles.mtl_path; break;
    case K_LENR: put_int(out, "%7d", rounded(r.rapid_length)); break;
    case K_LENF: put_int(out, "%7d", rounded(r.cut_length)); break;
    case K_LEN1: put_int(out, "%7d", rounded(r.g00_length)); break;
    case K_LEN2: put_int(out, "%7d", rounded(r.feed_length)); break;
    case K_LEN: put_int(out, "%7d", rounded_sum(r.g00_length, r.feed_length)); break;
    case K_EP_INFO: put_slots(out, false); break;
    case K_EP_SUMMERY: put_slots(out, true); break;
    case K_TIMER: put_int(out, "%7d", rounded(r.rapid_time)); break;
    case K_TIMEF: put_int(out, "%7d", rounded(r.cut_time)); break;
    case K_TIME1: put_int(out, "%7d", rounded(r.g00_time)); break;
    case K_TIME2: put_int(out, "%7d", rounded(r.feed_time)); break;
    case K_TIME: put_int(out, "%7d", rounded_sum(r.g00_time, r.feed_time)); break;
    case K_TIMR: write_hms(out, rounded(r.rapid_time)); break;
    case K_TIMF: write_hms(out, rounded(r.cut_time)); break;
    case K_TIM1: write_hms(out, rounded(r.g00_time)); break;
    case K_TIM2: write_hms(out, rounded(r.feed_time)); break;
    case K_TIM: write_hms(out, rounded_sum(r.g00_time, r.feed_time)); break;
    case K_MAX2E: put_fixed(out, r.cut_max[a] - external[a], 9, 3); break;
    case K_MAX2: put_fixed(out, r.cut_max[a], 9, 3); break;
    case K_MAXE: put_fixed(out, r.max[a] - external[a], 9, 3); break;
    case K_MAX: put_fixed(out, r.max[a], 9, 3); break;
    case K_MAXS: put_extreme(out, 8, r.max_spindle); break;
    case K_MIN2E: put_fixed(out, r.cut_min[a] - external[a], 9, 3); break;
    case K_MIN2: put_fixed(out, r.cut_min[a], 9, 3); break;
    case K_MINE: put_fixed(out, r.min[a] - external[a], 9, 3); break;
    case K_MIN: put_fixed(out, r.min[a], 9, 3); break;
    case K_MAXF2: put_extreme(out, 7, r.max_cut_feed); break;
    case K_MAXF: put_extreme(out, 7, r.max_feed); break;
    case K_MINF: put_extreme(out, 7, r.min_feed); break;
    case K_RAPIDFEEDRATE:
      if (DefineSettings.rapid_feedrate == 999999999.0) out += "NO";
      else put_int(out, "%7d", truncated(DefineSettings.rapid_feedrate));
      break;
    case K_RAPIDF: put_int(out, "%7d", truncated(double(MachineDef.rapid_speed[a]))); break;
    case K_SIZE: put_nc_size(out); break;
    case K_LINES: put_int(out, "%8d", r.line_count); break;
    case K_EXOFS: put_triple(out, external); break;
    case K_G5: {
      const int n = number_after(at + 3);
      if (n >= 4 && n <= 9) put_triple(out, WorkOffsets.table[size_t(n - 3)]);
      break;
    }
    case K_WK: {
      // A number that names no entry of the table writes nothing.
      const int n = number_after(at + 3);
      if (n >= 0 && size_t(n) < WorkOffsets.table.size()) put_triple(out, WorkOffsets.table[size_t(n)]);
      break;
    }
    case K_VOLUME:
      calc_removed_volume();
      put_fixed(out, WorkModel.removed_volume, 0, 3);
      break;
  }
}

const Keyword* find_keyword(const char* at) {
  for (const Keyword& k : kKeywords) {
    if (k.key == K_GCODEW && ControllerDef.controller_type != 0) continue;
    if (matches(at, k.text)) return &k;
  }
  return nullptr;
}

// One template line with its keywords replaced.
void expand_line(std::string& out, const char* line) {
  const size_t length = std::strlen(line);
  size_t pos = 0;
  for (;;) {
    const char* dollar = std::strchr(line + pos, '$');
    if (!dollar) {
      out.append(line + pos, length - pos);
      return;
    }
    const size_t at = size_t(dollar - line);
    out.append(line + pos, at - pos);
    const Keyword* k = find_keyword(dollar);
    if (k) put_value(out, *k, dollar);
    pos = at + size_t(k ? k->taken : 2);
    if (pos >= length) {
      out += '\n';
      return;
    }
  }
}

// The template expanded into the report line by line: a keyword may write thousands of
// bytes ("$EP_SUMMERY" a line per tool slot, "$TCODE" every pocket), so only one line's
// expansion is held at a time. False when a write failed.
bool expand_template(std::FILE* report, std::FILE* form) {
  char line[kTemplateLineMax + 1];
  std::string out;  // one buffer for every line
  while (read_line_piece(line, sizeof line, form)) {
    out.clear();
    expand_line(out, line);
    if (std::fwrite(out.data(), 1, out.size(), report) != out.size()) return false;
  }
  return true;
}

void fixed_report(std::string& out) {
  const CheckResultsRecord& r = CheckResults;
  const bool en = AppState.english_ui != 0;
  const size_t ix = size_t(std::clamp(AxisMapping.x_axis_index, 0, 2));
  const size_t iy = size_t(std::clamp(AxisMapping.y_axis_index, 0, 2));
  const size_t iz = size_t(std::clamp(AxisMapping.z_axis_index, 0, 2));
  out += "<<< \"";
  out += NcSelection.path;
  out += en ? "\" Cutting Information >>>\n" : "\" の加工情報出力 >>>\n";
  out += en ? "※:\"verify_form.def\" is not found.\n"
            : "※:\"verify_form.def\"が見つかりません。一部適当に出力しておきます。\n";
  out += en ? "Length of Rapid Path:" : "早送り長さ:";
  put_int(out, "%7d\n", rounded(r.g00_length));
  out += en ? "Length of Feed Path:" : "切削送り長さ:";
  put_int(out, "%7d\n", rounded(r.feed_length));
  out += en ? "Time:" : "全加工時間:";
  put_int(out, "%7d\n", rounded_sum(r.g00_time, r.feed_time));
  auto extent = [&](const char* head, const std::array<double, 3>& v) {
    out += head;
    out += "X:";
    put_fixed(out, v[ix], 9, 3);
    out += " ,Y:";
    put_fixed(out, v[iy], 9, 3);
    out += " ,Z:";
    put_fixed(out, v[iz], 9, 3);
    out += '\n';
  };
  extent(en ? "Maximum " : "最大 ", r.max);
  extent(en ? "Minimum " : "最小 ", r.min);
}

// The template from the current folder, else from the program folder; null when neither
// holds one. A template that is there but is no regular file is not read (*refused names
// it): a pipe or a device could block the report or never end. A folder of the name in the
// current folder is passed over.
std::FILE* open_template(std::string* refused) {
  refused->clear();
  const std::string folders[] = {current_folder(), AppPaths.program_folder};
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::string found;
    if (std::FILE* f = open_file_nocase(folder, kTemplateName, &found)) return f;
    if (errno == kNotRegularFile && !(dir_exists(found) && &folder == &folders[0])) {
      *refused = found;
      return nullptr;
    }
  }
  return nullptr;
}

// A template that is no regular file: as a report that could not be written, no report
// (an old one is kept), and the template's missing-file message with the cause: in the box
// under its text, on the log line of a report the command line asked for after ": ".
void show_template_refused(const std::string& path) {
  const bool en = AppState.english_ui != 0;
  const std::string text =
      en ? "\"verify_form.def\" is not found." : "\"verify_form.def\"が見つかりません。";
  NcRequestOutcome.report_failed = 1;
  if (CommandLineRequest.report_mode > 0) {
    open_log_file();
    write_log_line((NcSelection.path + " - " + text + " (" + path + ")" +
                    input_cause_suffix(kNotRegularFile) + "\n")
                       .c_str());
    close_log_file();
  }
  message_box(text + "\n" + file_error_text(kNotRegularFile), path, MB_OK | MB_TOPMOST);
}

// The report could not be written: the box; a report the command line asked for also
// gets a log line with the NC path, and the replay learns it was not carried out. The
// cause of the failed file operation follows the message: after ": " on the log line, on a
// line of its own in the box.
void show_write_protect(const std::string& path) {
  const char* text = AppState.english_ui ? "Write protect" : "書き込み保護されています";
  // Both before the log is opened: its open is a file operation of its own.
  const std::string cause = file_cause_suffix(), box_text = write_protect_text();
  NcRequestOutcome.report_failed = 1;
  const CommandLineRequestRecord& r = CommandLineRequest;
  if (r.report_mode > 0) {
    open_log_file();
    write_log_line((NcSelection.path + " - " + text + " (" + path + ")" + cause + "\n").c_str());
    close_log_file();
    // Unattended work has its log line in place of the box.
    if (AppState.batch_mode || r.exit_after_run || r.report_mode >= 5) return;
  }
  message_box(box_text, path, MB_OK | MB_TOPMOST);
}

}  // namespace

void write_code_list(std::string& out, int first, int last, const uint8_t* flags,
                     size_t count) {
  bool any = false;
  for (int n = std::max(first, 0); n <= last; ++n) {
    if (size_t(n) >= count) break;
    if (flags[size_t(n)] != 1) continue;
    if (any) out += ',';
    put_int(out, "%02d", n);
    any = true;
  }
  if (!any) out += "None";
}

void write_hms(std::string& out, int seconds) {
  const int h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
  char buf[48];
  std::snprintf(buf, sizeof buf, h < 100 ? " %02d:%02d:%02d" : " %d:%02d:%02d", h, m, s);
  out += buf;
}

std::string verify_report_name() {
  const OutputDataSettingsRecord& o = OutputDataSettings;
  if (o.verify_naming == 2) {
    const std::string& nc = NcSelection.path;
    const std::string name = file_name_of_path(nc);
    const size_t dot = name.rfind('.');
    const std::string stem =
        dot == std::string::npos ? nc : nc.substr(0, nc.size() - name.size() + dot);
    return stem + "_verify." + o.verify_suffix;
  }
  return join_path(o.verify_folder, "verify.") + o.verify_suffix;
}

int write_verify_report(void* main_window, int no_open) {
  (void)main_window;
  const OutputDataSettingsRecord& o = OutputDataSettings;
  const std::string path = verify_report_name();
  // Only the report folder of FIXED is made; an AUTO report lies beside its NC file.
  const std::string folder = o.verify_naming == 2 ? std::string() : o.verify_folder;
  set_last_file_error(0);  // a cause reported below is this report's own
  TempOutput report;
  if (!open_replacing_output(report, path, folder, o.verify_append)) {
    show_write_protect(path);
    return 0;
  }
  bool written = true;
  std::string refused;
  if (std::FILE* form = open_template(&refused)) {
    written = expand_template(report.file, form);
    std::fclose(form);
  } else if (!refused.empty()) {
    temp_output_abandon(report);
    show_template_refused(refused);
    return 0;
  } else {
    std::string text;
    fixed_report(text);
    written = std::fwrite(text.data(), 1, text.size(), report.file) == text.size();
  }
  if (!written) {
    temp_output_abandon(report);
    show_write_protect(path);
    return 0;
  }
  if (!temp_output_commit(report)) {
    show_write_protect(path);
    return 0;
  }
  if (!no_open) show_document(nullptr, path, AppState.english_ui != 0);
  return 1;
}
