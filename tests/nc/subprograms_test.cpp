#include "nc/block_parser.h"
#include "nc/nc_lexer.h"
#include "nc/subprograms.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/run_reports.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "nc/nc_fixture.h"

namespace {

struct Subprograms : NcTest {
  TempDir dir;

  void select(const std::string& name, const std::string& bytes) {
    dir.write(name, bytes);
    NcSelection.path = dir.file(name);
  }
  void preload(const std::string& bytes) {
    select("prog.nc", bytes);
    SubprogramIndex.enabled = 1;
    preload_nc_file();
  }
  // Fetches and parses one block; returns its text.
  std::string step() {
    clear_block_words();
    std::string line = fetch();
    if (!line.empty()) parse_nc_block(NcSourceState.line_buffer.data());
    return line;
  }
  static std::string stored_line(int offset) {
    return std::string(SubprogramIndex.text.data() + offset);
  }
};

int open_descriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}

TEST_F(Subprograms, PreloadIndexesTheSubprogramsAfterTheMainProgram) {
  NcSelection.path = std::string(QUARVE_FIXTURES) + "/nc/memory.nc";
  SubprogramIndex.enabled = 1;
  preload_nc_file();
  ASSERT_EQ(SubprogramIndex.count, 2);
  EXPECT_EQ(SubprogramIndex.o_numbers[0], 100);
  EXPECT_EQ(SubprogramIndex.o_numbers[1], 2000);
  // Lines "O0001" .. "M30" take 6 + 6 + 8 + 9 + 4 bytes of text with their zero bytes.
  EXPECT_EQ(SubprogramIndex.offsets[0], 33);
  EXPECT_EQ(SubprogramIndex.offsets[1], 48);
  EXPECT_EQ(stored_line(33), "O100");
  EXPECT_EQ(stored_line(48), "O2000");
  EXPECT_EQ(SubprogramIndex.first_lines[0], 5);
  EXPECT_EQ(SubprogramIndex.first_lines[1], 8);
  EXPECT_EQ(SubprogramIndex.main_length, 33);
  EXPECT_EQ(SubprogramStack.folder, std::string(QUARVE_FIXTURES) + "/nc/");
}

TEST_F(Subprograms, CallFromMemoryWithFileLineNumbersAndReturn) {
  NcSelection.path = std::string(QUARVE_FIXTURES) + "/nc/memory.nc";
  SubprogramIndex.enabled = 1;
  preload_nc_file();
  open_nc(NcSelection.path);
  EXPECT_EQ(step(), "O0001\n");
  EXPECT_EQ(step(), "G00X0\n");
  EXPECT_EQ(step(), "M98P100\n");
  EXPECT_EQ(SubprogramStack.depth, 1);
  EXPECT_EQ(SubprogramStack.names[1], "O0100");
  EXPECT_EQ(SubprogramStack.in_memory[1], 1);
  EXPECT_EQ(InterferenceLog.last_line, 5);
  EXPECT_EQ(step(), "O100\n");
  EXPECT_EQ(NcSourceState.program_line, 6);
  EXPECT_EQ(step(), "G01X1\n");
  EXPECT_EQ(NcSourceState.program_line, 7);
  EXPECT_EQ(step(), "M99\n");
  EXPECT_EQ(SubprogramStack.depth, 0);
  EXPECT_EQ(NcSourceState.program_line, 3);  // the caller's line
  EXPECT_EQ(step(), "M98P2000\n");
  EXPECT_EQ(SubprogramStack.names[1], "O2000");
  EXPECT_EQ(step(), "O2000\n");
  EXPECT_EQ(NcSourceState.program_line, 9);
  EXPECT_EQ(NcSourceState.file_line, 4);
  step();
  EXPECT_EQ(step(), "M99\n");
  EXPECT_EQ(NcSourceState.program_line, 4);
  EXPECT_EQ(step(), "M30\n");
  EXPECT_EQ(NcStatus.end_state, 2);  // memory mode: M30 ends the program
}

TEST_F(Subprograms, LastLineWithoutLineEndIsTerminated) {
  // The stored text ends with a zero byte, so the in-memory read stops at the text's end.
  preload("M30\r\nO7\r\nM99");
  ASSERT_EQ(SubprogramIndex.count, 1);
  EXPECT_EQ(SubprogramIndex.text.back(), '\0');
  EXPECT_EQ(stored_line(4), "O7");  // the CR of the CR LF is not stored
  EXPECT_EQ(SubprogramIndex.main_length, 5);  // bytes as read, CR included
  ASSERT_EQ(call_subprogram_in_memory(7), 1);
  EXPECT_EQ(fetch(), "O7\n");
  EXPECT_EQ(fetch(), "M99\n");
}

TEST_F(Subprograms, LongLinesAreStoredAsTheirPieces) {
  preload("M30\nO7\n" + std::string(300, 'A') + "\nM99\n");
  ASSERT_EQ(SubprogramIndex.count, 1);
  ASSERT_EQ(call_subprogram_in_memory(7), 1);
  EXPECT_EQ(fetch(), "O7\n");
  EXPECT_EQ(fetch(), std::string(255, 'A') + "\n");
  EXPECT_EQ(fetch(), std::string(45, 'A') + "\n");
  EXPECT_EQ(NcSourceState.program_line, 4);  // as the file read numbers them
  EXPECT_EQ(fetch(), "M99\n");
}

TEST_F(Subprograms, ClassificationByTheFirstWord) {
  struct Case {
    const char* name;
    std::string text;
    int count;
  } cases[] = {
      {"M300 counts as M30", "M300\nO7\nM99\n", 1},
      {"M2 does not count as M02", "M2\nO8\nM99\n", 0},
      {"M02", "M02\nO8\nM99\n", 1},
      {"O in the main program", "O0001\nO5\nG1\nM99\nM30\nO6\nM99\n", 1},
      {"leading N words", "N10 M30\nN11O9\nN20M99\n", 1},
      {"only an N word", "M30\nO9\nN20\nM99\n", 1},
      {"lower-case n", "M30\nO9\nn5M99\n", 1},
      {"comment first", "M30\n(O9)\nO8\nM99\n", 1},
      {"no M99: not indexed", "M30\nO9\nG1\n", 0},
      {"RTS only on OSP", "M30\nO9\nRTS\n", 0},
      {"M30 inside a sub-program", "M30\nO9\nM30\nM99\n", 0},
  };
  for (const Case& c : cases) {
    free_preloaded_nc();
    preload(c.text);
    EXPECT_EQ(SubprogramIndex.count, c.count) << c.name;
  }
  free_preloaded_nc();
  ControllerDef.dialect_osp = 1;
  preload("M30\nO9\nRTS\n");
  EXPECT_EQ(SubprogramIndex.count, 1);
}

TEST_F(Subprograms, MainLengthIsCountedBeforeReplacement) {
  ControllerDef.replace_rules[0] = {"X", "XXXX"};
  ControllerDef.replace_count = 1;
  preload("X1\nM30\nX2\n");
  EXPECT_EQ(SubprogramIndex.main_length, 7);
  EXPECT_EQ(stored_line(0), "XXXX1");
}

TEST_F(Subprograms, InMemoryLinesAreReplacedOnce) {
  // The rule's output holds its own find text: a second pass would grow it again.
  ControllerDef.replace_rules[0] = {"X", "XX"};
  ControllerDef.replace_count = 1;
  preload("M30\nO7\nX1\nM99\n");
  ASSERT_EQ(call_subprogram_in_memory(7), 1);
  EXPECT_EQ(fetch(), "O7\n");
  EXPECT_EQ(fetch(), "XX1\n");
}

// A line that never ends stops the pre-load: what came before it is indexed, the rest is
// not read (the run meets the line in the file itself and stops on its alarm).
TEST_F(Subprograms, PreloadStopsAtAnEndlessLine) {
  const std::string head = "%\nM98P1\nM30\nO1\nG01X1.\nM99\n";
  preload(head + std::string(size_t(kNcLineRunMax) * 2, '\0') + "\nO2\nM99\n");
  EXPECT_EQ(SubprogramIndex.count, 1);
  EXPECT_EQ(SubprogramIndex.o_numbers[0], 1);
  // Every piece is stored with its terminator.
  const size_t max = size_t(kNcLineRunMax);
  EXPECT_LE(SubprogramIndex.text.size(), head.size() + max + max / kNcLineMax + 2 * kNcLineMax);
}

TEST_F(Subprograms, UnchangedFileIsNotReadAgain) {
  preload("M30\nO7\nM99\n");
  ASSERT_EQ(SubprogramIndex.count, 1);
  SubprogramIndex.count = 0;  // a mark: kept when the file is not read again
  preload_nc_file();
  EXPECT_EQ(SubprogramIndex.count, 0);
  // Another write time (set, not waited for) makes the next pre-load read the file anew.
  struct timespec times[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, NcSelection.path.c_str(), times, 0), 0);
  preload_nc_file();
  EXPECT_EQ(SubprogramIndex.count, 1);
  EXPECT_EQ(SubprogramIndex.file_time, int64_t(1000000) * 1000000000);
  free_preloaded_nc();
  EXPECT_EQ(SubprogramIndex.file_time, 0);
  preload_nc_file();
  EXPECT_EQ(SubprogramIndex.count, 1);  // after freeing the same file is read again
}

TEST_F(Subprograms, PreloadLeavesTheRunsStreamAlone) {
  select("prog.nc", "N1\nN2\nM30\n");
  open_nc(NcSelection.path);
  EXPECT_EQ(fetch(), "N1\n");
  std::FILE* run_stream = NcSourceState.nc_file;
  SubprogramIndex.enabled = 1;
  preload_nc_file();
  EXPECT_EQ(NcSourceState.nc_file, run_stream);
  EXPECT_EQ(fetch(), "N2\n");  // a parked run goes on where it was
}

TEST_F(Subprograms, PreloadOnlyForTheBuiltInReaderInMemoryMode) {
  select("prog.nc", "M30\nO7\nM99\n");
  preload_nc_file();
  EXPECT_EQ(SubprogramIndex.count, 0);
  SubprogramIndex.enabled = 1;
  NcSelection.reader_slot = 0;
  preload_nc_file();
  EXPECT_EQ(SubprogramIndex.count, 0);
  NcSelection.reader_slot = -1;
  NcSelection.path = dir.file("missing.nc");
  preload_nc_file();
  EXPECT_EQ(SubprogramIndex.count, 0);
}

TEST_F(Subprograms, MoreThanTheIndexHoldsIsNotIndexed) {
  std::string text = "M30\n";
  for (int i = 1; i <= 1005; ++i) text += "O" + std::to_string(i) + "\nM99\n";
  preload(text);
  EXPECT_EQ(SubprogramIndex.count, 1000);
  EXPECT_EQ(SubprogramIndex.o_numbers[999], 1000);
  EXPECT_EQ(find_subprogram_index(1001), -1);
}

TEST_F(Subprograms, NumberedCallsWithoutMemoryMode) {
  select("prog.nc", "M98 P100\n");
  parse("M98 P100 S5");
  EXPECT_EQ(SubprogramStack.depth, 0);
  EXPECT_EQ(NcBlockWords.s_word, 0);  // the block is ignored from the P word on
}

TEST_F(Subprograms, FileCallsTryTheNumberThenFourDigitsWithoutCase) {
  struct Case {
    const char* file;
    const char* block;
    const char* opened;  // "" no call
  } cases[] = {
      {"O12", "M198 P12", "O12"},
      {"o0012", "M198 P12", "o0012"},
      {"O0012", "M198P12", "O0012"},
      {"O01234", "M198 P1234", ""},  // from 1000 on only "O%d"
      {"o12345", "M198 P12345", "o12345"},
  };
  for (const Case& c : cases) {
    reset_nc_records();
    TempDir folder;
    folder.write(c.file, "X1\n");
    NcSelection.path = folder.file("prog.nc");  // sub-programs live beside the NC file
    parse(c.block);
    if (*c.opened) {
      EXPECT_EQ(SubprogramStack.depth, 1) << c.block << " " << c.file;
      EXPECT_EQ(SubprogramStack.path, folder.file(c.opened)) << c.block;
      EXPECT_EQ(SubprogramStack.in_memory[1], 0);
    } else {
      EXPECT_EQ(SubprogramStack.depth, 0) << c.block << " " << c.file;
    }
    free_preloaded_nc();
  }
}

TEST_F(Subprograms, NamedCallsOnTheDefaultDialect) {
  dir.write("SUBA", "X1\n");
  dir.write(std::string(31, 'L'), "X1\n");
  dir.write(std::string(32, 'L'), "X1\n");
  NcSelection.path = dir.file("prog.nc");
  struct Case {
    const char* block;
    int called;
    int s_word;  // words after a call are not read (-1: not looked at)
  } cases[] = {
      {"M98<SUBA> S5", 1, 0},
      {"M98 <suba> S5", 1, 0},
      {"M198<SUBA>", 1, -1},
      {"M98< SUBA>", 0, -1},   // a blank after "<"
      {"M98<1SUBA>", 0, -1},   // a name that starts with a digit
      {"M98< 1> S5", 0, 5},    // no call: the block is read on
      {"M98<12> S5", 0, 5},
      {"M98<A S5", 0, 5},      // no ">"
      {"M98<NONE> S5", 0, 0},  // refused: the block still ends
  };
  for (const Case& c : cases) {
    free_preloaded_nc();
    parse(c.block);
    EXPECT_EQ(SubprogramStack.depth, c.called) << c.block;
    if (c.s_word >= 0) {
      EXPECT_EQ(NcBlockWords.s_word, c.s_word) << c.block;
    }
  }
  free_preloaded_nc();
  parse("M98<" + std::string(31, 'L') + ">");
  EXPECT_EQ(SubprogramStack.depth, 1);
  EXPECT_EQ(SubprogramStack.names[1], std::string(31, 'L'));
  free_preloaded_nc();
  parse("M98<" + std::string(32, 'L') + ">");
  EXPECT_EQ(SubprogramStack.depth, 0);
  ControllerDef.controller_type = 1;  // only the default dialect knows the form
  parse("M98<SUBA>");
  EXPECT_EQ(SubprogramStack.depth, 0);
}

TEST_F(Subprograms, FourLevelsDeep) {
  dir.write("O1", "X1\n");
  NcSelection.path = dir.file("prog.nc");
  for (int i = 1; i <= 4; ++i) {
    parse("M198P1");
    EXPECT_EQ(SubprogramStack.depth, i);
  }
  parse("M198P1");
  EXPECT_EQ(SubprogramStack.depth, 4);
  for (int i = 3; i >= 0; --i) {
    parse("M99");
    EXPECT_EQ(SubprogramStack.depth, i);
  }
}

// A call that cannot be made is passed over without a word, and its block is not read on:
// a fifth level by every call form, and in memory mode an O number the program does not
// hold (as M98 P is without memory mode).
TEST_F(Subprograms, AFifthLevelAndAMissingProgramArePassedOver) {
  struct Case {
    const char* name;
    bool memory;
    int depth;  // levels open before the call
    const char* block;
  } cases[] = {
      {"M198 at depth 4", false, 4, "M198P1 S5"},
      {"named at depth 4", false, 4, "M98<SUBA> S5"},
      {"M98 at depth 4", true, 4, "M98P100 S5"},
      {"M98 of a missing O number", true, 0, "M98 P77 S5"},
      {"M98 of a missing O number, deep", true, 3, "M98 P1234 S5"},
      {"M98 without memory mode", false, 0, "M98 P77 S5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_nc_records();
    free_preloaded_nc();
    SubprogramIndex.enabled = 0;
    dir.write("O1", "X1\n");
    dir.write("SUBA", "X1\n");
    if (c.memory) preload("M30\nO100\nX1\nM99\n");
    else select("prog.nc", "M30\n");
    for (int i = 0; i < c.depth; ++i) parse(c.memory ? "M98P100" : "M198P1");
    ASSERT_EQ(SubprogramStack.depth, c.depth);
    parse(c.block);
    EXPECT_EQ(NcStatus.error_code, kNoAlarm);
    EXPECT_EQ(SubprogramStack.depth, c.depth);
    EXPECT_EQ(NcBlockWords.s_word, 0);  // the call ends its block, made or not
  }
  // The OSP call in memory mode is passed over the same way.
  reset_nc_records();
  ControllerDef.controller_type = 1;
  ControllerDef.dialect_osp = 1;
  ControllerDef.dialect_standard = 0;
  preload("M30\nO100\nRTS\n");
  parse("CALL O77 S5");
  EXPECT_EQ(NcStatus.error_code, kNoAlarm);
  EXPECT_EQ(SubprogramStack.depth, 0);
}

TEST_F(Subprograms, PWordBeforeM98IsNoCall) {
  preload("M30\nO100\nM99\n");
  parse("P100 M98");
  EXPECT_EQ(SubprogramStack.depth, 0);
  EXPECT_EQ(NcBlockWords.p_value, 100.0);
  parse("M98 P100");
  EXPECT_EQ(SubprogramStack.depth, 1);
}

TEST_F(Subprograms, M198NeedsNoActiveCycle) {
  dir.write("O1", "X1\n");
  NcSelection.path = dir.file("prog.nc");
  CannedCycleState.cycle = 81;
  parse("M198 P1");
  EXPECT_EQ(SubprogramStack.depth, 0);
  EXPECT_DOUBLE_EQ(NcBlockWords.p_value, 0.001);  // a cycle dwell instead
}

TEST_F(Subprograms, ReturnsAndProgramEnd) {
  parse("M99 S5");
  EXPECT_EQ(NcBlockWords.s_word, 5);  // no level to leave: nothing happens
  SubprogramIndex.enabled = 1;
  parse("M30 S6");
  EXPECT_EQ(NcStatus.end_state, 2);
  EXPECT_EQ(NcBlockWords.s_word, 0);
  NcStatus.end_state = 0;
  MoveQueue.cycle_count = 1;
  parse("M02");
  EXPECT_EQ(NcStatus.end_state, 1);
  NcStatus.end_state = 0;
  parse("M300");
  parse("M2");  // the parser reads integers: M2 is M02
  EXPECT_EQ(NcStatus.end_state, 1);
  NcStatus.end_state = 0;
  SubprogramIndex.enabled = 0;
  parse("M30 S7");
  EXPECT_EQ(NcStatus.end_state, 0);
  EXPECT_EQ(NcBlockWords.s_word, 7);
}

TEST_F(Subprograms, OspCallAndRts) {
  ControllerDef.controller_type = 1;
  ControllerDef.dialect_osp = 1;
  ControllerDef.dialect_standard = 0;
  preload("M30\nO100\nRTS\n");
  ASSERT_EQ(SubprogramIndex.count, 1);
  parse("CALL O100 S5");
  EXPECT_EQ(SubprogramStack.depth, 1);
  EXPECT_EQ(SubprogramStack.in_memory[1], 1);
  EXPECT_EQ(NcBlockWords.s_word, 0);
  parse("RTS");
  EXPECT_EQ(SubprogramStack.depth, 0);
  parse("call o100");  // lower-case "o" is no O word
  EXPECT_EQ(SubprogramStack.depth, 0);
  parse("CALL P5");  // not an O word: read on from it
  EXPECT_EQ(NcBlockWords.p_value, 5.0);
  EXPECT_EQ(SubprogramStack.depth, 0);
  parse("RTS");  // at level 0 no return: R is a radius word
  EXPECT_EQ(NcModalState.centre_mode, 2);

  free_preloaded_nc();
  SubprogramIndex.enabled = 0;
  dir.write("OSUB1", "X1\n");
  NcSelection.path = dir.file("prog.nc");
  parse("CALL OSUB1");
  EXPECT_EQ(SubprogramStack.depth, 1);
  EXPECT_EQ(SubprogramStack.names[1], "OSUB1");
  EXPECT_EQ(SubprogramStack.in_memory[1], 0);
  parse("CALL O" + std::string(31, 'S'));  // a name over 31 characters is no call
  EXPECT_EQ(SubprogramStack.depth, 1);
  parse("RTS");
  EXPECT_EQ(SubprogramStack.depth, 0);
  EXPECT_EQ(SubprogramStack.files[1], nullptr);
}

TEST_F(Subprograms, FreeingClosesOpenSubprogramFiles) {
  dir.write("O1", "X1\n");
  NcSelection.path = dir.file("prog.nc");
  int before = open_descriptors();
  parse("M198P1");
  parse("M198P1");
  ASSERT_EQ(SubprogramStack.depth, 2);
  EXPECT_EQ(open_descriptors(), before + 2);
  free_preloaded_nc();
  EXPECT_EQ(SubprogramStack.depth, 0);
  EXPECT_EQ(SubprogramStack.files[1], nullptr);
  EXPECT_EQ(SubprogramStack.files[2], nullptr);
  EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
