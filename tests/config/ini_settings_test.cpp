// The INI reader: word rules, paths, the command-line skips, work sizes, the editor
// plug-in call and the magazine allocation.
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "config/settings_fixture.h"
#include "app/definition_loads.h"
#include "config/settings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/side_effects.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/view.h"
#include "records/workfile.h"
#include "workfile/ini_apply.h"

namespace {

// One row is one INI text of a single section and key, together with the record field that has to
// change. A new key's word rule is covered by adding rows to the table below; the loop needs no
// change.
struct WordCase {
  const char* section;
  const char* key;
  const char* value;
  // A function and not a value, because the table is built before any INI text is read; the field
  // has to be fetched again after each row's load.
  std::function<int()> field;
  int expected;
};

// Word values of the sections other than [Define]: prefix of the word's length, words
// tried in order, the else value when none matches.
const std::vector<WordCase>& word_cases() {
  // The getters capture nothing and read global records, so the table can be built once and kept.
  // Rows show the prefix rule: "25" begins with "2" and gives 2, "YESNO" counts as YES, while "9"
  // matches no word and gives the else value 1. "BINARY-OPEN" also begins with "binary", so the
  // longer word has to be tried first to give 4 and not 3. "APPE" is shorter than the word that
  // "Appendix" matches, so it gives 0.
  static const std::vector<WordCase> cases = {
      {"DMFdata", "SAVE_LEVEL", "25", [] { return DmfDataSettings.save_level; }, 2},
      {"DMFdata", "SAVE_LEVEL", "3", [] { return DmfDataSettings.save_level; }, 3},
      {"DMFdata", "SAVE_LEVEL", "9", [] { return DmfDataSettings.save_level; }, 1},
      {"DMFdata", "DATA_LEVEL", "4", [] { return DmfDataSettings.keep_undo_copy; }, 0},
      {"DMFdata", "DATA_LEVEL", "4", [] { return DmfDataSettings.keep_line_numbers; }, 0},
      {"DMFdata", "DATA_LEVEL", "2", [] { return DmfDataSettings.keep_line_numbers; }, 0},
      {"DMFdata", "DATA_LEVEL", "2", [] { return DmfDataSettings.keep_undo_copy; }, 1},
      {"DMFdata", "DATA_LEVEL", "3", [] { return DmfDataSettings.keep_undo_copy; }, 0},
      {"DMFdata", "DATA_LEVEL", "3", [] { return DmfDataSettings.keep_line_numbers; }, 1},
      {"DMFdata", "SHARE MODE", "YESNO", [] { return DmfDataSettings.share_mode; }, 1},
      {"DMFdata", "STL FILTER", "OFF", [] { return DmfDataSettings.stl_filter; }, 0},
      {"DMFdata", "VALUE TYPE", "Integer", [] { return DmfDataSettings.integer_values; }, 1},
      {"DMFdata", "SYNC DISPLAY", "4", [] { return DmfDataSettings.sync_display; }, 0},
      {"OUTPUTdata", "CREATE MODE(LENGTH)", "Appendix",
       [] { return OutputDataSettings.length_append; }, 1},
      {"OUTPUTdata", "CREATE MODE(VERIFY)", "APPE",
       [] { return OutputDataSettings.verify_append; }, 0},
      {"OUTPUTdata", "NAMING MODE(LENGTH)", "fixed",
       [] { return OutputDataSettings.length_naming; }, 1},
      {"OUTPUTdata", "NAMING MODE(VERIFY)", "NO",
       [] { return OutputDataSettings.verify_naming; }, 1},
      {"OUTPUTdata", "MACHINE TYPE", "LATHE2", [] { return OutputDataSettings.machine_type; },
       2},
      {"Optimize", "CUT-DATA", "BINARY-OPEN", [] { return OptimizeSettings.cut_data; }, 4},
      {"Optimize", "CUT-DATA", "binary", [] { return OptimizeSettings.cut_data; }, 3},
      {"Optimize", "CUT-DATA", "OPEN", [] { return OptimizeSettings.cut_data; }, 2},
      {"Optimize", "CUT-DATA", "NONE", [] { return OptimizeSettings.cut_data; }, 0},
      {"Optimize", "OPT-AIRCUT", "MAXOPTF", [] { return OptimizeSettings.opt_aircut; }, 2},
      {"Optimize", "OPT-AIRCUT", "other", [] { return OptimizeSettings.opt_aircut; }, 3},
      {"Optimize", "OPT-CUT", "escape", [] { return OptimizeSettings.opt_cut; }, 2},
      {"Optimize", "OPT-NC", "OPEN", [] { return OptimizeSettings.opt_nc; }, 2},
      {"Optimize", "PEAK FILTER", "OFF", [] { return OptimizeSettings.peak_filter; }, 0},
      {"ExecEditor", "SELECT OPEN", "yes", [] { return ExecEditorSettings.select_open; }, 1},
      {"ExecEditor", "EXEC_MACRO_NO", "12", [] { return ExecEditorSettings.macro_no; }, 12},
      {"Mouse", "MOVE SWITCH", "RBUTTONDOWN", [] { return MouseSettings.move_switch; }, 1},
      {"Mouse", "MOVE SWITCH", "LBUTTON", [] { return MouseSettings.move_switch; }, 0},
      {"Mouse", "WHEEL ZOOM", "reverse", [] { return MouseSettings.wheel_zoom_reverse; }, 1},
      {"Save", "X", "120", [] { return SaveSettings.x; }, 120},
      {"Save", "SHOW", "junk", [] { return SaveSettings.show; }, 1},  // no number: the default
      {"Sync", "SYNC MODE", "MAPFILE", [] { return SyncSettings.sync_mode; }, 2},
      {"Sync", "SYNC MODE", "sync", [] { return SyncSettings.sync_mode; }, 1},
      {"Sync", "SYNC TOTAL", "20", [] { return SyncSettings.sync_total; }, 8},
      {"Sync", "SYNC TOTAL", "-3", [] { return SyncSettings.sync_total; }, 0},
  };
  return cases;
}

// Each row is loaded on its own, so no key can influence another one. Failures name the section,
// key and value, since all rows share the same line of code.
TEST_F(SettingsTest, WordRulesOfTheSections) {
  for (const WordCase& c : word_cases()) {
    // Several neighbouring rows expect the same number, so a value left from the row before could
    // pass for a fresh one. The reset rules that out.
    reset_settings_records();
    // ASSERT ends the test when the load itself fails, as the field would then mean nothing. The
    // EXPECT after it lets the remaining rows run when just one value is wrong.
    ASSERT_EQ(read(std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n"), 1);
    EXPECT_EQ(c.field(), c.expected) << c.section << " " << c.key << "=" << c.value;
  }
}

// A number outside its range (one no conversion, grid or window after it can hold) gives
// the key's default, as a value that is no number does; the ends of the range are taken.
TEST_F(SettingsTest, NumbersOutsideTheirRangesTakeTheKeysDefault) {
  // The getter returns double so that int, float and double fields fit in one table. An int is
  // held exactly by a double, so even 2147483647 is compared without loss.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    std::function<double()> field;
    double expected;
  };
  // These are references to the global records and not copies. The getters that capture them
  // therefore see what the current row's load has stored, not the state at the time the table was
  // built.
  const DmfDataSettingsRecord& d = DmfDataSettings;
  const DefineSettingsRecord& f = DefineSettings;
  // A bad number inside a group discards the whole group: in "(0,0,0,1e300,100,20)" the sixth part
  // is a good 20, yet 30 is expected, and RIGHT with a length of 1e300 loses its side as well.
  // THIN COUNT differs at the top, where 2147483648 gives the int maximum, while 1 and -2147483649
  // give the default 5. Float fields are compared with double(99999.999f), which is 100000,
  // because a float near that size moves in steps of 0.0078125.
  const Case cases[] = {
      {"Save", "WIDE", "100000", [] { return SaveSettings.wide; }, -1},
      {"Save", "WIDE", "2147483648", [] { return SaveSettings.wide; }, -1},
      {"Save", "HEIGHT", "16385", [] { return SaveSettings.height; }, -1},
      {"Save", "HEIGHT", "16384", [] { return SaveSettings.height; }, 16384},
      {"Save", "X", "-32769", [] { return SaveSettings.x; }, -1},
      {"Save", "Y", "32767", [] { return SaveSettings.y; }, 32767},
      {"DMFdata", "INITIAL SIZE", "(0,0,0,1e300,100,20)", [&] { return d.initial_size[3]; }, 100},
      {"DMFdata", "INITIAL SIZE", "(0,0,0,1e300,100,20)", [&] { return d.initial_size[5]; }, 30},
      {"DMFdata", "INITIAL SIZE", "(0,0,-99999.999,5,5,5)", [&] { return d.initial_size[2]; },
       -99999.999},
      {"DMFdata", "INITIAL SIZE2", "(RIGHT,1e300,0,0,FRONT,200,0,0,BOTTOM,50,0,0)",
       [&] { return d.initial_size2_length[0]; }, 100},
      {"DMFdata", "INITIAL SIZE2", "(RIGHT,1e300,0,0,FRONT,200,0,0,BOTTOM,50,0,0)",
       [&] { return d.initial_size2_side[0]; }, -1},
      {"DMFdata", "INITIAL SIZE2", "(LEFT,100,0,0,FRONT,300,0,-2e5,BOTTOM,50,0,0)",
       [&] { return d.initial_size2_offsets[1][0]; }, 0},
      {"DMFdata", "INITIAL SIZE2", "(LEFT,100,0,0,FRONT,300,0,-2e5,BOTTOM,50,0,0)",
       [&] { return d.initial_size2_length[1]; }, 200},
      {"Optimize", "ESCAPE-HEIGHT", "1e39", [] { return OptimizeSettings.escape_height; }, 3},
      {"Optimize", "ESCAPE-WIDTH", "x -1e6", [] { return OptimizeSettings.escape_width; }, 0},
      {"Optimize", "ESCAPE-WIDTH", "x 99999.999", [] { return OptimizeSettings.escape_width; },
       double(99999.999f)},
      {"Define", "WORK MARGIN(X)", "1e30", [&] { return f.work_margin_x; }, 0},
      {"Define", "WORK MARGIN(Z)", "-99999.999", [&] { return f.work_margin_z; },
       double(-99999.999f)},
      {"Define", "CONTROL POINT", "(5,5,1e300)", [&] { return f.control_point[0]; }, 0},
      {"Define", "SPECIFIED POINT", "(1e6,0,0)", [&] { return f.specified_point[2]; }, 100},
      {"Define", "SPECIFIED POINTD", "(0,-1e6,0)", [&] { return f.specified_point_d[2]; }, 100},
      {"Define", "MINIMUM PITCH(WORK)", "1e-9", [&] { return f.minimum_work_pitch; }, 0.001},
      {"Define", "MINIMUM PITCH(WORK)", "0", [&] { return f.minimum_work_pitch; }, 0},
      {"Define", "PITCH(WORK)", "1e-300", [] { return WorkModel.pitch; }, 1},
      {"Define", "PITCH(WORK)", "5000", [&] { return f.work_pitch; }, 1},
      {"Define", "PITCH(WORK)", "1000", [&] { return f.work_pitch; }, 1000},
      {"Define", "PITCH(MOVE)", "1e300", [&] { return f.move_pitch; }, 1},
      {"Define", "PITCH(MOVE)", "0.0001", [&] { return f.move_pitch; }, 0.0001},
      {"Define", "PITCH(MOVE)", "AUTO 1e300", [&] { return f.move_pitch_factor; }, 1},
      {"Define", "WELDING(WIDTH)", "1e39", [] { return HandToolParams.welding_width; }, 5},
      {"Define", "HERA(WIDTH)", "-1e300", [] { return HandToolParams.spatula_width; }, 1},
      {"Define", "TOOL CLEARANCE", "1e300", [&] { return f.tool_clearance_mode; }, 0},
      {"Define", "ARBOR CLEARANCE", "2e5", [&] { return f.arbor_clearance_mode; }, 0},
      {"Define", "ARBOR CLEARANCE", "99999.999", [&] { return f.arbor_clearance; }, 99999.999},
      {"Define", "OFFSET VALUE", "1e30", [&] { return f.offset_value; }, 5},
      {"Define", "DISCOLORATION UPPER LEVEL", "1e39", [&] { return f.discoloration_upper; }, 0},
      {"Define", "DISCOLORATION LOWER LEVEL", "-1e39", [&] { return f.discoloration_lower; }, 0},
      {"Define", "DIFFERENCE MARGIN", "1e300", [&] { return f.difference_margin; }, 0.01},
      {"Define", "DIFFERENCE OFFSET", "-1e300", [&] { return f.difference_offset; }, 0},
      {"Define", "threadnc", "2147483648", [&] { return f.cut_thread_slices; }, 256},
      {"Define", "threadnc", "256", [] { return CutWorkerPool.cut_threads; }, 255},
      {"Define", "threadno", "1000", [] { return CutWorkerPool.dilation_bands; }, 256},
      {"Define", "THIN COUNT", "1", [&] { return f.thin_count; }, 5},
      {"Define", "THIN COUNT", "-2147483649", [&] { return f.thin_count; }, 5},
      {"Define", "THIN COUNT", "2147483648", [&] { return f.thin_count; }, 2147483647},
      // Whole seconds up to a day, 0 for ever; a value that is no number gives the default
      // too, since read as 0 it would wait for ever.
      {"Sync", "SYNC TIMEOUT", "86401", [] { return SyncSettings.sync_timeout; }, 60},
      {"Sync", "SYNC TIMEOUT", "86400", [] { return SyncSettings.sync_timeout; }, 86400},
      {"Sync", "SYNC TIMEOUT", "-1", [] { return SyncSettings.sync_timeout; }, 60},
      {"Sync", "SYNC TIMEOUT", "sixty", [] { return SyncSettings.sync_timeout; }, 60},
      {"Sync", "SYNC TIMEOUT", "", [] { return SyncSettings.sync_timeout; }, 60},
      {"Sync", "SYNC TIMEOUT", "0", [] { return SyncSettings.sync_timeout; }, 0},
      {"Sync", "SYNC TIMEOUT", "+5", [] { return SyncSettings.sync_timeout; }, 5},
  };
  // A refused number must not fail the load: read() still returns 1 for each row, and just the
  // field falls back. MAX MAGAZINE follows another rule, tested further down, where a refused
  // value makes the result 0.
  for (const Case& c : cases) {
    reset_settings_records();
    ASSERT_EQ(read(std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n"), 1);
    // EXPECT_DOUBLE_EQ allows a difference of a few units in the last place, so a decimal such as
    // 99999.999 or 0.0001 need not be converted bit for bit alike by the reader and the C++
    // compiler.
    EXPECT_DOUBLE_EQ(c.field(), c.expected) << c.section << " " << c.key << "=" << c.value;
  }
}

// A number key whose value is no number (empty, words, "nan", a hexadecimal form) takes
// its default, as one outside its range does; read as 0 it would mean what nobody wrote.
// Text behind a number is not looked at. Among them the two keys whose 0 misleads most:
// "SYNC TIMEOUT", where only a plain 0 waits for ever (a fraction bounds the wait, rounded
// up to whole seconds), and "RAPID FEEDRATE", where 0 would take every feed for a rapid.
TEST_F(SettingsTest, NumbersThatAreNoNumberTakeTheKeysDefault) {
  // The same row layout as in the range test above, declared again locally so that each test can
  // be read and changed alone.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    std::function<double()> field;
    double expected;
  };
  const DefineSettingsRecord& f = DefineSettings;
  // Many rows below look at the same two fields, so their getters are named once. Each call reads
  // the global record afresh, which makes them reusable after every reset.
  auto timeout = [] { return SyncSettings.sync_timeout; };
  auto rapid = [&] { return f.rapid_feedrate; };
  // Rounding comes with the range check for SYNC TIMEOUT: "1.5" becomes 2, but "86400.5" gives 60,
  // being above the day that is allowed. "00", "+0", "-0" and "0.0" are zero in value but not a
  // plain "0", so they give 60 too. "0x10" must not be read as the 0 before the x. For
  // ESCAPE-HEIGHT text in front of a number is passed over, so "up 5" gives 5, while the lone
  // minus in "a - b" is no number and leaves 3.
  const Case cases[] = {
      {"Sync", "SYNC TIMEOUT", "0.5", timeout, 1},
      {"Sync", "SYNC TIMEOUT", "0.9", timeout, 1},
      {"Sync", "SYNC TIMEOUT", "1.5", timeout, 2},
      {"Sync", "SYNC TIMEOUT", ".25", timeout, 1},
      {"Sync", "SYNC TIMEOUT", "00", timeout, 60},
      {"Sync", "SYNC TIMEOUT", "+0", timeout, 60},
      {"Sync", "SYNC TIMEOUT", "-0", timeout, 60},
      {"Sync", "SYNC TIMEOUT", "0.0", timeout, 60},
      {"Sync", "SYNC TIMEOUT", "0x10", timeout, 60},
      {"Sync", "SYNC TIMEOUT", "abc", timeout, 60},
      {"Sync", "SYNC TIMEOUT", "86400.5", timeout, 60},
      {"Sync", "SYNC TIMEOUT", "0", timeout, 0},
      {"Sync", "SYNC TIMEOUT", "30 s", timeout, 30},
      {"Define", "RAPID FEEDRATE", "", rapid, 999999999.0},
      {"Define", "RAPID FEEDRATE", "nan", rapid, 999999999.0},
      {"Define", "RAPID FEEDRATE", "abc", rapid, 999999999.0},
      {"Define", "RAPID FEEDRATE", "-1", rapid, 999999999.0},
      {"Define", "RAPID FEEDRATE", "0", rapid, 999999999.0},
      {"Define", "RAPID FEEDRATE", "0x10", rapid, 999999999.0},
      {"Define", "RAPID FEEDRATE", "1e12", rapid, 999999999.0},
      {"Define", "RAPID FEEDRATE", "999999999", rapid, 999999999.0},
      {"Define", "RAPID FEEDRATE", "20000 mm/min", rapid, 20000.0},
      {"Define", "RAPID FEEDRATE", "0.5", rapid, 0.5},
      {"Save", "VIEW_P", "yes", [] { return SaveSettings.view_p; }, 0},
      {"Save", "SHOW", "", [] { return SaveSettings.show; }, 1},
      {"Save", "WIDE", "0x400", [] { return SaveSettings.wide; }, -1},
      {"ExecEditor", "EXEC_MACRO_NO", "none", [] { return ExecEditorSettings.macro_no; }, -1},
      {"Optimize", "ESCAPE-HEIGHT", "high", [] { return OptimizeSettings.escape_height; }, 3},
      {"Optimize", "ESCAPE-HEIGHT", "a - b", [] { return OptimizeSettings.escape_height; }, 3},
      {"Optimize", "ESCAPE-HEIGHT", "up 5", [] { return OptimizeSettings.escape_height; }, 5},
      {"Define", "ANGLE-A", "abc", [&] { return f.view_angle_a; }, 315},
      {"Define", "EXPAND RATE", "", [&] { return f.expand_rate; }, 5},
      {"Define", "PITCH(WORK)", "fine", [&] { return f.work_pitch; }, 1},
      {"Define", "OPTIMIZE DOTS", "many", [&] { return f.optimize_dots; }, 3},
      {"Define", "WORK MARGIN(X)", "none", [&] { return f.work_margin_x; }, 0},
      {"Define", "WELDING(WIDTH)", "wide", [] { return HandToolParams.welding_width; }, 5},
      {"Define", "OFFSET VALUE", "nan", [&] { return f.offset_value; }, 5},
      {"Define", "TOOL CLEARANCE", "abc", [&] { return f.tool_clearance_mode; }, 0},
      {"Define", "THIN COUNT", "", [&] { return f.thin_count; }, 5},
      {"DMFdata", "SYNC DISPLAY", "x", [] { return DmfDataSettings.sync_display; }, 0},
  };
  for (const Case& c : cases) {
    reset_settings_records();
    // A value that is no number still counts as a successful load here, so the result says nothing
    // about the fallback; the field check below does.
    ASSERT_EQ(read(std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n"), 1);
    EXPECT_DOUBLE_EQ(c.field(), c.expected) << c.section << " " << c.key << "=" << c.value;
  }
}

// Pins what a user gets with no settings at all. Changing a default in the reader has to be
// matched here, and any key whose default depends on another one, such as the editors or the
// folders, shows up as well.
TEST_F(SettingsTest, DefaultsWithoutAnIniFile) {
  // The loader is called directly, with no INI text given. A missing INI file is not an error: the
  // result is 1 and the defaults are in force.
  ASSERT_EQ(load_ini_settings(), 1);  // no quarve.ini anywhere
  EXPECT_EQ(AppPaths.start_folder, current_folder());
  EXPECT_EQ(AppPaths.ini_path, AppPaths.program_folder + "quarve.ini");
  EXPECT_EQ(AppPaths.help_path, AppPaths.program_folder + "HELP/index.htm");
  // The work folders fall back to the start folder, but the definition files named further down
  // end in the program folder. They are not found in either the table folder or the current
  // folder, so resolve_file's last resort applies.
  EXPECT_EQ(TableSettings.ttl_folder, AppPaths.start_folder);
  EXPECT_EQ(DmfDataSettings.work_folder, AppPaths.start_folder);
  EXPECT_EQ(NcDataSettings.nc_folder, AppPaths.start_folder);
  EXPECT_EQ(DefinitionFiles.ttl_path, AppPaths.program_folder + "atc.ttl");
  EXPECT_EQ(DefinitionFiles.ctl_path, AppPaths.program_folder + "didov.ctl");
  EXPECT_EQ(DefinitionFiles.mtl_path, AppPaths.program_folder + "tarvo.mtl");
  EXPECT_EQ(DmfDataSettings.share_name, "RIRUZIRAR");
  EXPECT_EQ(SyncSettings.share_name, "ZEVAVIRURE");
  EXPECT_EQ(SyncSettings.sync_timeout, 60);
  EXPECT_EQ(OptimizeSettings.opt_nc, 2);
  EXPECT_EQ(OptimizeSettings.opt_aircut, 1);
  EXPECT_EQ(OptimizeSettings.escape_height, 3.0f);
  EXPECT_EQ(OutputDataSettings.verify_suffix, "txt");
  EXPECT_EQ(ExecEditorSettings.program, "notepad");
  EXPECT_EQ(ExecEditorSettings.mon_editor, "notepad");
  EXPECT_EQ(ExecEditorSettings.option, "%1");
  EXPECT_EQ(ExecEditorSettings.macro_name, "QUARVEJUMP.MAC");
  EXPECT_EQ(ExecSelfSettings.option, "/X2 KOBAN!.NC");
  EXPECT_EQ(SaveSettings.x, -1);
  EXPECT_EQ(SaveSettings.show, 1);
  EXPECT_EQ(WorkBox.xmax, 100.0);
  EXPECT_EQ(WorkBox.zmax, 30.0);
  // Side -1 is what LEFT, FRONT and BOTTOM are stored as, 0 is CENTER and 1 is RIGHT, BACK or TOP;
  // the parser test below shows the words.
  EXPECT_EQ(DmfDataSettings.initial_size2_side[0], -1);
  EXPECT_EQ(DmfDataSettings.initial_size2_length[1], 200.0);
  EXPECT_EQ(DefineSettings.max_magazine, 200);
  // One entry more than the highest magazine number, so that the number itself can serve as index:
  // 200 needs entries 0 to 200.
  EXPECT_EQ(ToolTable.tools.size(), 201u);
  EXPECT_EQ(CommandPanel.nc_strip_mode, 0);
  EXPECT_EQ(CommandPanel.measured_values[10].top, 315);
  EXPECT_EQ(CommandPanel.work_values[5].bottom, 438);
  EXPECT_EQ(CommandPanel.sync_put.left, 103);
}

// SYNC NO is written from 1 but kept from 0. It is brought into 1 to the total and then lowered by
// one: "3" of 4 gives slot 2, "9" of 3 is first limited to 3 and also gives 2. With a total of 0
// the slot has to be 0 and not -1. The smallest int is among the rows because lowering it before
// limiting it would overflow.
TEST_F(SettingsTest, SyncSlotCountsFromOneAndStaysBelowTheTotal) {
  struct {
    const char* total;
    const char* no;
    int slot;
  } cases[] = {{"4", "0", 0}, {"4", "1", 0}, {"4", "3", 2}, {"3", "9", 2}, {"0", "3", 0},
               {"8", "-2147483648", 0}};
  for (auto c : cases) {
    reset_settings_records();
    // SYNC TOTAL stands before SYNC NO in the text, and the slot is checked against the total of
    // the same row. The return value is left unchecked, since the slot alone decides this test.
    read(std::string("[Sync]\nSYNC TOTAL=") + c.total + "\nSYNC NO=" + c.no + "\n");
    EXPECT_EQ(SyncSettings.sync_no, c.slot) << c.total << " " << c.no;
  }
}

// In "SYNC" a total the shared block cannot hold, or an instance number outside 1 to the
// total, is clamped with one line on stderr, and in unattended work a line in the log.
TEST_F(SettingsTest, SyncClampsATotalAboveEightAndANumberAboveTheTotalWithAWord) {
  // A row gives just the lines below [Sync]; the loop puts the log folder in front of them. The
  // expected word is a prefix of the message's text after the INI path, so a row may stop before
  // the part it does not care about.
  struct Case {
    const char* lines;
    bool batch;
    // The values after clamping, with the slot counted from 0: a total of 12 with number 2 gives 8
    // and slot 1, a total of 3 with number 5 gives 3 and slot 2.
    int total, slot;
    const char* word;  // on stderr and, in batch mode, in the log; "" none
  } cases[] = {
      {"SYNC MODE=SYNC\nSYNC TOTAL=12\nSYNC NO=2\n", true, 8, 1,
       "[Sync] SYNC TOTAL \"12\" is outside 0 to 8"},
      {"SYNC MODE=SYNC\nSYNC TOTAL=9\nSYNC NO=2\n", false, 8, 1,
       "[Sync] SYNC TOTAL \"9\" is outside 0 to 8 (the instances the shared block holds); 8 is "
       "used."},
      {"SYNC MODE=SYNC\nSYNC TOTAL=-3\n", true, 0, 0, "[Sync] SYNC TOTAL \"-3\" is outside 0 to 8"},
      {"SYNC MODE=SYNC\nSYNC TOTAL=3\nSYNC NO=5\n", true, 3, 2,
       "[Sync] SYNC NO \"5\" is outside 1 to SYNC TOTAL 3; 3 is used."},
      {"SYNC MODE=SYNC\nSYNC TOTAL=3\nSYNC NO=-1\n", false, 3, 0,
       "[Sync] SYNC NO \"-1\" is outside 1 to SYNC TOTAL 3; 1 is used."},
      // The values as written, not as they read: beyond the int range, a number with more.
      {"SYNC MODE=SYNC\nSYNC TOTAL=99999999999\n", false, 8, 0,
       "[Sync] SYNC TOTAL \"99999999999\" is outside 0 to 8"},
      {"SYNC MODE=SYNC\nSYNC TOTAL=3\nSYNC NO=7.5x\n", true, 3, 2,
       "[Sync] SYNC NO \"7.5x\" is outside 1 to SYNC TOTAL 3; 3 is used."},
      {"SYNC MODE=SYNC\nSYNC TOTAL=8\nSYNC NO=8\n", true, 8, 7, ""},
      {"SYNC MODE=SYNC\nSYNC TOTAL=3\nSYNC NO=0\n", true, 3, 0, ""},  // 0 counts as 1
      {"SYNC MODE=MAPFILE\nSYNC TOTAL=12\nSYNC NO=20\n", true, 8, 7, ""},  // unused there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    reset_settings_records();
    // The log outlives a row, so one left by the row before would make file_exists() true below.
    // It has to go before the load that may write it.
    std::remove(dir.file("quarve.log").c_str());
    // Set after the reset, which puts the mode back to 0, and before the load, which decides by it
    // whether the message also goes to the log.
    AppState.batch_mode = c.batch ? 1 : 0;
    // The capture must start before the load, since the message is written during it, and must be
    // ended by GetCapturedStderr() before the next row can start another one.
    testing::internal::CaptureStderr();
    // Target_LOGdir sends the log into the test's own folder, where the checks below look for it
    // and where the removal above finds it.
    ASSERT_EQ(read(std::string("[OUTPUTdata]\nTarget_LOGdir=") + dir.path + "\n[Sync]\n" +
                   c.lines),
              1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SyncSettings.sync_total, c.total);
    EXPECT_EQ(SyncSettings.sync_no, c.slot);
    const bool logged = file_exists(dir.file("quarve.log"));
    // An empty word means the values were in range, were 0 for the number, or were clamped in a
    // mode that makes no use of them. Then both places have to stay silent, even in batch mode.
    if (*c.word == 0) {
      EXPECT_EQ(err, "");
      EXPECT_FALSE(logged);
      // The checks below look for a message that starts with the program's name and the INI path,
      // which a silent row cannot have.
      continue;
    }
    // One line, naming the INI file: in batch mode the log's line, which the log says there.
    EXPECT_EQ(err.rfind("quarve: " + AppPaths.ini_path + (c.batch ? " - " : ": ") + c.word, 0),
              0u)
        << err;
    // Counting line ends proves that the message was written once, and not a second time by the
    // log's own output in batch mode.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // The log file has to exist exactly when the row ran in batch mode; an interactive run must
    // not create one.
    EXPECT_EQ(logged, c.batch);
    if (c.batch) {
      // The word is searched anywhere in the log, so text that the log puts in front of a line
      // does not matter.
      EXPECT_NE(dir.read("quarve.log").find(c.word), std::string::npos);
    }
  }
}

// Every value is longer than its field holds, so each check gives the capacity in characters: 35
// for both share names, 9 for the suffix, 15 for the optimizer's suffix and 23 for the progress
// name. Twelve letters "abcdefghijkl" come back as "abcdefghi". A cut value is kept in its
// shortened form and not replaced by the default.
TEST_F(SettingsTest, TextFieldsKeepTheirCapacityAndPathsAreNotCut) {
  // 302 characters with the slashes, longer than a 256-byte buffer. A folder must come through
  // whole, because a shortened path would name another place.
  std::string long_folder = "/" + std::string(300, 'd') + "/";
  read("[DMFdata]\nSHARE NAME=" + std::string(40, 'S') + "\nTarget_DMFdir=" + long_folder +
       "\n[OUTPUTdata]\nVERIFY SUFFIX=abcdefghijkl\n[Optimize]\nOPT-NC SUFFIX=" +
       std::string(20, 'x') + "\n[Define]\nPROGRESS NAME=" + std::string(30, 'p') +
       "\n[Sync]\nSHARE NAME=" + std::string(36, 'z') + "\n");
  EXPECT_EQ(DmfDataSettings.share_name, std::string(35, 'S'));
  EXPECT_EQ(DmfDataSettings.work_folder, long_folder);
  EXPECT_EQ(OutputDataSettings.verify_suffix, "abcdefghi");
  EXPECT_EQ(OptimizeSettings.opt_nc_suffix, std::string(15, 'x'));
  EXPECT_EQ(DefineSettings.progress_name, std::string(23, 'p'));
  EXPECT_EQ(SyncSettings.share_name, std::string(35, 'z'));
}

// Goes through the search order of resolve_file: a name with a folder, the given folder, the
// current folder, the program folder. "sub/../x/none.ttl" becomes "x/none.ttl" by its text alone,
// since this test makes no folder "sub". The function always gives back a path here, so a caller
// cannot tell from the result that a file was not found.
TEST_F(SettingsTest, ResolveFileOutcomes) {
  ASSERT_EQ(read(""), 1);  // settles AppPaths
  ASSERT_EQ(make_dir(dir.file("defs")), 1);
  dir.write("defs/atc.ttl", "MAGAZINE 1\n");
  dir.write("here.ttl", "MAGAZINE 1\n");
  dir.write("defs/UPPER.TTL", "MAGAZINE 1\n");
  // A directory with a fitting name, to prove that the search asks for a regular file and not just
  // for something of that name.
  ASSERT_EQ(make_dir(dir.file("defs/folder.ttl")), 1);
  // current_folder() ends in a slash, so names are appended to it directly. The expected paths use
  // it in place of the fixture's own path because resolve_file builds on the current folder.
  std::string cwd = current_folder();

  // A name with a folder is taken as it stands, made absolute, existing or not.
  EXPECT_EQ(resolve_file("defs", "sub/../x/none.ttl"), cwd + "x/none.ttl");
  // In the folder.
  EXPECT_EQ(resolve_file("defs", "atc.ttl"), cwd + "defs/atc.ttl");
  // The folder may be absolute and end in a slash; no second slash may appear in the result.
  EXPECT_EQ(resolve_file(cwd + "defs/", "atc.ttl"), cwd + "defs/atc.ttl");
  // Not in the folder: the current folder.
  EXPECT_EQ(resolve_file("defs", "here.ttl"), cwd + "here.ttl");
  // Neither: the program folder, whether or not it is there.
  EXPECT_EQ(resolve_file("defs", "none.ttl"), AppPaths.program_folder + "none.ttl");
  // A fixed name is also found without regard to case.
  EXPECT_EQ(resolve_file("defs", "upper.ttl"), cwd + "defs/UPPER.TTL");
  // A folder of that name is no file.
  EXPECT_EQ(resolve_file("defs", "folder.ttl"), AppPaths.program_folder + "folder.ttl");
}

TEST_F(SettingsTest, TableNamesFromIniOrCommandLine) {
  ASSERT_EQ(make_dir(dir.file("ctl")), 1);
  dir.write("ctl/mine.ctl", "NAME(MAX20) x\n");
  dir.write("ctl/other.ctl", "NAME(MAX20) y\n");
  // The flag marks the name as given on the command line, which makes the loader pass over
  // CONTROLLER_TABLE. Both files exist, so a wrong choice would give a valid path to other.ctl and
  // not a missing file.
  CommandLineRequest.ctl_given = 1;
  // A bare name, as a user would type it. It is still to be looked for in the INI file's
  // Target_CTLdir, so resolving has to wait until that key is known.
  DefinitionFiles.ctl_path = "mine.ctl";
  read("[Table]\nTarget_CTLdir=ctl\nCONTROLLER_TABLE=other.ctl\nTOOL_TABLE=tools/my.ttl\n");
  std::string cwd = current_folder();
  EXPECT_EQ(DefinitionFiles.ctl_path, cwd + "ctl/mine.ctl");  // the INI key is not read
  // TOOL_TABLE has a folder of its own, so the table folder plays no part and the path is built on
  // the current folder, although no such file exists.
  EXPECT_EQ(DefinitionFiles.ttl_path, cwd + "tools/my.ttl");
  // The folder setting stays as written, relative and without a slash at the end; just the
  // resolved file path is made absolute.
  EXPECT_EQ(TableSettings.ctl_folder, "ctl");
}

// A value other than the default 200 proves that this very file was read, and not merely that its
// path was recorded.
TEST_F(SettingsTest, IniNameWithAFolder) {
  ASSERT_EQ(make_dir(dir.file("cfg")), 1);
  dir.write("cfg/my.ini", "[Define]\nMAX MAGAZINE=7\n");
  AppPaths.ini_name = dir.file("cfg/my.ini");
  ASSERT_EQ(load_ini_settings(), 1);
  EXPECT_EQ(AppPaths.ini_path, dir.file("cfg/my.ini"));
  EXPECT_EQ(DefineSettings.max_magazine, 7);

  // Not there: the program folder followed by the same full name is tried, which fails,
  // and every key takes its default.
  reset_settings_records();
  // The name is set after the reset so that the reset cannot undo it. The file does not exist,
  // which leads to the second attempt in the program folder.
  AppPaths.ini_name = dir.file("cfg/none.ini");
  ASSERT_EQ(load_ini_settings(), 1);
  // The path last tried is kept even though nothing was read from it, so the program folder and
  // the full name simply follow one another in ini_path.
  EXPECT_EQ(AppPaths.ini_path, AppPaths.program_folder + dir.file("cfg/none.ini"));
  EXPECT_EQ(DefineSettings.max_magazine, 200);
}

// The path that is kept has the spelling found on disk, QUARVE.INI, and not the one asked for.
// Later messages and accesses by that path then also work where file names depend on case.
TEST_F(SettingsTest, BareIniNameFoundWithoutRegardToCase) {
  dir.write("QUARVE.INI", "[Define]\nMAX MAGAZINE=9\n");
  AppPaths.ini_name = "quarve.ini";
  ASSERT_EQ(load_ini_settings(), 1);
  EXPECT_EQ(AppPaths.ini_path, current_folder() + "QUARVE.INI");
  EXPECT_EQ(DefineSettings.max_magazine, 9);
}

// Loads one INI text twice: first with command-line values already in the records, which have to
// survive, then without them. The second pass matters because it proves that the keys are valid
// and would have changed the fields, so the first pass cannot succeed through a misspelt key.
TEST_F(SettingsTest, CommandLineValuesStand) {
  const std::string ini =
      "[DMFdata]\nINITIAL SIZE=(1,2,3,4,5,6)\nINITIAL SIZE2=(RIGHT,1,2,3,BACK,4,5,6,TOP,7,8,9)"
      "\nBASIC MODEL=ini.dmf\nTarget_DMFdir=works\n[Save]\nX=10\nY=20\nHEIGHT=30\nWIDE=40\n"
      "[Define]\nCONTROL POINT=(1,2,3)\nPITCH(WORK)=0.2\nPITCH(MOVE)=AUTO2\n"
      "OFFSET VALUE=9\nDIFFERENCE AREA=MINUS\nDIFFERENCE MARGIN=0.5\n"
      "DIFFERENCE DIRECTION=NORMAL\nDIFFERENCE COLOR=PEN4\nDIFFERENCE KEEP SAME COLOR=YES\n"
      "DIFFERENCE OFFSET=2\n";
  // The box is put in place first and marked by the flag, as the loader works on the same records.
  // It has to leave both INITIAL SIZE and INITIAL SIZE2 unread.
  CommandLineRequest.work_box_given = 1;
  WorkBox = {-1, -2, -3, 10, 20, 30};
  // One flag stands for all four placement values. Just X and WIDE are set here, and Y must then
  // become the default -1 and not the INI file's 20.
  CommandLineRequest.placement_given = 1;
  SaveSettings.x = 5;
  SaveSettings.wide = 6;
  CommandLineRequest.control_point_given = 1;
  ToolPosition = {7, 8, 9};
  BasicModel.file_name = "given.dmf";
  // The pitch is given in two places that have to agree, and this test sets no flag for it.
  // PITCH(MOVE)=AUTO2 is computed from it later, so a lost value would also show there.
  WorkModel.pitch = DefineSettings.work_pitch = 0.3;
  CommandLineRequest.offset_kind = 11;
  DefineSettings.offset_value = 4.0f;
  // One request covers the group of difference settings: margin 0.25 and area 1 have to stand
  // against the INI file's 0.5 and MINUS.
  CommandLineRequest.difference = 1;
  DefineSettings.difference_margin = 0.25;
  DefineSettings.difference_area = 1;
  // This test writes no scheme.ctc. The request must nevertheless be cleared by the load, and the
  // work colour has to hold a usable value afterwards.
  CommandLineRequest.color_file_given = 1;
  CommandLineRequest.color_file = "scheme.ctc";
  ASSERT_EQ(read(ini), 1);

  EXPECT_EQ(WorkBox.xmin, -1.0);
  EXPECT_EQ(WorkBox.zmax, 30.0);
  EXPECT_EQ(DmfDataSettings.initial_size2_side[0], 0);  // INITIAL SIZE2 skipped as well
  EXPECT_EQ(SaveSettings.x, 5);
  EXPECT_EQ(SaveSettings.y, -1);
  EXPECT_EQ(SaveSettings.wide, 6);
  EXPECT_EQ(ToolPosition[2], 9.0);
  // The given basic model is resolved against the work folder.
  EXPECT_EQ(DmfDataSettings.basic_model_requested, 1);
  // The work folder "works" is not made in this test, so the name is found neither there nor in
  // the current folder and ends in the program folder.
  EXPECT_EQ(BasicModel.file_name, AppPaths.program_folder + "given.dmf");
  EXPECT_EQ(WorkModel.pitch, 0.3);
  EXPECT_EQ(DefineSettings.move_pitch, 0.6);  // PITCH(MOVE) still read: AUTO2 of 0.3
  EXPECT_EQ(DefineSettings.offset_value, 4.0f);
  EXPECT_EQ(DefineSettings.difference_margin, 0.25);
  EXPECT_EQ(DefineSettings.difference_area, 1);
  EXPECT_EQ(CommandLineRequest.color_file_given, 0);  // the request is cleared
  EXPECT_EQ(ColorTable[COLOR_WORK], make_color(127, 127, 255));

  // Without the requests the INI values are read.
  reset_settings_records();
  ASSERT_EQ(read(ini), 1);
  // The sixth number of INITIAL SIZE is the box's zmax, so 6 proves that the whole group was
  // taken.
  EXPECT_EQ(WorkBox.zmax, 6.0);
  EXPECT_EQ(DmfDataSettings.initial_size2_side[2], 1);
  EXPECT_EQ(SaveSettings.wide, 40);
  EXPECT_EQ(ToolPosition[2], 3.0);
  EXPECT_EQ(BasicModel.file_name, AppPaths.program_folder + "ini.dmf");
  EXPECT_EQ(WorkModel.pitch, 0.2);
  // AUTO2 means twice the work pitch: 0.2 gives 0.4 here, as 0.3 gave 0.6 above.
  EXPECT_EQ(DefineSettings.move_pitch, 0.4);
  EXPECT_EQ(DefineSettings.offset_value, 9.0f);
  // MINUS is stored as -1, while the command line's value in the first pass was 1, so the two
  // passes cannot be mistaken for each other.
  EXPECT_EQ(DefineSettings.difference_area, -1);
  EXPECT_EQ(DefineSettings.difference_margin, 0.5);
  EXPECT_EQ(DefineSettings.difference_direction, 1);
  EXPECT_EQ(DefineSettings.difference_pen, 4);
  // YES is expected as 0 in this field, not as 1; keep that in mind when using it as a condition.
  EXPECT_EQ(DefineSettings.difference_keep_same_color, 0);
  EXPECT_EQ(DefineSettings.difference_offset, 2.0);
}

// BASIC DMF is a second key for the same purpose and counts when BASIC MODEL is empty. The file
// exists in the work folder here, so the result lies there and not in the program folder. With
// neither key the request flag stays 0 and the name empty, and the loader must not resolve an
// empty name into a folder.
TEST_F(SettingsTest, BasicDmfWhenBasicModelIsEmpty) {
  ASSERT_EQ(make_dir(dir.file("works")), 1);
  dir.write("works/ref.dmf", "x");
  read("[DMFdata]\nTarget_DMFdir=works\nBASIC MODEL=\nBASIC DMF=ref.dmf\n");
  EXPECT_EQ(DmfDataSettings.basic_model_requested, 1);
  EXPECT_EQ(BasicModel.file_name, current_folder() + "works/ref.dmf");
  reset_settings_records();
  read("");
  EXPECT_EQ(DmfDataSettings.basic_model_requested, 0);
  EXPECT_EQ(BasicModel.file_name, "");
}

TEST_F(SettingsTest, InitialSizeWithMissingParts) {
  // The expected box is given in full, so that parts which must stay unchanged are checked as
  // strictly as those which are read.
  struct Case {
    const char* value;
    WorkBoxRecord expected;
  } cases[] = {
      {"( -10 , 0.5,-30, 110,  80.25 ,0 )", {-10, 0.5, -30, 110, 80.25, 0}},
      {"(1,2,3", {1, 2, 3, 40, 50, 60}},          // the rest keeps its values
      {"1,2,3,4,5,6", {10, 20, 30, 40, 50, 60}},  // no "(": nothing is read
      {"(1;2)", {1, 20, 30, 40, 50, 60}},
  };
  for (const Case& c : cases) {
    // Six different values, none of them equal to the number a row gives for that part except
    // where nothing may change. A part that was skipped can then be told from one that was read.
    // With "(1;2)" the 1 is taken, but the semicolon ends the reading, so ymin stays 20.
    WorkBox = {10, 20, 30, 40, 50, 60};
    // Parsing and applying are two steps: the text is parsed first, and
    // apply_ini_workfile_settings() then brings the result into the box. WorkBox is meaningful
    // just after both.
    parse_initial_size(c.value);
    apply_ini_workfile_settings();
    const WorkBoxRecord& w = WorkBox;
    EXPECT_EQ(w.xmin, c.expected.xmin) << c.value;
    EXPECT_EQ(w.ymin, c.expected.ymin) << c.value;
    EXPECT_EQ(w.zmin, c.expected.zmin) << c.value;
    EXPECT_EQ(w.xmax, c.expected.xmax) << c.value;
    EXPECT_EQ(w.ymax, c.expected.ymax) << c.value;
    EXPECT_EQ(w.zmax, c.expected.zmax) << c.value;
  }
}

TEST_F(SettingsTest, InitialSize2SidesLengthsAndOffsets) {
  // A reference to the global record, so "d = {}" below empties the very record that the parser
  // fills, without touching the others.
  DmfDataSettingsRecord& d = DmfDataSettings;
  // The side letters are looked for in upper case only: no X letter, nothing is read.
  parse_initial_size2("(right,10,1,2,back,20,3,4,top,5,6,7)");
  EXPECT_EQ(d.initial_size2_length[0], 0.0);
  d = {};
  parse_initial_size2("(RIGHT,10,1,2,BACK,20,3,4,TOP,5,6,7)");
  // RIGHT, BACK and TOP are all the positive side of their axis, stored as 1 in the order X, Y, Z.
  EXPECT_EQ(d.initial_size2_side, (std::array<int, 3>{1, 1, 1}));
  EXPECT_EQ(d.initial_size2_length, (std::array<double, 3>{10, 20, 5}));
  // The first number goes into the second slot, the second into the first.
  EXPECT_EQ(d.initial_size2_offsets[0], (std::array<double, 2>{2, 1}));
  // The swap holds for the last group as well: "TOP,5,6,7" gives length 5 and the offsets 7 and 6.
  // Code that uses the pairs has to count on this order.
  EXPECT_EQ(d.initial_size2_offsets[2], (std::array<double, 2>{7, 6}));

  d = {};
  // A marker that no group in the text contains. With the Z group missing it has to remain, which
  // proves that the parser writes just the groups it finds.
  d.initial_size2_length[2] = 99;
  parse_initial_size2("(CENTER,10,1,2,FRONT,20,3,4)");  // no Z group
  EXPECT_EQ(d.initial_size2_side[0], 0);
  EXPECT_EQ(d.initial_size2_side[1], -1);
  EXPECT_EQ(d.initial_size2_length[2], 99.0);
  d = {};
  // Text that ends early, without a closing bracket: the side and the length read up to then are
  // kept, not thrown away.
  parse_initial_size2("(LEFT,10");  // a length, then nothing
  EXPECT_EQ(d.initial_size2_side[0], -1);
  EXPECT_EQ(d.initial_size2_length[0], 10.0);
}

// The editor plug-in's program entry, as a plug-in would give it.
std::string g_program_seen, g_option_seen;
// Takes the plug-in's part: the buffer brings the program name in and carries the replacement out.
// It also notes the option as it stands at that moment, which is how the test learns when the
// entry was called.
extern "C" void fake_exec_program(char program[256]) {
  // The name has to be copied before strcpy below overwrites the same buffer.
  g_program_seen = program;
  g_option_seen = ExecEditorSettings.option;
  std::strcpy(program, "plugin-editor");
}
// Fills all 256 bytes and leaves no terminating zero, the worst an entry can do within the buffer.
// The caller must end the text itself, or reading it would run past the end.
extern "C" void overlong_exec_option(char option[256]) { std::memset(option, 'o', 256); }
// Changes nothing, which lets the test see whether the loader keeps its own full name or takes
// back what fitted into the buffer.
extern "C" void untouched_exec_program(char*) {}

TEST_F(SettingsTest, EditorPluginEntriesRightAfterTheirKeys) {
  // The entries have to be in place before the load, since it calls each one right after reading
  // the key that belongs to it.
  EditorHooks.exec_program = fake_exec_program;
  EditorHooks.exec_option = overlong_exec_option;
  // A marker for the call order: if the program entry still sees this text, EXEC_OPTION had not
  // been read yet.
  ExecEditorSettings.option = "not read yet";
  // Just the CTL editor gets a name of its own. The other editors have no key, so they show which
  // program name serves as their default.
  read("[ExecEditor]\nEXEC_PROGRAM=myedit\nEXEC_OPTION=-j %2 %1\nEXEC_CTL_EDITOR=ctledit\n");
  EXPECT_EQ(g_program_seen, "myedit");
  EXPECT_EQ(g_option_seen, "not read yet");  // called before EXEC_OPTION was read
  EXPECT_EQ(ExecEditorSettings.editor_kind, 99);
  EXPECT_EQ(ExecEditorSettings.program, "plugin-editor");
  // The editors without a key take the name the plug-in gave, not "myedit". The entry therefore
  // has to be called before these defaults are worked out.
  EXPECT_EQ(ExecEditorSettings.ttl_editor, "plugin-editor");
  EXPECT_EQ(ExecEditorSettings.mtl_editor, "plugin-editor");
  EXPECT_EQ(ExecEditorSettings.ini_editor, "plugin-editor");
  EXPECT_EQ(ExecEditorSettings.def_editor, "plugin-editor");
  EXPECT_EQ(ExecEditorSettings.mon_editor, "plugin-editor");
  EXPECT_EQ(ExecEditorSettings.ctl_editor, "ctledit");
  // An entry that fills the whole buffer leaves a terminated 255-byte text.
  EXPECT_EQ(ExecEditorSettings.option, std::string(255, 'o'));

  // A long program name the entry leaves alone is kept whole; no entry, no kind 99.
  reset_settings_records();
  // The reset has emptied the entries, so this one is set again; just the program entry is present
  // in this part.
  EditorHooks.exec_program = untouched_exec_program;
  // 295 characters, more than the 256-byte buffer can hold. Taking the name back from the buffer
  // without a change by the entry would cut it to 255.
  std::string long_program = "/opt/" + std::string(290, 'e');
  read("[ExecEditor]\nEXEC_PROGRAM=" + long_program + "\n");
  EXPECT_EQ(ExecEditorSettings.program, long_program);
  EXPECT_EQ(ExecEditorSettings.editor_kind, 99);
  reset_settings_records();
  read("");
  // With no entries set, the kind stays 0, which separates an ordinary editor from the 99 of a
  // plug-in.
  EXPECT_EQ(ExecEditorSettings.editor_kind, 0);
}

// The tables get one entry more than the magazine number, but at least 12: 5 and 11 both give 12,
// 300 gives 301, and 9999, the highest value allowed, gives 10000. Values outside 1 to 9999 and
// text that is no number make the load return 0 with no table at all.
TEST_F(SettingsTest, ToolTableSizedByMaxMagazine) {
  struct {
    const char* value;
    int result;
    size_t entries;
  } cases[] = {{"5", 1, 12}, {"11", 1, 12}, {"300", 1, 301}, {"9999", 1, 10000},
               {"0", 0, 0},  {"-4", 0, 0},  {"10000", 0, 0}, {"junk", 0, 0}};
  for (auto c : cases) {
    reset_settings_records();
    EXPECT_EQ(read(std::string("[Define]\nMAX MAGAZINE=") + c.value + "\n"), c.result)
        << c.value;
    // The four arrays are used with the same magazine number as index, so they must have one size,
    // and after a refusal all of them are empty.
    EXPECT_EQ(ToolTable.tools.size(), c.entries) << c.value;
    EXPECT_EQ(ToolTable.feed_tables.size(), c.entries) << c.value;
    EXPECT_EQ(ToolTable.pens.size(), c.entries) << c.value;
    EXPECT_EQ(ToolTable.used_flags.size(), c.entries) << c.value;
    // A refusal shows exactly one message box, a success none, so the user is told once and not
    // for each array.
    EXPECT_EQ(SideEffects.boxes.size(), c.result ? 0u : 1u) << c.value;
  }
  reset_settings_records();
  read("[Define]\nMAX MAGAZINE=5\n");
  // The tables have 12 entries here, yet the setting keeps the 5 from the INI file. The size of
  // the arrays must therefore not be used as the number of magazines.
  EXPECT_EQ(DefineSettings.max_magazine, 5);  // stays as read
}

// A MAX MAGAZINE that no table is made for is refused in a box that quotes the value as the
// INI file has it, in the interface language; a text that is no number reads as 0, and a
// number beyond the int range reads as the range's end, neither of which was written.
TEST_F(SettingsTest, ARefusedMaxMagazineIsQuotedAsWritten) {
  // Each row has both texts written out in full, so a change to the wording or the quotation marks
  // in one language shows up by itself.
  struct Case {
    const char* value;
    const char* english;
    const char* japanese;
  } cases[] = {
      {"nan", "MAX MAGAZINE \"nan\" is out of range (1 to 9999).",
       "MAX MAGAZINE 「nan」は範囲外です（1 から 9999）。"},
      {"99999999999", "MAX MAGAZINE \"99999999999\" is out of range (1 to 9999).",
       "MAX MAGAZINE 「99999999999」は範囲外です（1 から 9999）。"},
      {"-4 pots", "MAX MAGAZINE \"-4 pots\" is out of range (1 to 9999).",
       "MAX MAGAZINE 「-4 pots」は範囲外です（1 から 9999）。"},
      {"", "MAX MAGAZINE \"\" is out of range (1 to 9999).",
       "MAX MAGAZINE 「」は範囲外です（1 から 9999）。"},
  };
  // "-4 pots" shows the difference between value and text: the number read is -4, but the box has
  // to quote the words behind it too. The empty value gives an empty pair of quotation marks.
  for (const Case& c : cases) {
    for (int english : {1, 0}) {
      SCOPED_TRACE(std::string(c.value) + (english ? " en" : " ja"));
      reset_settings_records();
      // Set after the reset and before the load, because the box is made during the load and its
      // language is chosen then.
      AppState.english_ui = english;
      EXPECT_EQ(read(std::string("[Define]\nMAX MAGAZINE=") + c.value + "\n"), 0);
      // Stops the test when there is no box, since the next checks take the first element. The
      // exact count also shows that the reset removed the box of the round before.
      ASSERT_EQ(SideEffects.boxes.size(), 1u);
      EXPECT_EQ(SideEffects.boxes[0].text, english ? c.english : c.japanese);
      EXPECT_EQ(SideEffects.boxes[0].caption, "QUARVE2000");
    }
  }
}

// Each INI value is the opposite of what batch mode demands: the progress bar is switched on
// against NO, the tool, path and view switches off against ON, YES and 1. The second load, after
// the reset has ended batch mode, proves that the same text otherwise takes effect.
TEST_F(SettingsTest, BatchModeForcesTheDisplaySwitches) {
  const std::string ini =
      "[Define]\nPROGRESS BAR=NO\nTOOL DISPLAY=ON\nPATH(RESULT)=YES\n[Save]\nVIEW_T=1\n";
  AppState.batch_mode = 1;
  read(ini);
  EXPECT_EQ(DefineSettings.progress_bar, 1);
  EXPECT_EQ(DefineSettings.tool_display, 0);
  EXPECT_EQ(DefineSettings.path_result, 0);
  EXPECT_EQ(SaveSettings.view_t, 0);
  reset_settings_records();
  read(ini);
  EXPECT_EQ(DefineSettings.progress_bar, 0);
  EXPECT_EQ(DefineSettings.tool_display, 1);
  EXPECT_EQ(DefineSettings.path_result, 1);
  EXPECT_EQ(SaveSettings.view_t, 1);
}

// Under this locale the C library's number functions expect a comma and would stop at the point,
// turning "0.25" into 0. INI files are written with a point, so the reader has to convert them
// independently of the locale. The keys cover single numbers, groups in brackets, colours and
// float fields.
TEST_F(SettingsTest, NumbersUnderDecimalCommaLocale) {
  // setlocale() returns null when the system lacks the locale. The test then fails, because
  // without the comma it would pass without having tested anything.
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  read("[Define]\nPITCH(WORK)=0.25\nEXPAND RATE=2.5\nPEN1 COLOR=(12.9,3.5,1)\n"
       "LIGHT VECTOR=(0.5,0.5,0)\n[Optimize]\nESCAPE-WIDTH=1.5\n"
       "[DMFdata]\nINITIAL SIZE=(0.5,1.5,2.5,3.5,4.5,5.5)\n");
  // The locale belongs to the whole process, so it is put back before the checks and cannot reach
  // the tests that follow. No ASSERT stands between the change and this line that could leave the
  // test early.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(WorkModel.pitch, 0.25);
  EXPECT_EQ(DefineSettings.expand_rate, 2.5);
  // Colour parts are cut to whole numbers and not rounded: 12.9 becomes 12 and 3.5 becomes 3.
  EXPECT_EQ(ColorTable[1], make_color(12, 3, 1));
  // Equal X and Y parts give an angle of 45 degrees. Had the reader stopped at the point, both
  // would be 0 and the direction lost.
  EXPECT_DOUBLE_EQ(ViewState.light_angles[0], 45.0);
  EXPECT_EQ(OptimizeSettings.escape_width, 1.5f);
  EXPECT_EQ(WorkBox.zmax, 5.5);
}

}  // namespace
