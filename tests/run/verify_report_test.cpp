// The verification report: a template with every keyword against a golden file written by
// hand (tests/fixtures/run/verify/README.txt), the keyword edge forms, the fixed report in
// both languages, the report's name, folder and create modes, and a report onto a link or a
// file the user may not write. Every test runs in its own current folder.
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/spawn.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "platform/files.h"
#include "run/verify_report.h"
#include "run_fixture.h"
#include "support/address_room.h"
#include "support/save_targets.h"

namespace {

struct VerifyReportTest : RunTest {
  void SetUp() override {
    RunTest::SetUp();
    DefineSettings.max_magazine = 20;
    ASSERT_EQ(alloc_tool_table(), 1);
    OutputDataSettings.verify_naming = 1;
    OutputDataSettings.verify_suffix = "txt";
    AppPaths.program_folder = dir->file("program/");
    std::filesystem::create_directory(AppPaths.program_folder);
    dir->write("part.nc", std::string(122, 'G') + "\n");  // 123 bytes
    NcSelection.path = "part.nc";
    DefinitionFiles.ttl_path = "atc.ttl";
    DefinitionFiles.ctl_path = "didov.ctl";
    DefinitionFiles.mtl_path = "tarvo.mtl";
    set_results();
  }

  // The report of "L=$LINES" written into folder in NEW or APPEND mode, with fresh side
  // effects; its result.
  static int write_report_into(const TempDir& folder, int append) {
    OutputDataSettings.verify_folder = folder.path;
    OutputDataSettings.verify_append = append;
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    return write_verify_report(nullptr, 1);
  }

  // The check results the golden file was worked out from.
  static void set_results() {
    CheckResultsRecord& r = CheckResults;
    r.max = {120.5, 60.25, 10};
    r.min = {-4.5, -2, -30.125};
    r.cut_max = {110, 55.5, 0};
    r.cut_min = {-4, -1.5, -30.125};
    r.max_feed = 3000.9;
    r.max_cut_feed = 2500;
    r.min_feed = 100.7;
    r.max_spindle = 12000.8;
    r.g00_length = 150.4;
    r.feed_length = 1234.5;
    r.rapid_length = 160.6;
    r.cut_length = 1224.49;
    r.g00_time = 3600.5;
    r.feed_time = 122.4;
    r.rapid_time = 3723.0;
    r.cut_time = 59.5;
    r.tool_count = 3;
    r.tools[0] = 7, r.tools[1] = 123, r.tools[2] = 2;
    r.tool_cut_length[0] = 100.4, r.tool_cut_length[1] = 1000.5, r.tool_cut_length[2] = 0;
    r.tool_length[0] = 150.6, r.tool_length[1] = 1100, r.tool_length[2] = 20;
    r.tool_time[0] = 3723, r.tool_time[1] = 360000, r.tool_time[2] = 59.49;
    for (int d : {1, 2, 12}) r.d_used[size_t(d)] = 1;
    for (int g : {0, 1, 2, 54, 55, 90}) r.g_seen[size_t(g)] = 1;
    for (int m : {3, 6, 30}) r.m_seen[size_t(m)] = 1;
    r.line_count = 42;
    ToolTable.used_flags[2] = ToolTable.used_flags[7] = 1;
    WorkOffsets.table[0] = {1, 2, 3};
    WorkOffsets.table[1] = {100, 50, -20};
    WorkOffsets.table[2] = {0.5, 0, 0};
    WorkOffsets.table[3] = {0, 3, 0};
    WorkOffsets.table[4] = {0, 0, 4};
    WorkOffsets.table[5] = {5, 5, 5};
    WorkOffsets.table[6] = {-6, 0, 0};
    WorkOffsets.table[7] = {7, 7, 7};
    MachineDef.rapid_speed = {10000.0f, 12000.5f, 3000.0f};
  }

  // The report of a template text, written as verify.txt and read back.
  std::string report_of(const std::string& form) {
    dir->write("verify_form.def", form);
    EXPECT_EQ(write_verify_report(nullptr, 1), 1);
    return dir->read("verify.txt");
  }
};

std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST_F(VerifyReportTest, EveryKeywordMatchesTheGoldenFile) {
  const std::string form = RunTest::fixture("verify/all_keywords.def");
  const std::string golden = RunTest::fixture("verify/all_keywords.golden");
  EXPECT_EQ(report_of(form), golden);
  set_results();  // "$GCODEW" cleared G54 and G55
  EXPECT_EQ(report_of(with_crlf(form)), golden);

  set_results();
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
      << "the de_DE.UTF-8 locale is missing (scripts/setup makes it)";
  const std::string comma = report_of(form);
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(comma, golden);
  EXPECT_EQ(side_effect_event_index("open:verify.txt"), -1);  // do-not-open flag
}

TEST_F(VerifyReportTest, KeywordEdgeForms) {
  struct Row {
    const char* form;
    const char* expected;
    int controller_type = 0;
  };
  const Row rows[] = {
      {"$dcode $Tcode\n", "01,02,12 02,07\n"},
      {"a$Qb$\n", "ab\n"},  // unknown "$Q" and a "$" before the LF vanish with it
      {"$GCODEW $GCODE\n", "00,01,02,54,55,90W 00,01,02,54,55,90\n", 1},
      {"x$TIM", "x 01:02:03\n"},  // a keyword ending the text still ends the line
      {"$G54\nnext\n", "(  100.000,   50.000,  -20.000)\nnext\n"},
      {"$EXOFS\nnext\n", "(    1.000,    2.000,    3.000)\nnext\n"},
      {"[$WK250|]\n", "[0|]\n"},  // no entry 250: nothing, five characters taken
      {"[$WK200]\n", "[(    0.000,    0.000,    0.000)0]\n"},
      {"[$G5]\n", "[\n"},  // no number: nothing, and "]" and the LF taken
      {"$LENR$LENF$LEN\n", "    161   1224   1385\n"},
      {"$MAXX2$MAXX\n", "  110.000  120.500\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.form);
    set_results();
    ControllerDef.controller_type = row.controller_type;
    EXPECT_EQ(report_of(row.form), row.expected);
  }
  DefineSettings.rapid_feedrate = 20000.9;
  EXPECT_EQ(report_of("$RAPIDFEEDRATE|\n"), "  20000|\n");
  CheckResults.g00_time = CheckResults.feed_time = 2e9;  // the sum stays an int
  EXPECT_EQ(report_of("$TIME\n"), "2147483647\n");
  CheckResults = {};  // nothing measured: the extents' sentinels, and no feed or speed given
  EXPECT_EQ(report_of("$MAXX $MINX|$MAXF|$MAXF2|$MINF|$MAXS|\n"),
            "-9999999.000 9999999.000|   None|   None|   None|    None|\n");
  CheckResults.max_feed = CheckResults.min_feed = 30000.0;  // feeds at rapid rate only
  CheckResults.max_spindle = 0.0;
  EXPECT_EQ(report_of("$MAXF|$MAXF2|$MINF|$MAXS|\n"), "  30000|   None|  30000|       0|\n");
  EXPECT_EQ(report_of(""), "");
}

// A keyword may write a thousand times its own length ("$EP_SUMMERY" a line per tool
// slot): 50 template lines of them make some 40 MB of report, which is written whole in a
// process with 32 MB of address space left.
TEST_F(VerifyReportTest, ALargeExpansionIsWrittenWithLittleMemory) {
  CheckResults.tool_count = kCheckSlotMax;
  std::string line;
  while (line.size() + 11 < 1023) line += "$EP_SUMMERY";
  line += "\n";
  const std::string one = report_of(line);
  ASSERT_GT(one.size(), 800000u);
  std::string form;
  for (int i = 0; i < 50; ++i) form += line;
  dir->write("verify_form.def", form);
  EXPECT_EQ(run_with_address_room(uint64_t(32) << 20,
                                  [] { return write_verify_report(nullptr, 1) == 1 ? 0 : 1; }),
            0);
  const std::string report = dir->read("verify.txt");
  ASSERT_EQ(report.size(), 50 * one.size());
  EXPECT_EQ(report.compare(0, one.size(), one), 0);
  EXPECT_EQ(report.compare(report.size() - one.size(), one.size(), one), 0);
}

TEST_F(VerifyReportTest, SizeAbove4GiBIsWrittenWhole) {
  std::filesystem::resize_file(dir->file("part.nc"), 5368709120ull);  // sparse
  EXPECT_EQ(report_of("[$SIZE]\n"), "[5368709120]\n");
}

TEST(VerifyReportLists, HmsAndCodeLists) {
  std::string s;
  write_hms(s, 3723);
  write_hms(s, 360000);
  write_hms(s, 59);
  EXPECT_EQ(s, " 01:02:03 100:00:00 00:00:59");
  const uint8_t flags[13] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  s.clear();
  write_code_list(s, 1, 999, flags, sizeof flags);
  s += '|';
  write_code_list(s, 3, 11, flags, sizeof flags);
  s += '|';
  write_code_list(s, 5, 2, flags, sizeof flags);
  EXPECT_EQ(s, "01,02,12|None|None");
}

TEST_F(VerifyReportTest, FixedReportInBothLanguagesThroughTheAxisMapping) {
  AxisMapping.x_axis_index = 1;  // X and Y swapped
  AxisMapping.y_axis_index = 0;
  AppState.english_ui = 1;
  ASSERT_EQ(write_verify_report(nullptr, 0), 1);
  EXPECT_EQ(dir->read("verify.txt"),
            "<<< \"part.nc\" Cutting Information >>>\n"
            "※:\"verify_form.def\" is not found.\n"
            "Length of Rapid Path:    150\n"
            "Length of Feed Path:   1235\n"
            "Time:   3723\n"
            "Maximum X:   60.250 ,Y:  120.500 ,Z:   10.000\n"
            "Minimum X:   -2.000 ,Y:   -4.500 ,Z:  -30.125\n");
  AppState.english_ui = 0;
  ASSERT_EQ(write_verify_report(nullptr, 0), 1);
  EXPECT_EQ(dir->read("verify.txt"),
            "<<< \"part.nc\" の加工情報出力 >>>\n"
            "※:\"verify_form.def\"が見つかりません。一部適当に出力しておきます。\n"
            "早送り長さ:    150\n"
            "切削送り長さ:   1235\n"
            "全加工時間:   3723\n"
            "最大 X:   60.250 ,Y:  120.500 ,Z:   10.000\n"
            "最小 X:   -2.000 ,Y:   -4.500 ,Z:  -30.125\n");
  EXPECT_GE(side_effect_event_index("open:verify.txt"), 0);
}

TEST_F(VerifyReportTest, NamesByNamingMode) {
  struct Row {
    int naming;
    const char* folder;
    const char* suffix;
    const char* nc;
    const char* expected;
  };
  const Row rows[] = {
      {1, "", "txt", "d/a.nc", "verify.txt"},
      {1, "rep", "lst", "d/a.nc", "rep/verify.lst"},
      {2, "rep", "txt", "d/a.nc", "d/a_verify.txt"},
      {2, "", "txt", "d/part", "d/part_verify.txt"},
      {2, "", "txt", "d.x/part", "d.x/part_verify.txt"},  // a dot only in the folder
      {2, "", "txt", "d/a.b.nc", "d/a.b_verify.txt"},
  };
  for (const Row& row : rows) {
    OutputDataSettings.verify_naming = row.naming;
    OutputDataSettings.verify_folder = row.folder;
    OutputDataSettings.verify_suffix = row.suffix;
    NcSelection.path = row.nc;
    EXPECT_EQ(verify_report_name(), row.expected) << row.nc;
  }
}

TEST_F(VerifyReportTest, FoldersAndCreateModes) {
  dir->write("verify_form.def", "L=$LINES\n");
  // A missing report folder is made, one level.
  OutputDataSettings.verify_folder = "rep";
  ASSERT_EQ(write_verify_report(nullptr, 0), 1);
  EXPECT_EQ(dir->read("rep/verify.txt"), "L=      42\n");
  EXPECT_GE(side_effect_event_index("open:rep/verify.txt"), 0);

  // NEW replaces, APPEND accumulates.
  ASSERT_EQ(write_verify_report(nullptr, 1), 1);
  EXPECT_EQ(dir->read("rep/verify.txt"), "L=      42\n");
  OutputDataSettings.verify_append = 1;
  ASSERT_EQ(write_verify_report(nullptr, 1), 1);
  ASSERT_EQ(write_verify_report(nullptr, 1), 1);
  EXPECT_EQ(dir->read("rep/verify.txt"), "L=      42\nL=      42\nL=      42\n");

  // A missing parent: the write-protect box, no report.
  OutputDataSettings.verify_folder = "no/rep";
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  AppState.english_ui = 1;
  EXPECT_EQ(write_verify_report(nullptr, 0), 0);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "Write protect\nNo such file or directory");
  EXPECT_EQ(SideEffects.boxes[0].caption, "no/rep/verify.txt");
  EXPECT_FALSE(std::filesystem::exists(dir->file("no")));
  EXPECT_EQ(side_effect_event_index("open:no/rep/verify.txt"), -1);
  // No temporary file is left beside a report.
  for (const auto& e : std::filesystem::directory_iterator(dir->file("rep")))
    EXPECT_EQ(e.path().filename(), "verify.txt");
}

// The report writes where its name points: through a link to the file it names, in NEW
// and APPEND mode; a report the user may not write is kept ("Write protect", and why).
TEST_F(VerifyReportTest, WritesThroughLinksAndKeepsReportsTheUserMayNotWrite) {
  dir->write("verify_form.def", "L=$LINES\n");
  AppState.english_ui = 1;
  for (int append : {0, 1})
    for (SaveTarget t : {SaveTarget::read_only, SaveTarget::link}) {
      SCOPED_TRACE(std::string(save_target_name(t)) + (append ? ", append" : ""));
      TempDir folder;
      prepare_save_target(folder, "verify.txt", t);
      const int result = write_report_into(folder, append);
      std::string written;
      EXPECT_TRUE(check_save_target(folder, "verify.txt", t, &written));
      if (t == SaveTarget::read_only) {
        EXPECT_EQ(result, 0);
        std::vector<std::string> texts;
        for (const BoxRecord& b : SideEffects.boxes) texts.push_back(b.text);
        EXPECT_EQ(texts, std::vector<std::string>{"Write protect\nPermission denied"});
      } else {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(written, append ? "oldL=      42\n" : "L=      42\n");
      }
    }
}

// An APPEND report whose old file may be written but not read is kept whole: it is not
// replaced by the new lines alone.
TEST_F(VerifyReportTest, AnAppendOntoAnUnreadableReportKeepsIt) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  dir->write("verify_form.def", "L=$LINES\n");
  AppState.english_ui = 1;
  TempDir folder;
  folder.write("verify.txt", "old\n");
  ASSERT_EQ(::chmod(folder.file("verify.txt").c_str(), 0200), 0);
  EXPECT_EQ(write_report_into(folder, 1), 0);
  ASSERT_EQ(::chmod(folder.file("verify.txt").c_str(), 0600), 0);
  EXPECT_EQ(folder.read("verify.txt"), "old\n");
  for (const auto& e : std::filesystem::directory_iterator(folder.path))
    EXPECT_EQ(e.path().filename(), "verify.txt");
}

// A report that is a device or a pipe (at its name or behind a link) is never replaced,
// in NEW and APPEND mode: "Write protect" with the cause, the node as it was.
TEST_F(VerifyReportTest, NeverReplacesADeviceOrAPipe) {
  dir->write("verify_form.def", "L=$LINES\n");
  AppState.english_ui = 1;
  for (int append : {0, 1})
    for (NodeTarget t : node_targets()) {
      SCOPED_TRACE(node_target_name(t) + (append ? ", append" : ""));
      TempDir folder;
      prepare_node_target(folder, "verify.txt", t);
      EXPECT_EQ(write_report_into(folder, append), 0);
      EXPECT_TRUE(check_node_target(folder, "verify.txt", t));
      ASSERT_EQ(SideEffects.boxes.size(), 1u);
      EXPECT_EQ(SideEffects.boxes[0].text, "Write protect\nnot a regular file");
      EXPECT_EQ(SideEffects.boxes[0].caption, folder.file("verify.txt"));
    }
}

// A report that cannot be written keeps "Write protect" and says why: under it in the box,
// after the report's path on the log line of a report the command line asked for; the old
// report stays as it was.
TEST_F(VerifyReportTest, AReportThatCannotBeWrittenSaysWhy) {
  dir->write("verify_form.def", "L=$LINES\n");
  AppState.english_ui = 1;
  struct Case {
    const char* name;
    void (*prepare)(const TempDir&);
    const char* cause;
  } cases[] = {
      {"a full disk", [](const TempDir&) { files_inject_commit_failures(1, ENOSPC); },
       "No space left on device"},
      {"a loop of links",
       [](const TempDir& d) {
         std::filesystem::remove(d.file("verify.txt"));
         std::filesystem::create_symlink("loop", d.file("verify.txt"));
         std::filesystem::create_symlink("verify.txt", d.file("loop"));
       },
       "Too many levels of symbolic links"},
  };
  // A report of the command line is logged; with a user there (-V) also boxed, in
  // unattended work (-V5) the log's line alone says it.
  for (int report_mode : {1, 5}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", report mode " + std::to_string(report_mode));
      CommandLineRequest.report_mode = report_mode;
      side_effects_reset();
      SideEffects.boxes_to_stderr = false;
      std::filesystem::remove(dir->file("quarve.log"));
      dir->write("verify.txt", "old");
      c.prepare(*dir);
      EXPECT_EQ(write_verify_report(nullptr, 1), 0);
      files_inject_commit_failures(0);
      if (report_mode == 5) {
        EXPECT_TRUE(SideEffects.boxes.empty());
      } else {
        ASSERT_EQ(SideEffects.boxes.size(), 1u);
        EXPECT_EQ(SideEffects.boxes[0].text, std::string("Write protect\n") + c.cause);
        EXPECT_EQ(SideEffects.boxes[0].caption, "verify.txt");
      }
      const std::string log = dir->read("quarve.log");
      EXPECT_EQ(log.substr(log.find("part.nc")),
                std::string("part.nc - Write protect (verify.txt): ") + c.cause + "\n");
      if (!std::filesystem::is_symlink(dir->file("verify.txt"))) {
        EXPECT_EQ(dir->read("verify.txt"), "old");
      }
      for (const auto& e : std::filesystem::directory_iterator(dir->path))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
      std::filesystem::remove(dir->file("loop"));
      std::filesystem::remove(dir->file("verify.txt"));
    }
  }
}

TEST_F(VerifyReportTest, TemplateFromTheCurrentFolderBeforeTheProgramFolder) {
  std::filesystem::create_directory(dir->file("program"));
  dir->write("program/verify_form.def", "program\n");
  dir->write("VERIFY_FORM.DEF", "current\n");  // found without regard to case
  ASSERT_EQ(write_verify_report(nullptr, 1), 1);
  EXPECT_EQ(dir->read("verify.txt"), "current\n");
  std::filesystem::remove(dir->file("VERIFY_FORM.DEF"));
  ASSERT_EQ(write_verify_report(nullptr, 1), 1);
  EXPECT_EQ(dir->read("verify.txt"), "program\n");
}

}  // namespace

namespace {

TEST_F(VerifyReportTest, ExampleTemplateExpandsEveryKeywordItUses) {
  std::FILE* f = std::fopen((std::string(QUARVE_SOURCE_DIR) + "/examples/verify_form.def").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  const std::string form = RunTest::read_all(f);
  std::fclose(f);
  for (unsigned char c : form) EXPECT_TRUE(c < 0x80 && c != '\r');  // ASCII with LF
  const std::string report = report_of(form);
  EXPECT_EQ(report.find('$'), std::string::npos) << report;
  EXPECT_NE(report.find("  2 | T123 |     1001 |     1100 | 100:00:00\n"), std::string::npos);
  // "$G5n" takes the character after it, so the template leaves two blanks between the pairs.
  for (const char* pair : {") G55 (", ") G57 (", ") G59 ("})
    EXPECT_NE(report.find(pair), std::string::npos) << pair << "\n" << report;
}

}  // namespace

namespace {

// The written report goes to the desktop's opener; when no opener can be started, a box
// names the report by its full path (the report folder is empty: the current folder's
// "verify.txt") and the opener, in the interface's language.
TEST_F(VerifyReportTest, ReportThatCannotBeShownIsSaid) {
  ASSERT_EQ(OutputDataSettings.verify_folder, "");
  const char* old_path = std::getenv("PATH");
  const std::string saved_path = old_path ? old_path : "";
  ::setenv("PATH", dir->file("program").c_str(), 1);  // no xdg-open there
  set_spawn_for_real(1);
  for (auto [english, caption] : {std::pair{1, "The file cannot be shown."},
                                  std::pair{0, "ファイルを表示できません"}}) {
    AppState.english_ui = english;
    SideEffects.boxes.clear();
    ASSERT_EQ(write_verify_report(nullptr, 0), 1);
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(SideEffects.boxes[0].caption, caption);
    EXPECT_EQ(SideEffects.boxes[0].text.rfind(dir->path + "verify.txt\n", 0), 0u)
        << SideEffects.boxes[0].text;
    EXPECT_NE(SideEffects.boxes[0].text.find("(xdg-open)"), std::string::npos);
  }
  set_spawn_for_real(0);
  ::setenv("PATH", saved_path.c_str(), 1);
  SideEffects.boxes.clear();
  ASSERT_EQ(write_verify_report(nullptr, 0), 1);  // recorded: opened, nothing said
  EXPECT_TRUE(SideEffects.boxes.empty());
}

}  // namespace
