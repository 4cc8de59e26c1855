// The limit check of a sub-step with its results set by hand, the limit files, the
// required-length lines worked out by hand in both languages, and the tool display names.
#include <clocale>
#include <string>

#include "run/run_commands.h"
#include "run/interference_report.h"
#include "run/limit_report.h"
#include "run/required_length.h"
#include "run/turn_fixture.h"
#include "view/view_services.h"
#include "records/engine_cut.h"
#include "platform/files.h"
#include "run/outbound.h"

namespace {

struct LimitTest : TurnTest {
  void SetUp() override {
    TurnTest::SetUp();
    CurrentTool.number = 3;
    ToolPosition = {1.0, 2.0, -3.0};
    NcSourceState.file_line = 12;
  }
  static void limit(int kind, int cls, float value) {
    ToolTable.limits[3].kind = kind;
    ToolTable.limits[3].values[size_t(cls)] = value;
  }
  static void step(double removed, double length, int cls) {
    CutStepResult.removed_volume = removed;
    SubStepState.step_length = length;
    CutStepResult.cut_direction = cls;
  }
};

TEST_F(LimitTest, OverrunsRecordOrAlarmByKind) {
  // Kind 11, up-cut limit 2: 3 mm² over 1 mm is recorded.
  limit(11, 2, 2.0f);
  step(3.0, 1.0, 2);
  check_sub_step_limit();
  EXPECT_EQ(LimitReport.record_count, 1);
  EXPECT_EQ(LimitReport.which, 1);
  EXPECT_EQ(RunState.limit_alarm, 0);
  close_limit_file(0);
  EXPECT_EQ(dir->read("limitp.txt"), "12:X1.000000Y2.000000Z-3.000000:3.000000(U)\n");

  // Kind 1: the limit alarm with the tool, the class and the position.
  LimitReport = {};
  limit(1, 2, 2.0f);
  check_sub_step_limit();
  EXPECT_EQ(RunState.limit_alarm, 1);
  EXPECT_EQ(InterferencePoint.tool, 3);
  EXPECT_EQ(InterferencePoint.limit_direction, 2);
  EXPECT_EQ(InterferencePoint.position, ToolPosition);
  EXPECT_EQ(LimitReport.file, nullptr);

  // Kind 12, general limit 50: 4 mm² at F1200 removes 80 mm³/s; a class of -1 is class 0.
  RunState.limit_alarm = 0;
  limit(12, 0, 50.0f);
  NcModalState.feed = 1200.0;
  step(4.0, 1.0, -1);
  check_sub_step_limit();
  EXPECT_DOUBLE_EQ(SubStepState.removal_per_second, 80.0);
  close_limit_file(0);
  EXPECT_EQ(dir->read("limitsp.txt"), "12:X1.000000Y2.000000Z-3.000000:80.000000(A)\n");

  // No limit for the class, or a value not above it: nothing, and no file opened.
  std::remove("limitp.txt");
  LimitReport = {};
  ToolTable.limits[3] = {};
  limit(11, 1, 0.0f);
  limit(11, 3, 2.0f);
  step(9.0, 1.0, 1);
  check_sub_step_limit();
  step(2.0, 1.0, 3);
  check_sub_step_limit();
  EXPECT_EQ(LimitReport.file, nullptr);
  EXPECT_EQ(LimitReport.record_count, 0);
  EXPECT_FALSE(file_exists("limitp.txt"));

  // A chord of length 0 gives rates 0, never a division by 0.
  step(9.0, 0.0, 3);
  check_sub_step_limit();
  EXPECT_EQ(SubStepState.volume_rate, 0.0);
  EXPECT_EQ(LimitReport.record_count, 0);
}

TEST_F(LimitTest, AFileThatCannotBeMadeTakesNoRecordAndShowsNothing) {
  ASSERT_EQ(make_dir("limitp.txt"), 1);
  limit(11, 0, 1.0f);
  step(3.0, 1.0, 0);
  check_sub_step_limit();
  EXPECT_EQ(LimitReport.file, nullptr);
  EXPECT_EQ(LimitReport.record_count, 0);
  close_limit_file(1);
  EXPECT_TRUE(SideEffects.spawns.empty());
}

TEST_F(LimitTest, TheFileIsShownAtTheEndOnlyWithRecordsAndLimitspOnlyForAKind12EndTool) {
  struct Row {
    const char* name;
    int first_kind;    // the tool that opens the file (pocket 3)
    int records;       // overruns written
    int end_kind;      // the tool in the spindle at the end (pocket 4)
    int no_open_logs;  // the command line keeps the reports closed
    const char* shown;
  };
  const Row rows[] = {
      {"kind 11 without a record: made, not shown", 11, 0, 11, 0, nullptr},
      {"kind 11 with records", 11, 2, 12, 0, "open:limitp.txt"},
      {"kind 12, the end tool kind 12", 12, 1, 12, 0, "open:limitsp.txt"},
      {"kind 12, the end tool kind 11", 12, 1, 11, 0, nullptr},
      {"records, the reports kept closed", 11, 1, 11, 1, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    side_effects_reset();
    LimitReport = {};
    ToolTable.limits[3] = {};
    limit(row.first_kind, 0, 1.0f);
    ToolTable.limits[4].kind = row.end_kind;
    CurrentTool.number = 3;
    open_limit_file(3);
    ASSERT_NE(LimitReport.file, nullptr);
    step(3.0, 1.0, 0);
    NcModalState.feed = 60.0;  // kind 12: 3 mm^3/s
    for (int i = 0; i < row.records; ++i) check_sub_step_limit();
    EXPECT_EQ(LimitReport.record_count, row.records);
    CurrentTool.number = 4;
    CommandLineRequest.no_open_logs = row.no_open_logs;
    close_limit_file(1);
    EXPECT_EQ(LimitReport.file, nullptr);
    EXPECT_TRUE(file_exists(row.first_kind == 11 ? "limitp.txt" : "limitsp.txt"));
    for (const char* name : {"open:limitp.txt", "open:limitsp.txt"})
      EXPECT_EQ(side_effect_event_index(name) >= 0, row.shown && std::string(row.shown) == name)
          << name;
  }
  CommandLineRequest.no_open_logs = 0;
}

TEST_F(LimitTest, ALimitAlarmEndsTheRunWhateverPauseKindFiresWithIt) {
  CheckModes.spindle = 2;
  CheckModes.any_pause = 1;
  NcModalState.spindle = 0;
  NcModalState.motion = kMotionLine;
  CutStepResult.touched = 1;
  EXPECT_EQ(check_interference_stop(), 0);  // the spindle alone pauses later
  EXPECT_EQ(InterferenceLog.kind_flags[KIND_SPINDLE], 1);
  InterferenceLog = {};
  RunState.limit_alarm = 1;
  EXPECT_EQ(check_interference_stop(), 1);
  EXPECT_EQ(InterferenceLog.kind_flags[KIND_SPINDLE], 1);  // still marked
}

struct RequiredLengthTest : TurnTest {
  void SetUp() override {
    TurnTest::SetUp();
    CurrentTool.number = 3;
    CurrentTool.tool = {};
    CurrentTool.tool.defined = 1;
    CurrentTool.tool.type = 1;
    CurrentTool.tool.name = std::string("R3BALL");
    CurrentTool.length = {};
    CurrentTool.length.kind = 1;
    CurrentTool.arbor = {};
    CurrentTool.attachment = {};
    RequiredLengthFile.values = {};
  }
  static std::string line(bool english, int stop = 0, int reason = 0) {
    AppState.english_ui = english ? 1 : 0;
    const std::array<double, 7> kept = RequiredLengthFile.values;
    std::string l = required_length_line(stop, reason);
    RequiredLengthFile.values = kept;
    return l;
  }
};

TEST_F(RequiredLengthTest, LinePartsByHand) {
  CheckModes.arbor = 1;
  CurrentTool.arbor.present = 1;
  RequiredLengthFile.values[0] = 41.25;
  EXPECT_EQ(line(true), "T03:R3BALL:Length=  42.250\n");
  EXPECT_EQ(line(false), "T03:R3BALL:突出=  42.250以上\n");

  CurrentTool.arbor.present = 0;
  EXPECT_EQ(line(true), "T03:R3BALL:ARBOR not defined \n");
  EXPECT_EQ(line(false), "T03:R3BALL:ARBOR未定義（算出不能） \n");

  CurrentTool.length.kind = 2;
  RequiredLengthFile.values[4] = 10.0;
  RequiredLengthFile.values[5] = 0.0;
  EXPECT_EQ(line(true), "T03:R3BALL:ARBOR not defined :Lu= 11.000 or Lt=  1.000\n");
  EXPECT_EQ(line(false), "T03:R3BALL:ARBOR未定義（算出不能） :首下= 11.000 or Lt=  1.000以上\n");
  RequiredLengthFile.values[5] = -1.0;
  EXPECT_EQ(line(true), "T03:R3BALL:ARBOR not defined :Lu= 11.000 or Lt= NG\n");
  EXPECT_EQ(line(false), "T03:R3BALL:ARBOR未定義（算出不能） :首下= 11.000 or Lt= NG\n");

  // "TYPE1" with LENGTH2: the protrusion rises to L2 + [4] = 20 + 25.
  DefineSettings.length_type = 1;
  CurrentTool.arbor.present = 1;
  CurrentTool.length.values[2] = 20.0f;
  RequiredLengthFile.values = {30, 0, 0, 0, 25, 0, 0};
  EXPECT_EQ(line(true).substr(0, 26), "T03:R3BALL:Length=  46.000");

  CheckModes.arbor = 0;
  CheckModes.edge_length = 1;
  RequiredLengthFile.values = {0, 12.5, 3.2, 4.0, 0, 0, 0};
  EXPECT_EQ(line(true), "T03:R3BALL:Height=  13.500\n");
  EXPECT_EQ(line(false), "T03:R3BALL:刃長=  13.500以上\n");
  CheckModes.edge_length = 0;
  CheckModes.tip = 1;
  struct Tip {
    int type;
    const char *en, *ja;
  } tips[] = {{5, ":TipW=   3.200", ":チップ幅=   3.200以上"},
              {9, ":CenterH=   4.000", ":中心高さ=   4.000以上"},
              {1, ":NOT VERTICAL ", ":NOT VERTICAL（算出不能）"}};
  for (const Tip& t : tips) {
    CurrentTool.tool.type = t.type;
    EXPECT_EQ(line(true), std::string("T03:R3BALL") + t.en + "\n");
    EXPECT_EQ(line(false), std::string("T03:R3BALL") + t.ja + "\n");
  }

  struct Warning {
    int stop, reason;
    const char *en, *ja;
  } warnings[] = {{1, 0, " *Warning*STOP(Operation)", " *警告*中断(操作)"},
                  {0, 7, " *Warning*STOP(Over Load)", " *警告*中断(過負荷)"},
                  {0, 103, " *Warning*STOP(NC Error)", " *警告*中断(NCエラー)"},
                  {0, 2, " *Warning*STOP(Interference etc)", " *警告*中断(干渉など)"},
                  {0, 0, "", ""}};
  for (const Warning& w : warnings) {
    EXPECT_EQ(line(true, w.stop, w.reason), std::string("T03:R3BALL:NOT VERTICAL ") + w.en + "\n");
    EXPECT_EQ(line(false, w.stop, w.reason),
              std::string("T03:R3BALL:NOT VERTICAL（算出不能）") + w.ja + "\n");
  }
  CurrentTool.from_plugin = 1;
  EXPECT_EQ(line(true).substr(0, 11), "TMP:R3BALL:");
}

TEST_F(RequiredLengthTest, WrittenOncePerToolUseWhateverTheLocale) {
  CheckModes.arbor = 1;
  CurrentTool.arbor.present = 1;
  RunState.run_mode = kRunReal;
  AppState.english_ui = 1;
  RequiredLengthFile.file = std::tmpfile();
  RequiredLengthFile.values[0] = 41.25;
  write_required_length_lines(0, 0);  // no move seen: nothing
  EXPECT_EQ(read_all(RequiredLengthFile.file), "");
  RequiredLengthFile.move_seen = 1;
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  write_required_length_lines(0, 0);
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_TRUE(comma) << "no decimal-comma locale to test with";
  EXPECT_EQ(read_all(RequiredLengthFile.file), "T03:R3BALL:Length=  42.250\n");
  EXPECT_EQ(RequiredLengthFile.values, (std::array<double, 7>{}));
  EXPECT_EQ(RequiredLengthFile.move_seen, 0);
  // Run mode 4, or no check in its compute setting: nothing.
  RequiredLengthFile.move_seen = 1;
  RunState.run_mode = kRunToolTipPath;
  write_required_length_lines(0, 0);
  RunState.run_mode = kRunReal;
  CheckModes.arbor = 2;
  write_required_length_lines(0, 0);
  EXPECT_EQ(read_all(RequiredLengthFile.file), "T03:R3BALL:Length=  42.250\n");
  EXPECT_EQ(RequiredLengthFile.move_seen, 1);
}

TEST_F(RequiredLengthTest, TwoToolChangesWriteThreeLinesTheLastClean) {
  CheckModes.edge_length = 1;
  AppState.english_ui = 1;
  OutputDataSettings.length_folder = dir->path;
  program("%\nT1 M06\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nT2 M06\nG01 X10.\nT7 M06\nG01 X15.\n"
          "M30\n%\n");
  EXPECT_EQ(run(kCmdResultMachining), 0);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  const std::string text = dir->read("height.txt");
  const size_t first = text.find('\n') + 1;
  // Every tool cut 1 deep: an edge of 1 needed, printed with 1 added.
  EXPECT_EQ(text.substr(first),
            "T01:Flat End mill:Height=   2.000\nT02:Ball End mill:Height=   2.000\n"
            "T07:Ball End mill:Height=   2.000\n");
}

TEST(ToolTypeName, EveryRuleInBothLanguages) {
  struct Case {
    int defined, type;
    float diameter, offset;
    const char* name;
    const char *en, *ja;
  } cases[] = {
      {0, 1, 6, 0, "NAMED", "No Tool", "工具無し"},
      {1, 1, 6, 0, "NAMED", "NAMED", "NAMED"},
      {1, 1, 6, 0, nullptr, "Ball End mill", "ボールエンドミル"},
      {1, 2, 6, 0, nullptr, "Flat End mill", "フラットエンドミル"},
      {1, 3, 6, 0, nullptr, "Bull End mill", "ブルエンドミル"},
      {1, 4, 6, 0, nullptr, "Taper Ball End mill", "テーパーボールエンドミル"},
      {1, 5, 6, 0, nullptr, "Vertical Mill", "バーティカルミル"},
      {1, 6, 6, 3, nullptr, "Oval Mill", "オーバルミル"},
      {1, 6, 6, 3.5f, nullptr, "Oval-R Mill", "複合楕円ミル"},
      {1, 7, 6, 0, nullptr, "T-Throw", "Tスロー"},
      {1, 9, 6, 0, nullptr, "Radius Mill", "ラジアスミル"},
      {1, 99, 6, 0, nullptr, "Kegaki Tool", "ケガキ工具"},
      {1, 0, 6, 0, nullptr, "Other Tool", "その他の工具"},
      {1, 8, 6, 0, nullptr, "Other Tool", "その他の工具"},
  };
  for (const Case& c : cases) {
    ToolRecord t;
    t.defined = c.defined;
    t.type = c.type;
    t.diameter = c.diameter;
    t.corner_offset = c.offset;
    if (c.name) t.name = std::string(c.name);
    std::string out;
    AppState.english_ui = 1;
    tool_type_name(t, out);
    EXPECT_EQ(out, c.en);
    AppState.english_ui = 0;
    tool_type_name(t, out);
    EXPECT_EQ(out, c.ja);
  }
}

}  // namespace
