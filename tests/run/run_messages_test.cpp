/*
 * Checks the message that show_run_end_message gives for the code a run ended with, as a box and
 * as text in the log. The tests fill the global records that the texts draw on, such as the
 * language, the NC line, the refused character and the spindle speeds, and mostly go through two
 * fixture helpers: box_caption passes 0 and reads the recorded box, logged passes 1 and reads a
 * temporary file put in place of the log. Nothing resets those records within a test, so a value
 * set early holds for the checks after it.
 */
#include "run/run_fixture.h"

#include "app/log_file.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run.h"
#include "run/run_messages.h"

namespace {

struct MessageTest : RunTest {
  // The caption of the box a code shows (the body is the NC path), or "<none>".
  static std::string box_caption(int code) {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    show_run_end_message(nullptr, 0, "C:/nc/a.nc", code);
    // Returns before boxes[0] is touched: the size check after it is an EXPECT, which does not
    // stop the function, and an ASSERT cannot be used in one that returns a value.
    if (SideEffects.boxes.empty()) return "<none>";
    EXPECT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(SideEffects.boxes[0].text, "C:/nc/a.nc");
    EXPECT_EQ(SideEffects.boxes[0].type, MB_OK | MB_TOPMOST);
    return SideEffects.boxes[0].caption;
  }
  // What the log form appends to an open log.
  static std::string logged(int code) {
    LogFile.stream = std::tmpfile();
    show_run_end_message(nullptr, 1, "C:/nc/a.nc", code);
    // Read before the close, since a file made by tmpfile has no name to reopen and is deleted
    // once closed.
    std::string s = read_all(LogFile.stream);
    close_log_file();
    return s;
  }
};

TEST_F(MessageTest, EveryCodeInBothLanguages) {
  NcStatus.bad_char_position = 7;
  NcStatus.bad_char = '$';
  NcSourceState.file_line = 42;
  ControllerDef.eor_char = '%';
  DefineSettings.spindle_speed_min = 100.0;
  DefineSettings.spindle_speed_max = 9000.0;
  // 20000 is above the maximum 9000, so code 10 gives the over-speed text; limit_direction 2 below
  // gives code 7 its Up-Cut ending.
  NcModalState.spindle_speed = 20000.0;
  InterferencePoint.limit_direction = 2;
  struct Case {
    int code;
    const char* english;
    const char* japanese;
  } cases[] = {
      {1, "The tool was dameged. (G00 interference)", "工具が破損しました(G00干渉)"},
      {2, "Arbor interfered.", "工具保持具が干渉しました"},
      {3, "Cut in an invalid part of tool length.", "有効刃長を越えて切削しました"},
      {4, "Cut in an invalid part of bottom.", "内径の無効部分で切削しました"},
      {5, "Tool side (*tapa*) interfered.", "工具側テーパ部が干渉しました"},
      {6, "RAPID Interference(Too fast Feedrate).", "早送り干渉(送り速度が速すぎます)"},
      {7, "Too heavy Cutting. Tool was dameged.(Up-Cut)", "工具が過負荷で破損しました(アップカット部)"},
      {8, "Attachment interfered", "アタッチメントが干渉しました"},
      {9, "Spindle Stop", "主軸回転停止中に干渉しました"},
      {10, "Over Spindle Speed", "主軸回転数が指定範囲を超えています"},
      {101, "G02/G03 IJK Error - Invalid IJK Value.",
       "G02/G03 IJK Error - 始点の半径と終点の半径が大きく異なる"},
      {102, "Zero Feedrate!", "送り速度が0です!"},
      {103, "Start Code(%) is not Fonud !", "開始コード(%)が見つかりません!"},
      {104, "7\"$\" - Invalid Character!", "7文字目\"$\" - 不正文字検出!"},
      {105, "7th - Double decimal points!", "7文字目 - 小数点重複!"},
      {106, "Over Offset - Reverse Arc!(42Line)", "過剰オフセット - 円弧が反転!(42行目)"},
      {107, "Over Offset - Alarm(42Line)", "過剰オフセット - アラーム(42行目)"},
      {108, "Repeat Count Error - L/K over 9999.", "繰り返し回数エラー - L/Kが9999を超えています"},
      {109, "NC Line Error - No line end in 4MB.", "NC行エラー - 4MB以内に行末がありません"},
      {111, "Number Error - A value over 3.4E+38.", "数値エラー - 値が3.4E+38を超えています"},
      {112, "Feedrate Error - F is negative.", "送り速度エラー - Fが負の値です"},
      {113, "T Code Error - T over 2147483647.", "Tコードエラー - Tが2147483647を超えています"},
      {201, "The NC data does not exist.", "NCデータが存在しません"},
  };
  for (const Case& c : cases) {
    AppState.english_ui = 1;
    EXPECT_EQ(box_caption(c.code), c.english) << c.code;
    AppState.english_ui = 0;
    EXPECT_EQ(box_caption(c.code), c.japanese) << c.code;
  }
}

TEST_F(MessageTest, ConditionsChooseTheText) {
  AppState.english_ui = 1;
  // Code 1: the "possible" text only under UNKNOWN and not for a pure Z move.
  ControllerDef.g00_mode = 9;
  SubStepState.pure_z = 0;
  EXPECT_EQ(box_caption(1), "G00 interference or it's possible");
  SubStepState.pure_z = 1;
  EXPECT_EQ(box_caption(1), "The tool was dameged. (G00 interference)");
  // With pure_z at 0 again, as in the first check, the mode alone changes the text from possible
  // to definite.
  ControllerDef.g00_mode = 0;
  SubStepState.pure_z = 0;
  EXPECT_EQ(box_caption(1), "The tool was dameged. (G00 interference)");

  // Code 7 by the direction class of the limit alarm.
  const char* classes[] = {"General-Cut", "Vertical-Cut", "Up-Cut", "Down-Cut", "General-Cut"};
  // 0 and 4 lie on either side of the three named classes and both give General-Cut.
  for (int k = 0; k <= 4; ++k) {
    InterferencePoint.limit_direction = k;
    EXPECT_EQ(box_caption(7), std::string("Too heavy Cutting. Tool was dameged.(") +
                                  classes[k] + ")")
        << k;
  }

  // Code 10: low only when the minimum is strictly above the programmed speed.
  DefineSettings.spindle_speed_min = 500.0;
  DefineSettings.spindle_speed_max = 8000.0;
  NcModalState.spindle_speed = 499.0;
  EXPECT_EQ(box_caption(10), "Low Spindle Speed");
  // At 500 the minimum is equal, not above, so the text is the over-speed one although 500 is also
  // below the maximum 8000: the maximum does not choose the text.
  NcModalState.spindle_speed = 500.0;
  EXPECT_EQ(box_caption(10), "Over Spindle Speed");
  NcModalState.spindle_speed = 9000.0;
  EXPECT_EQ(box_caption(10), "Over Spindle Speed");

  // Code 110 (a sub-program file that is no regular file) names the file.
  SubprogramStack.path = "/nc/O7";
  EXPECT_EQ(box_caption(110), "Sub-program file /nc/O7: not a regular file");

  // Codes without a message show nothing.
  for (int code : {0, -1, 11, 100, 114, 200, 202}) EXPECT_EQ(box_caption(code), "<none>") << code;
}

TEST_F(MessageTest, LogFormPrefixesTheLineAndWritesNoLineEnd) {
  AppState.english_ui = 1;
  NcSourceState.file_line = 12;
  ControllerDef.eor_char = '%';
  EXPECT_EQ(logged(2), "(12) - Arbor interfered.");
  // The log has its own English wording for 103, and 106 goes without the (42Line) ending of the
  // box, the line number being in the prefix already.
  EXPECT_EQ(logged(103), "(12) - Start Code(%) is Not Found !");
  EXPECT_EQ(logged(106), "(12) - Over Offset - Reverse Arc!");
  EXPECT_EQ(logged(201), "(12) - The NC data does not exist.");
  // A "%" in the filled text goes to the log as it is.
  NcStatus.bad_char = '%';
  NcStatus.bad_char_position = 3;
  EXPECT_EQ(logged(104), "(12) - 3\"%\" - Invalid Character!");
  // A code without a message leaves the log empty, without even the line prefix.
  EXPECT_EQ(logged(11), "");
  AppState.english_ui = 0;
  EXPECT_EQ(logged(103), "(12) - 開始コード(%)が見つかりません!");
  EXPECT_EQ(logged(106), "(12) - 過剰オフセット - 円弧が反転!");
  EXPECT_TRUE(SideEffects.boxes.empty());

  // Without an open log the log form writes nothing and shows nothing.
  show_run_end_message(nullptr, 1, "a.nc", 2);
  EXPECT_TRUE(SideEffects.boxes.empty());
}

// Printed as a format, %s would fetch an argument that was never passed and %n would write through
// one, so the text has to reach the log character for character.
TEST_F(MessageTest, MessageTextIsNeverAFormat) {
  AppState.english_ui = 1;
  NcSourceState.file_line = 5;
  LogFile.stream = std::tmpfile();
  show_or_log_message(nullptr, 1, "x", "100%s done %n", "-");
  EXPECT_EQ(read_all(LogFile.stream), "(5) - 100%s done %n");
  close_log_file();
}

}  // namespace
