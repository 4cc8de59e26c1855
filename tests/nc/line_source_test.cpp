#include "nc/line_source.h"
#include "nc/subprograms.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/run.h"

#include <string>
#include <vector>

#include "nc/nc_fixture.h"

namespace {

struct LineSource : NcTest {
  TempDir dir;

  void open_text(const std::string& bytes) {
    dir.write("prog.nc", bytes);
    open_nc(dir.file("prog.nc"));
  }

  // Every delivery until the input ends ("" for a call that delivered nothing).
  std::vector<std::string> fetch_all(int limit = 100) {
    std::vector<std::string> lines;
    while (NcStatus.end_state == 0 && limit-- > 0) lines.push_back(fetch());
    return lines;
  }
};

using Lines = std::vector<std::string>;

TEST_F(LineSource, LineEndsAndPieces) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;  // the final "" is the end of the input
  } cases[] = {
      {"no final LF", "G01\nX5", {"G01\n", "X5\n", ""}},
      {"CR LF", "A\r\nB\r\n", {"A\n", "B\n", ""}},
      {"empty lines", "\n\r\n", {"\n", "\n", ""}},
      {"lone CR kept", "A\rB\n", {"A\rB\n", ""}},
      {"300 bytes", std::string(300, 'A') + "\n",
       {std::string(255, 'A') + "\n", std::string(45, 'A') + "\n", ""}},
      {"CR LF across the cut", std::string(254, 'A') + "\r\n",
       {std::string(254, 'A') + "\r\n", "\n", ""}},
      {"NUL byte", std::string("X1\0Y2\n", 6), {"X1 Y2\n", ""}},
      {"empty file", "", {""}},
  };
  for (const Case& c : cases) {
    reset_nc_records();
    open_text(c.bytes);
    EXPECT_EQ(fetch_all(), c.lines) << c.name;
    EXPECT_EQ(NcStatus.end_state, 2) << c.name;
  }
}

TEST_F(LineSource, CountsLinesAndEndsTheInput) {
  open_text("N1\nN2\n");
  NcModalState.incremental = 1;
  EXPECT_EQ(fetch(), "N1\n");
  EXPECT_EQ(NcSourceState.file_line, 1);
  EXPECT_EQ(NcSourceState.move_line, 1);
  EXPECT_EQ(NcSourceState.line_length, 3);
  CutterCompState.state = 1;  // compensation hands out moves of earlier lines
  EXPECT_EQ(fetch(), "N2\n");
  EXPECT_EQ(NcSourceState.file_line, 2);
  EXPECT_EQ(NcSourceState.move_line, 1);
  MoveQueue.cycle_count = 2;  // moves left: the end is not yet final
  EXPECT_EQ(fetch(), "");
  EXPECT_EQ(NcStatus.end_state, 1);
  EXPECT_EQ(NcModalState.incremental, 0);
}

TEST_F(LineSource, BlockSkipCountsSkippedLines) {
  BlockSkipSwitches.switch_on[1] = 1;
  BlockSkipSwitches.any_set = 1;
  open_text("N1\n/1N2\nN3\n");
  EXPECT_EQ(fetch(), "N1\n");
  EXPECT_EQ(fetch(), "N3\n");
  EXPECT_EQ(NcSourceState.file_line, 3);
  BlockSkipSwitches.any_set = 0;  // the switches are asked only while one is set
  reset_nc_records();
  BlockSkipSwitches.switch_on[1] = 1;
  open_text("/1N2\n");
  EXPECT_EQ(fetch(), "/1N2\n");
}

TEST_F(LineSource, ReplaceRulesApplyToFileLines) {
  ControllerDef.replace_rules[0] = {"#1", "X"};
  ControllerDef.replace_count = 1;
  open_text("G01#12.\r\n");
  EXPECT_EQ(fetch(), "G01X2.\n");
  EXPECT_EQ(NcSourceState.line_length, 8);  // after replacement, before the line end is cut
}

TEST_F(LineSource, SyntaxCheckComesBeforeTheBlockSkip) {
  ControllerDef.code_check = 1;
  ControllerDef.check_chars = "N/";
  ControllerDef.check_char_count = 2;
  BlockSkipSwitches.switch_on[1] = 1;
  BlockSkipSwitches.any_set = 1;
  open_text("N1\n/1N2X\nN3\n");
  EXPECT_EQ(fetch(), "N1\n");
  EXPECT_EQ(fetch(), "");
  EXPECT_EQ(NcStatus.error_code, kAlarmBadCharacter);
  EXPECT_EQ(NcStatus.bad_char, 'X');
  EXPECT_EQ(NcStatus.bad_char_position, 5);
  EXPECT_EQ(NcStatus.end_state, 0);
}

TEST_F(LineSource, SyntaxErrorOnLineFiveWithItsColumn) {
  ControllerDef.code_check = 1;
  ControllerDef.check_chars = "GXYZ.N";
  ControllerDef.check_char_count = 6;
  open_text("N1\nN2\nN3\nN4\nG01 X1.\r\nN6\n");
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(fetch(), "N" + std::to_string(i) + "\n");
  EXPECT_EQ(fetch(), "");
  EXPECT_EQ(NcStatus.error_code, kAlarmBadCharacter);
  EXPECT_EQ(NcStatus.bad_char_position, 4);
  EXPECT_EQ(NcSourceState.file_line, 5);
  EXPECT_STREQ(NcSourceState.line_buffer.data(), "G01 X1.\n");  // the line end normalised
}

TEST_F(LineSource, RedeliveryAfterAPause) {
  open_text("N1\nN2\n");
  EXPECT_EQ(fetch(), "N1\n");
  RunState.resumable = 1;
  EXPECT_EQ(fetch(), "N1\n");
  EXPECT_EQ(RunState.resumable, 0);
  EXPECT_EQ(NcSourceState.file_line, 1);
  EXPECT_EQ(fetch(), "N2\n");
}

TEST_F(LineSource, SubprogramFileEndReturnsNothingOnce) {
  dir.write("SUB1", "X1\nX2");
  open_text("M198P1\nN2\n");
  EXPECT_EQ(fetch(), "M198P1\n");
  ASSERT_EQ(call_subprogram_file("SUB1"), 1);
  EXPECT_EQ(fetch(), "X1\n");
  EXPECT_EQ(fetch(), "X2\n");
  EXPECT_EQ(SubprogramStack.level_line[1], 2);
  EXPECT_EQ(NcSourceState.file_line, 1);
  EXPECT_EQ(fetch(), "");  // the end of the file: back in the caller
  EXPECT_EQ(SubprogramStack.depth, 0);
  EXPECT_EQ(SubprogramStack.files[1], nullptr);
  EXPECT_EQ(NcStatus.end_state, 0);
  EXPECT_EQ(fetch(), "N2\n");
  EXPECT_EQ(NcSourceState.move_line, 4);
}

TEST_F(LineSource, InMemoryLineIsCutToTheLineBuffer) {
  // A stored line longer than a line piece (not produced by the pre-load): 255 bytes and
  // the LF are delivered, then the next stored line.
  std::string text = "O1" + std::string(1, '\0') + std::string(400, 'A') + std::string(1, '\0') + "M99";
  SubprogramIndex.text.assign(text.begin(), text.end());
  SubprogramIndex.text.push_back('\0');
  SubprogramIndex.enabled = 1;
  SubprogramIndex.o_numbers[0] = 1;
  SubprogramIndex.first_lines[0] = 9;
  SubprogramIndex.count = 1;
  ASSERT_EQ(call_subprogram_in_memory(1), 1);
  EXPECT_EQ(fetch(), "O1\n");
  EXPECT_EQ(NcSourceState.program_line, 10);
  EXPECT_EQ(fetch(), std::string(255, 'A') + "\n");
  EXPECT_EQ(fetch(), "M99\n");
  EXPECT_EQ(NcSourceState.program_line, 12);
  EXPECT_EQ(fetch(), "");  // past the text: the level is left, nothing read beyond it
  EXPECT_EQ(SubprogramStack.depth, 0);
}

// A read plug-in that delivers `blocks` blocks numbered by `numbers` (0: none).
struct FakeReader {
  static inline int calls = 0;
  static inline int blocks = 0;
  static inline std::vector<int> numbers;
  static void path(int32_t* block_number, int32_t* motion, double*, double end[3], double*,
                   int32_t* plane, double* feed, uint8_t*, int32_t*, int32_t* result) {
    ++calls;
    *block_number = calls <= int(numbers.size()) ? numbers[size_t(calls - 1)] : 0;
    *motion = kMotionLine;
    end[0] = calls;
    *plane = kPlaneXY;
    *feed = 100.0;
    *result = calls <= blocks ? 1 : 0;
  }
  static void total(const char*, int32_t*) {}
};

TEST_F(LineSource, ReadPluginBlocks) {
  NcSelection.reader_slot = 1;
  ReadPluginTable.path[1] = FakeReader::path;
  FakeReader::calls = 0;
  FakeReader::blocks = 3;
  FakeReader::numbers = {};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(fetch_nc_block(), 1);
    EXPECT_EQ(NcSourceState.file_line, i);
    EXPECT_EQ(NcSourceState.move_line, i);
    EXPECT_EQ(ReadPluginPath.end[0], double(i));
  }
  EXPECT_EQ(fetch_nc_block(), 0);
  EXPECT_EQ(NcStatus.end_state, 2);

  reset_nc_records();
  NcSelection.reader_slot = 0;
  ReadPluginTable.path[0] = FakeReader::path;
  ReadPluginTable.total_block[0] = FakeReader::total;
  FakeReader::calls = 0;
  FakeReader::blocks = 2;
  FakeReader::numbers = {10, 20};
  EXPECT_EQ(fetch_nc_block(), 1);
  EXPECT_EQ(NcSourceState.file_line, 10);
  EXPECT_EQ(fetch_nc_block(), 1);
  EXPECT_EQ(NcSourceState.file_line, 20);
  MoveQueue.cycle_count = 1;
  EXPECT_EQ(fetch_nc_block(), 0);
  EXPECT_EQ(NcStatus.end_state, 1);
  EXPECT_EQ(NcSourceState.file_line, 21);

  reset_nc_records();
  NcSelection.reader_slot = 2;  // a slot without a path entry ends at once
  EXPECT_EQ(fetch_nc_block(), 0);
  EXPECT_EQ(NcStatus.end_state, 2);
}

TEST_F(LineSource, PreviewOfTheFirstPluginBlock) {
  NcSelection.reader_slot = 0;
  ReadPluginTable.path[0] = FakeReader::path;
  FakeReader::calls = 0;
  FakeReader::blocks = 1;
  FakeReader::numbers = {};
  int32_t result = 0;
  read_plugin_path_preview(result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(NcSourceState.preview_motion, kMotionLine);
  EXPECT_EQ(NcSourceState.preview_end[0], 1.0);
  EXPECT_EQ(ReadPluginPath.end[0], 0.0);
}

TEST_F(LineSource, LookAheadPacingUnderPreRead) {
  ControllerDef.pre_read = 1;
  open_text("N1\nN2\n");
  CutterCompState.state = 3;
  CutterCompState.lookahead_active = 1;
  CutterCompState.lookahead_count = 3;
  CutterCompState.lookahead_index = 1;
  EXPECT_EQ(fetch_nc_block(), 1);  // the next block comes from the buffer
  EXPECT_EQ(NcSourceState.file_line, 0);
  CutterCompState.lookahead_index = 2;
  CutterCompState.lookahead_line_numbers = {7, 8, 9};
  CutterCompState.lookahead_lines.resize(3);
  std::strcpy(CutterCompState.lookahead_lines[2].data(), "N9\n");
  EXPECT_EQ(fetch(), "N1\n");  // the last buffered line is kept alone, then the file read
  EXPECT_EQ(CutterCompState.lookahead_count, 1);
  EXPECT_EQ(CutterCompState.lookahead_active, 0);
  EXPECT_EQ(CutterCompState.lookahead_line_numbers[0], 9);
  EXPECT_STREQ(CutterCompState.lookahead_lines[0].data(), "N9\n");
  CutterCompState.state = 4;
  EXPECT_EQ(fetch_nc_block(), 1);
  EXPECT_EQ(NcSourceState.file_line, 1);
}

// A file that never breaks its line (/dev/zero, one endless run of bytes) ends on error 9
// once kNcLineRunMax bytes have come without an LF or a CR, with the number of that NC line
// (not of the pieces read); a line break anywhere before starts the count again, so a
// CR-only file is read to its end.
TEST_F(LineSource, EndlessLineEndsOnTheAlarm) {
  const size_t max = size_t(kNcLineRunMax);
  const int pieces_to_max = int((max + kNcLineMax - 1) / kNcLineMax);  // 16449
  std::string cr_lines;
  while (cr_lines.size() <= max + 1000) cr_lines += "G01 X1.\r";
  struct Case {
    const char* name;
    std::string bytes;
    int deliveries;  // lines delivered before the call that delivers none
    int error;
    int file_line;   // when that call returned: the pieces read, or the endless line's
  } cases[] = {
      // "%" and 16448 pieces; the piece with byte max + 1 of the run fails, on NC line 2.
      {"endless NULs", "%\n" + std::string(max + 1000, '\0'), pieces_to_max, kAlarmEndlessLine,
       2},
      {"endless run after a CR", "%\r" + std::string(max + 1, 'X'), pieces_to_max - 1,
       kAlarmEndlessLine, 2},
      // A CR LF is one line end, and a line of two pieces one line.
      {"endless run after long lines", "%\r\n" + std::string(300, 'A') + "\n" +
                                           std::string(max + 1, 'X'),
       pieces_to_max + 2, kAlarmEndlessLine, 3},
      {"max bytes, then a break", std::string(max, 'X') + "\nM30\n", pieces_to_max + 1, kNoAlarm,
       pieces_to_max + 1},
      {"CR-only line ends", cr_lines, int((cr_lines.size() + kNcLineMax - 1) / kNcLineMax),
       kNoAlarm, int((cr_lines.size() + kNcLineMax - 1) / kNcLineMax)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_nc_records();
    open_text(c.bytes);
    int delivered = 0;
    while (fetch_nc_block()) ++delivered;
    EXPECT_EQ(delivered, c.deliveries);
    EXPECT_EQ(NcStatus.error_code, c.error);
    EXPECT_EQ(NcStatus.end_state, c.error ? 0 : 2);
    EXPECT_EQ(NcSourceState.file_line, c.file_line);
    if (c.error) {
      // The piece that failed is in the buffer, ended as every line is.
      EXPECT_EQ(std::string(NcSourceState.line_buffer.data()).back(), '\n');
    }
  }
}

TEST_F(LineSource, EndlessLineOfASubprogramFileCountsOnItsOwn) {
  // The caller's line without a break before the call does not count toward the level's.
  const size_t max = size_t(kNcLineRunMax);
  dir.write("SUB1", std::string(max + 1, 'A'));
  open_text(std::string(kNcLineMax, ' ') + "M198P1\nN2\n");
  EXPECT_EQ(fetch(), std::string(kNcLineMax, ' ') + "\n");
  ASSERT_EQ(call_subprogram_file("SUB1"), 1);
  int delivered = 0;
  while (fetch_nc_block()) ++delivered;
  EXPECT_EQ(delivered, int(max / kNcLineMax));
  EXPECT_EQ(NcStatus.error_code, kAlarmEndlessLine);
  EXPECT_EQ(SubprogramStack.depth, 1);
  EXPECT_EQ(NcSourceState.file_line, 1);

  // A new level starts its count at 0.
  reset_nc_records();
  dir.write("SUB2", std::string(max / 2, 'A') + "\n" + std::string(max / 2 + 1, 'A'));
  open_text("M198P2\nN2\n");
  EXPECT_EQ(fetch(), "M198P2\n");
  ASSERT_EQ(call_subprogram_file("SUB2"), 1);
  while (fetch_nc_block()) {
  }
  EXPECT_EQ(NcStatus.error_code, kNoAlarm);
  EXPECT_EQ(SubprogramStack.depth, 0);
  EXPECT_EQ(fetch(), "N2\n");
}

TEST_F(LineSource, NoFileReadsAsTheEnd) {
  EXPECT_EQ(fetch_nc_block(), 0);
  EXPECT_EQ(NcStatus.end_state, 2);
}

}  // namespace
