// read_ini_settings: folders, the INI file and every section except [Define]
// (define_settings.cpp), in the order the start-up relies on.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/define_settings.h"
#include "config/ini_values.h"
#include "config/outbound.h"
#include "config/settings.h"
#include "config/tokens.h"
#include "config/tool_table.h"
#include "config/value_ranges.h"
#include "records/workfile.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/plugin.h"

namespace {

bool has_separator(const std::string& name) { return name.find('/') != std::string::npos; }

// True when path names an input to take: one that opens for reading, or one that is there
// but is no regular file and no folder (a device, a pipe, a socket), which its reader then
// refuses with that cause; a look-up never passes over it to a file of the same name
// elsewhere. A folder of that name is no file: the look-up goes on.
bool there_for_reading(const std::string& path) {
  return !dir_exists(path) && input_probe(path) != 0;
}

// The path when it is there for reading, else the same name in the same folder without
// regard to case when that is, else "".
std::string find_readable(const std::string& path) {
  if (there_for_reading(path)) return path;
  std::string other = find_path_nocase(path);
  if (!other.empty() && there_for_reading(other)) return other;
  return "";
}

// The help file, which the shell opens: a regular file that opens.
std::string find_help(const std::string& path) {
  if (input_probe(path) == 1) return path;
  std::string other = find_path_nocase(path);
  return !other.empty() && input_probe(other) == 1 ? other : "";
}

std::string with_trailing_slash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The start folder, the INI path, the program path and folder, and the help path.
void settle_paths() {
  AppPaths.start_folder = with_trailing_slash(current_folder());
  AppPaths.ini_path = has_separator(AppPaths.ini_name) ? AppPaths.ini_name
                                                       : AppPaths.start_folder + AppPaths.ini_name;

  AppPaths.program_path = program_path();
  std::string folder = folder_of_path(AppPaths.program_path);
  AppPaths.program_folder = folder.size() <= 2 ? AppPaths.start_folder : folder;

  // A missing INI file is no error: every key then takes its default.
  std::string found = find_readable(AppPaths.ini_path);
  if (found.empty()) {
    AppPaths.ini_path = AppPaths.program_folder + AppPaths.ini_name;
    found = find_readable(AppPaths.ini_path);
  }
  if (!found.empty()) AppPaths.ini_path = found;

  static const char kHelp[] = "HELP/index.htm";
  std::string help = find_help(AppPaths.start_folder + kHelp);
  if (help.empty()) help = find_help(AppPaths.program_folder + kHelp);
  AppPaths.help_path = help.empty() ? AppPaths.program_folder + kHelp : help;
}

int on_word(const std::string& v, const char* word) { return begins_with_word(v, word) ? 1 : 0; }

void read_table_folders() {
  const std::string& start = AppPaths.start_folder;
  TableSettings.ttl_folder = ini_text("Table", "Target_TTLdir", start, kIniPathSize);
  TableSettings.ctl_folder = ini_text("Table", "Target_CTLdir", start, kIniPathSize);
  TableSettings.mtl_folder = ini_text("Table", "Target_MTLdir", start, kIniPathSize);
}

// The definition-file names, from the command line where it named them.
void read_table_names() {
  struct Name {
    int given;
    std::string* path;
    const char* key;
    const char* def;
    const std::string* folder;
  };
  const Name names[] = {
      {CommandLineRequest.ttl_given, &DefinitionFiles.ttl_path, "TOOL_TABLE", "atc.ttl",
       &TableSettings.ttl_folder},
      {CommandLineRequest.ctl_given, &DefinitionFiles.ctl_path, "CONTROLLER_TABLE",
       "didov.ctl", &TableSettings.ctl_folder},
      {CommandLineRequest.mtl_given, &DefinitionFiles.mtl_path, "MACHINE_TABLE", "tarvo.mtl",
       &TableSettings.mtl_folder},
  };
  for (const Name& n : names) {
    std::string name = n.given ? *n.path : ini_text("Table", n.key, n.def, kIniPathSize);
    *n.path = resolve_file(*n.folder, name);
  }
}

// INITIAL SIZE and INITIAL SIZE2; a corner, length or margin outside the length range (a
// work no grid can hold) gives the key's default.
void read_initial_sizes(const char* s) {
  DmfDataSettingsRecord& d = DmfDataSettings;
  const char* const size_default = "(0,0,0,100,100,30)";
  parse_initial_size(ini_text(s, "INITIAL SIZE", size_default).c_str());
  for (int i = 0; i < d.initial_size_count; ++i)
    if (!value_in_range(d.initial_size[size_t(i)], kLengthRange)) {
      parse_initial_size(size_default);
      break;
    }
  const char* const size2_default = "(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0)";
  parse_initial_size2(ini_text(s, "INITIAL SIZE2", size2_default).c_str());
  for (int a = 0; a < 3; ++a)
    if (!value_in_range(d.initial_size2_length[a], kLengthRange) ||
        !value_in_range(d.initial_size2_offsets[a][0], kLengthRange) ||
        !value_in_range(d.initial_size2_offsets[a][1], kLengthRange)) {
      parse_initial_size2(size2_default);
      break;
    }
}

// A basic model named on the command line stands; else BASIC MODEL, then BASIC DMF. The
// resolved name waits in basic_model_path for apply_ini_workfile_settings.
void read_dmfdata() {
  const char* s = "DMFdata";
  DmfDataSettingsRecord& d = DmfDataSettings;
  d.work_folder = ini_text(s, "Target_DMFdir", AppPaths.start_folder, kIniPathSize);

  std::string v = ini_text(s, "SAVE_LEVEL", "1");
  d.save_level = v[0] == '2' ? 2 : v[0] == '3' ? 3 : 1;

  v = ini_text(s, "DATA_LEVEL", "1");
  d.keep_undo_copy = 1;
  d.keep_line_numbers = 1;
  if (v[0] == '2' || v[0] == '4') d.keep_line_numbers = 0;
  if (v[0] == '3' || v[0] == '4') d.keep_undo_copy = 0;

  d.stl_filter = on_word(ini_text(s, "STL FILTER", "OFF"), "ON");
  d.bottom_filter = on_word(ini_text(s, "BOTTOM FILTER", "OFF"), "ON");
  d.stl_check = on_word(ini_text(s, "STL CHECK", "OFF"), "ON");
  d.integer_values = on_word(ini_text(s, "VALUE TYPE", "REAL"), "INT");

  d.initial_size_count = 0;
  if (!CommandLineRequest.work_box_given) read_initial_sizes(s);

  std::string model = BasicModel.file_name;
  if (model.empty()) {
    model = ini_text(s, "BASIC MODEL", "", kIniPathSize);
    if (model.empty()) model = ini_text(s, "BASIC DMF", "", kIniPathSize);
  }
  d.basic_model_path.clear();
  if (!model.empty()) {
    d.basic_model_requested = 1;
    d.basic_model_path = resolve_file(d.work_folder, model);
  }

  d.share_mode = on_word(ini_text(s, "SHARE MODE", "NO"), "YES");
  d.share_name = ini_text(s, "SHARE NAME", "RIRUZIRAR", 36);
  int sync_display = ini_integer(ini_text(s, "SYNC DISPLAY", "0"), "0");
  d.sync_display = d.share_mode ? sync_display : 0;
}

void read_outputdata() {
  const char* s = "OUTPUTdata";
  OutputDataSettingsRecord& o = OutputDataSettings;
  o.log_folder = ini_text(s, "Target_LOGdir", "", kIniPathSize);
  o.length_folder = ini_text(s, "Target_LENGTHdir", "", kIniPathSize);
  o.verify_folder = ini_text(s, "Target_VERIFYdir", "", kIniPathSize);
  o.verify_suffix = ini_text(s, "VERIFY SUFFIX", "txt", 10);
  o.length_append = on_word(ini_text(s, "CREATE MODE(LENGTH)", "NEW"), "APPEN");
  o.verify_append = on_word(ini_text(s, "CREATE MODE(VERIFY)", "NEW"), "APPEN");
  o.length_naming =
      match_word(ini_text(s, "NAMING MODE(LENGTH)", "NO"), {{"FIXED", 1}, {"AUTO", 2}}, 0);
  o.verify_naming = match_word(ini_text(s, "NAMING MODE(VERIFY)", "FIXED"), {{"AUTO", 2}}, 1);
  o.machine_type = match_word(ini_text(s, "MACHINE TYPE", "MC"), {{"LATHE", 2}}, 1);
}

void read_optimize() {
  const char* s = "Optimize";
  OptimizeSettingsRecord& o = OptimizeSettings;
  o.v_value = match_word(ini_text(s, "V-VALUE", "VOLUME"), {{"TORQUE", 1}}, 0);
  o.opt_cut = match_word(ini_text(s, "OPT-CUT", "OPTIMIZE"), {{"NO", 0}, {"ESCAPE", 2}}, 1);
  o.opt_aircut = match_word(ini_text(s, "OPT-AIRCUT", "ESCAPE"),
                            {{"NO", 0}, {"ESCAPE", 1}, {"MAXOPTF", 2}}, 3);
  o.cut_data = match_word(ini_text(s, "CUT-DATA", "NO"),
                          {{"NO", 0}, {"YES", 1}, {"BINARY-OPEN", 4}, {"BINARY", 3}}, 2);
  o.cut_data_name_mode =
      match_word(ini_text(s, "CUT-DATA NAME MODE", "FIXED"), {{"AUTO", 1}}, 0);
  o.cut_data_suffix_txt = ini_text(s, "CUT-DATA SUFFIX(TXT)", "TXT", 16);
  o.cut_data_suffix_bin = ini_text(s, "CUT-DATA SUFFIX(BIN)", "BIN", 16);
  o.opt_nc = match_word(ini_text(s, "OPT-NC", "OPEN"), {{"NO", 0}, {"YES", 1}}, 2);
  o.opt_nc_name_mode = match_word(ini_text(s, "OPT-NC NAME MODE", "FIXED"), {{"AUTO", 1}}, 0);
  o.opt_nc_suffix = ini_text(s, "OPT-NC SUFFIX", "ONC", 16);
  o.v_approach = 0.0f;  // "V-APPROACH" is accepted but the approach value in use is always 0
  // An escape outside the length range would leave the output's integer units: the default.
  o.escape_width = first_number(ini_text(s, "ESCAPE-WIDTH", "0.0"), "0.0", kLengthRange);
  o.escape_height = first_number(ini_text(s, "ESCAPE-HEIGHT", "3.0"), "3.0", kLengthRange);
  o.opt_nc_folder = ini_text(s, "Target_OPT-NCdir", "", kIniPathSize);
  o.cut_data_folder = ini_text(s, "Target_CUT-DATAdir", "", kIniPathSize);
  o.peak_filter = match_word(ini_text(s, "PEAK FILTER", "ON"), {{"OFF", 0}}, 1);
}

// Hands a text to an editor plug-in entry in a terminated 256-byte buffer and takes back
// what the entry left there. A text the entry did not change is kept whole.
template <class Entry>
void call_editor_entry(Entry entry, std::string& text) {
  char buf[256] = {};
  std::memcpy(buf, text.data(), std::min(text.size(), sizeof buf - 1));
  char before[256];
  std::memcpy(before, buf, sizeof buf);
  entry(buf);
  buf[sizeof buf - 1] = '\0';
  if (std::memcmp(buf, before, sizeof buf) != 0) text = buf;
}

void read_exec_editor() {
  const char* s = "ExecEditor";
  ExecEditorSettingsRecord& e = ExecEditorSettings;
  e.program = ini_text(s, "EXEC_PROGRAM", "notepad", kIniPathSize);
  if (EditorHooks.exec_program) {
    call_editor_entry(EditorHooks.exec_program, e.program);
    e.editor_kind = 99;
  }
  e.option = ini_text(s, "EXEC_OPTION", "%1", kIniPathSize);
  if (EditorHooks.exec_option) call_editor_entry(EditorHooks.exec_option, e.option);
  e.macro_no = ini_integer(ini_text(s, "EXEC_MACRO_NO", "-1"), "-1");
  e.macro_name = ini_text(s, "EXEC_MACRO_NAME", "QUARVEJUMP.MAC", kIniPathSize);
  e.select_open = on_word(ini_text(s, "SELECT OPEN", "NO"), "YES");
  e.close_end = on_word(ini_text(s, "CLOSE END", "NO"), "YES");
  e.ttl_editor = ini_text(s, "EXEC_TTL_EDITOR", e.program, kIniPathSize);
  e.ctl_editor = ini_text(s, "EXEC_CTL_EDITOR", e.program, kIniPathSize);
  e.mtl_editor = ini_text(s, "EXEC_MTL_EDITOR", e.program, kIniPathSize);
  e.ini_editor = ini_text(s, "EXEC_INI_EDITOR", e.program, kIniPathSize);
  e.def_editor = ini_text(s, "EXEC_DEF_EDITOR", e.program, kIniPathSize);
  e.mon_editor = ini_text(s, "EXEC_MON_EDITOR", e.program, kIniPathSize);
}

void read_mouse() {
  // On a system with operating-system code 1 the default is RBUTTONDOWN.
  bool down_default = AppState.os_code == 1;
  if (down_default) MouseSettings.move_switch = 1;
  MouseSettings.move_switch =
      match_word(ini_text("Mouse", "MOVE SWITCH", down_default ? "RBUTTONDOWN" : "RBUTTONCLICK"),
                 {{"RBUTTONDOWN", 1}, {"RBUTTONCLICK", 0}}, MouseSettings.move_switch);
  MouseSettings.wheel_zoom_reverse = on_word(ini_text("Mouse", "WHEEL ZOOM", "NO"), "REVERSE");
}

int ini_int(const char* section, const char* key, const char* def,
            const ValueRange& range = kIntRange) {
  return ini_integer(ini_text(section, key, def), def, range);
}

void read_save() {
  const char* s = "Save";
  SaveSettingsRecord& v = SaveSettings;
  v.display = ini_int(s, "DISPLAY", "0");
  v.work_colors_saved = ini_int(s, "WORK COLOR", "0");
  v.tool_colors_saved = ini_int(s, "TOOL COLOR", "0");
  v.line_colors_saved = ini_int(s, "LINE COLOR", "0");
  v.background_saved = ini_int(s, "BACKGROUND", "0");
  if (!CommandLineRequest.placement_given) {
    // A corner or size outside its range (a size above 16384 asks for a back surface of
    // gigabytes) gives the default -1: the system places the window.
    auto placement = [s](const char* key, const ValueRange& range) {
      return ini_int(s, key, "-1", range);
    };
    v.x = placement("X", kWindowCornerRange);
    v.y = placement("Y", kWindowCornerRange);
    v.height = placement("HEIGHT", kWindowSizeRange);
    v.wide = placement("WIDE", kWindowSizeRange);
  }
  v.show = ini_int(s, "SHOW", "1");
  v.view_p = ini_int(s, "VIEW_P", "0");
  v.view_t = ini_int(s, "VIEW_T", "0");
}

// A [Sync] value that "SYNC" cannot use as written, and what is used instead: in unattended
// work (batch mode, a run or report that ends the program) in the log, which says it on
// stderr too; else on stderr alone.
void note_sync_value(const std::string& text) {
  const CommandLineRequestRecord& r = CommandLineRequest;
  if (AppState.batch_mode || r.exit_after_run || r.report_mode >= 5) {
    open_log_file();
    write_log_line((AppPaths.ini_path + " - [Sync] " + text + "\n").c_str());
    close_log_file();
  } else {
    std::fprintf(stderr, "quarve: %s: [Sync] %s\n", AppPaths.ini_path.c_str(), text.c_str());
  }
}

// "SYNC TIMEOUT": seconds within kSyncTimeoutRange, a fraction rounded up to whole ones.
// Only a plain "0" waits for ever: a zero written otherwise ("00", "-0", "0.0") gives the
// default, as a value that is no number or one out of range does.
int read_sync_timeout(const std::string& text) {
  if (text == "0") return 0;
  constexpr double kDefault = 60.0;
  const double seconds = ini_number(text, "60", kSyncTimeoutRange);
  return int(std::ceil(seconds > 0.0 ? seconds : kDefault));
}

void read_sync() {
  const char* s = "Sync";
  SyncSettings.sync_mode =
      uint8_t(match_word(ini_text(s, "SYNC MODE", "NO"), {{"SYNC", 1}, {"MAPFILE", 2}}, 0));
  SyncSettings.share_name = ini_text(s, "SHARE NAME", "ZEVAVIRURE", 36);
  // The shared block has 8 instance slots and a control byte behind the last one, so the
  // total is at most 8 and this instance's slot lies below it. "SYNC" says what it clamps.
  const std::string total_text = ini_text(s, "SYNC TOTAL", "0");
  const std::string no_text = ini_text(s, "SYNC NO", "0");
  const int given_total = ini_integer(total_text, "0");
  const int total = std::clamp(given_total, 0, 8);
  const long long given_no = ini_integer(no_text, "0");
  long long slot = given_no - 1;  // the INI counts from 1
  slot = std::clamp(slot, 0LL, (long long)std::max(total - 1, 0));
  SyncSettings.sync_total = uint8_t(total);
  SyncSettings.sync_no = uint8_t(slot);
  SyncSettings.sync_timeout = read_sync_timeout(ini_text(s, "SYNC TIMEOUT", "60"));
  if (SyncSettings.sync_mode != 1) return;
  // The notes quote the values as written: one beyond the int range reads as its end.
  if (given_total != total)
    note_sync_value("SYNC TOTAL \"" + total_text + "\" is outside 0 to 8 (the instances the " +
                    "shared block holds); " + std::to_string(total) + " is used.");
  // 0 counts as 1, the first instance.
  if (total > 0 && (given_no < 0 || given_no > total))
    note_sync_value("SYNC NO \"" + no_text + "\" is outside 1 to SYNC TOTAL " +
                    std::to_string(total) + "; " + std::to_string(slot + 1) + " is used.");
}

// The box names the value as the INI file has it: a text that is no number ("nan") or one
// beyond the int range reads as some other number, which would not be what was written.
void refuse_magazine_size() {
  const std::string written = ini_text("Define", "MAX MAGAZINE", "200");
  const std::string limit = std::to_string(kMaxMagazineLimit);
  const std::string text =
      AppState.english_ui
          ? "MAX MAGAZINE \"" + written + "\" is out of range (1 to " + limit + ")."
          : "MAX MAGAZINE 「" + written + "」は範囲外です（1 から " + limit + "）。";
  message_box(text, "QUARVE2000", MB_OK | MB_ICONHAND);
}

}  // namespace

std::string resolve_file(const std::string& folder, const std::string& name) {
  if (has_separator(name)) return absolute_path(name);
  std::string in_folder = find_readable(absolute_path(join_path(folder, name)));
  if (!in_folder.empty()) return in_folder;
  std::string here = find_readable(absolute_path(name));
  if (!here.empty()) return here;
  return absolute_path(join_path(AppPaths.program_folder, name));
}

void parse_initial_size(const char* text) {
  DmfDataSettingsRecord& d = DmfDataSettings;
  d.initial_size_count = 0;
  const char* p = std::strchr(text, '(');
  if (!p) return;
  for (int i = 0; i < 6; ++i) {
    if (i > 0 && !(p = std::strchr(p, ','))) return;
    d.initial_size[size_t(i)] = parse_number(++p);
    d.initial_size_count = i + 1;
  }
}

void parse_initial_size2(const char* text) {
  struct Axis {
    const char* letters;
    const char* low;
    const char* high;
  };
  static const Axis axes[3] = {{"LRC", "LEFT", "RIGHT"},
                               {"FBC", "FRONT", "BACK"},
                               {"BTC", "BOTTOM", "TOP"}};
  DmfDataSettingsRecord& d = DmfDataSettings;
  const char* p = text;
  for (int a = 0; a < 3; ++a) {
    p = std::strpbrk(p, axes[a].letters);
    if (!p) return;
    d.initial_size2_side[a] = begins_with_nocase(p, axes[a].low)    ? -1
                              : begins_with_nocase(p, axes[a].high) ? 1
                                                                    : 0;
    // Length, then the low-side extension (second slot), then the high-side one (first).
    double* values[3] = {&d.initial_size2_length[a], &d.initial_size2_offsets[a][1],
                         &d.initial_size2_offsets[a][0]};
    for (double* v : values) {
      if (!(p = std::strchr(p, ','))) return;
      *v = parse_number(++p);
    }
  }
}

// An INI file that is there but is no regular file, or is larger than a profile is read,
// is not read: a pipe or a device would hold the start or never end. Its box says why
// (captioned with its path, the cause under the text); the caller ends the program.
bool refuse_unusable_ini() {
  int64_t size = 0;
  AppPaths.ini_error = 0;
  if (std::FILE* f = input_open(AppPaths.ini_path)) {
    std::fclose(f);
    if (file_stamp(AppPaths.ini_path, nullptr, &size) && uint64_t(size) > kProfileMaxBytes)
      AppPaths.ini_error = EFBIG;
  } else if (errno == kNotRegularFile) {
    AppPaths.ini_error = kNotRegularFile;
  }
  if (!AppPaths.ini_error) return false;
  const std::string text =
      AppState.english_ui ? "The INI file cannot be read." : "INIファイルを読めません。";
  message_box(text + "\n" + file_error_text(AppPaths.ini_error), AppPaths.ini_path,
              MB_OK | MB_ICONHAND);
  return true;
}

int read_ini_settings() {
  settle_paths();
  if (refuse_unusable_ini()) return 0;
  const IniFileHold hold;  // the file is read once for every key below

  // Fixed start values.
  DefineSettings.perspective = 1;
  DefineSettings.color_file_taken = 0;
  ExecEditorSettings.select_open = 0;
  ExecEditorSettings.close_end = 0;

  read_table_folders();
  read_dmfdata();
  NcDataSettings.nc_folder = ini_text("NCdata", "Target_NCdir", AppPaths.start_folder,
                                      kIniPathSize);
  read_outputdata();
  read_optimize();
  read_define_first_part();
  read_table_names();
  read_exec_editor();
  ExecSelfSettings.option = ini_text("ExecSelf", "EXEC_OPTION", "/X2 KOBAN!.NC", kIniPathSize);
  read_define_second_part();

  if (!alloc_tool_table()) {
    refuse_magazine_size();
    return 0;
  }

  read_define_last_part();
  read_mouse();
  read_save();
  read_sync();

  if (CommandLineRequest.color_file_given) {
    const std::string& name = CommandLineRequest.color_file;
    std::string path = has_separator(name) ? name : AppPaths.start_folder + name;
    if (read_color_file(path) == 1) copy_colors_from_working();
    else std::fprintf(stderr, "%s: the colour file cannot be read\n", path.c_str());
    DefineSettings.color_file_taken = 1;
  }

  if (AppState.batch_mode) {
    DefineSettings.progress_bar = 1;
    SaveSettings.view_t = 0;
    DefineSettings.tool_display = 0;
    DefineSettings.path_result = 0;
  }
  return 1;
}
