// Integer words at and beyond the int range in every dialect. Each row of the table names
// its out-of-range rule (the entry ignored, entry 0, the value kept as read, the block's
// end, an alarm) and checks it on the records after the block; the same blocks then run through the
// fuzz entries of the interpreter and of the machining run, where the sanitizer builds
// report any overflow on the way.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/entries.h"
#include "nc/nc_fixture.h"
#include "records/config_codes.h"
#include "records/config_defs.h"
#include "records/nc_motion.h"

namespace {

struct Value {
  const char* text;
  int read;  // the integer the saturating read gives
};

const Value kValues[] = {
    {"2147483647", INT_MAX},       {"-2147483648", INT_MIN},
    {"2147483648", INT_MAX},       {"-2147483649", INT_MIN},
    {"2147483646", INT_MAX - 1},   {"-2147483647", INT_MIN + 1},
    {"99999999999999999999", INT_MAX}, {"-99999999999999999999", INT_MIN}};

enum Dialect { kDefaultDialect, kOspDialect, kHeidenhainDialect, kSiemensDialect };

// What the records hold before the block, for the rows that must leave them alone.
struct Before {
  WorkOffsetsRecord offsets;
  ToolOffsetMemoryRecord tool_offsets;
  int tool;
};

struct Row {
  const char* block;  // "#" stands for the value
  std::function<void(const Value&, Dialect, const Before&)> expect;
};

void tables_unchanged(const Value&, Dialect, const Before& b) {
  EXPECT_EQ(WorkOffsets.table, b.offsets.table);
  EXPECT_EQ(WorkOffsets.index, b.offsets.index);
  EXPECT_EQ(WorkOffsets.total, b.offsets.total);
  EXPECT_EQ(ToolOffsetMemory.d_geometry, b.tool_offsets.d_geometry);
  EXPECT_EQ(ToolOffsetMemory.h_geometry, b.tool_offsets.h_geometry);
  EXPECT_EQ(ToolOffsetMemory.d_wear, b.tool_offsets.d_wear);
  EXPECT_EQ(ToolOffsetMemory.h_wear, b.tool_offsets.h_wear);
}

// A repeat count is kept as read; "HEIDENHAIN" repeats nothing.
void repeat_kept(const Value& v, Dialect d, const Before&) {
  EXPECT_EQ(NcBlockWords.repeat_count, d == kHeidenhainDialect ? 1 : v.read);
}

void no_call(const Value&, Dialect, const Before&) {
  EXPECT_EQ(SubprogramStack.depth, 0);
  EXPECT_EQ(NcStatus.error_code, kNoAlarm);
}

const Row kRows[] = {
    // G10 table numbers: beyond the tables the block writes nothing.
    {"G10 L20 P# X1.", tables_unchanged},
    {"G10 P# L20 X1.", tables_unchanged},
    {"G10 L2 P# X1.", tables_unchanged},
    {"G10 L10 P# R1.", tables_unchanged},
    {"G10 L12 P# R1.", tables_unchanged},
    // An extra work offset beyond the table: the selection is ignored.
    {"G54.1 P#", tables_unchanged},
    {"G04 P#",
     [](const Value&, Dialect, const Before&) { EXPECT_EQ(NcStatus.error_code, kNoAlarm); }},
    {"G91 G81 Z-1. R1. L# F100", repeat_kept},
    {"G73 Z-1. R1. Q1. L# F100", repeat_kept},
    {"G83 Z-1. R1. Q1. K# F100",
     [](const Value& v, Dialect d, const Before&) {
       // On "OSP" K is the peck depth, a number without a point in least increments;
       // elsewhere the repeat count.
       if (d == kOspDialect)
         EXPECT_EQ(ControllerDef.g83_d,
                   float(std::strtod(v.text, nullptr) / ControllerDef.unit_count));
       else
         repeat_kept(v, d, {});
     }},
    // Offset numbers outside 0 to 999 read as entry 0: no offset.
    {"G41 D# X1.",
     [](const Value&, Dialect, const Before&) {
       EXPECT_EQ(NcBlockWords.d_word, 0);
       EXPECT_EQ(CutterCompState.radius_offset, 0.0f);
     }},
    {"G43 H# Z5.",
     [](const Value&, Dialect, const Before&) {
       EXPECT_EQ(NcBlockWords.h_word, 0);
       EXPECT_EQ(CutterCompState.length_offset, 0.0);
     }},
    // A tool number beyond the int range is an alarm and keeps the tool; within it a
    // negative one keeps the tool, another is the tool as read.
    {"T# M06",
     [](const Value& v, Dialect, const Before& b) {
       const bool beyond = std::strtod(v.text, nullptr) != double(v.read);
       EXPECT_EQ(NcStatus.error_code, beyond ? kAlarmToolNumberRange : kNoAlarm);
       EXPECT_EQ(NcModalState.tool, v.read >= 0 && !beyond ? v.read : b.tool);
     }},
    {"N# G01 X1. F100",
     [](const Value& v, Dialect, const Before&) { EXPECT_EQ(NcBlockWords.n_word, v.read); }},
    {"S# M03",
     [](const Value& v, Dialect, const Before&) {
       EXPECT_EQ(NcModalState.spindle_speed, v.read);
     }},
    // A negative feed is an alarm and keeps the feed in force; another is the feed as read.
    {"G01 X1. F#",
     [](const Value& v, Dialect, const Before&) {
       const double feed = std::strtod(v.text, nullptr);
       EXPECT_EQ(NcStatus.error_code, feed < 0.0 ? kAlarmNegativeFeed : kNoAlarm);
       EXPECT_EQ(NcModalState.feed, feed < 0.0 ? 0.0 : feed);
     }},
    // No sub-program has such a number: no call is made.
    {"M98 P#", no_call},
    {"M98 P1 L#", no_call},
    {"G65 P# A1.", no_call},
    {"M#", [](const Value& v, Dialect, const Before&) { EXPECT_EQ(NcBlockWords.m_code, v.read); }},
};

std::string with_value(const char* block, const Value& v) {
  std::string text = block;
  text.replace(text.find('#'), 1, v.text);
  return text;
}

struct WordEdgeTest : NcTest {
  static void select_dialect(Dialect d) {
    ControllerDef.controller_type = d == kOspDialect          ? kOspController
                                    : d == kHeidenhainDialect ? kHeidenhainController
                                                              : kStandardController;
    ControllerDef.dialect_osp = d == kOspDialect;
    ControllerDef.dialect_heidenhain = d == kHeidenhainDialect;
    ControllerDef.dialect_siemens = d == kSiemensDialect;
  }
};

TEST_F(WordEdgeTest, EachWordTakesItsOutOfRangeRule) {
  for (const Row& row : kRows)
    for (const Value& v : kValues)
      for (Dialect d : {kDefaultDialect, kOspDialect, kHeidenhainDialect, kSiemensDialect}) {
        const std::string block = with_value(row.block, v);
        SCOPED_TRACE(block + " in dialect " + std::to_string(int(d)));
        reset_nc_records();
        select_dialect(d);
        ControllerDef.offset_memory_type = 3;  // every G10 L form names a table
        WorkOffsets.table[2] = {5.0, 5.0, 0.0};
        ToolOffsetMemory.d_geometry[1] = 3.0f;
        ToolOffsetMemory.h_geometry[1] = 100.0f;
        NcModalState.tool = 4;
        parse("G90 G00 X5. Y5. Z5.");
        const Before before{WorkOffsets, ToolOffsetMemory, NcModalState.tool};
        parse(block);
        row.expect(v, d, before);
      }
}

std::string program(const std::string& block) {
  return "%\nG90 G00 X5. Y5. Z5.\n" + block + "\nG01 X6. F100\nM30\n%\n";
}

// with_repeats false leaves out the repeat counts (L, K of a cycle or a call): a run
// repeats a cycle that often, an honest long program.
std::vector<std::string> inputs(bool with_repeats) {
  std::vector<std::string> all;
  for (const Row& row : kRows)
    for (const Value& v : kValues) {
      const std::string block = row.block;
      if (!with_repeats && (block.find("L#") != std::string::npos ||
                            block.find("K#") != std::string::npos))
        continue;
      all.push_back(program(with_value(row.block, v)));
    }
  return all;
}

TEST(WordEdges, EveryDialectReadsThemWithoutAFault) {
  for (const std::string& text : inputs(true))
    for (uint8_t dialect = 0; dialect < 8; ++dialect) {
      SCOPED_TRACE(text);
      std::string bytes(1, char(dialect));
      bytes += text;
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
      EXPECT_EQ(fuzz_nc_moves(data, bytes.size()), 0);
    }
}

TEST(WordEdges, MachiningRunsEndWithThem) {
  for (const std::string& text : inputs(false))
    for (uint8_t dialect : {0, 1, 2, 3}) {
      SCOPED_TRACE(text);
      std::string bytes(1, char(dialect));
      bytes += text;
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
      EXPECT_EQ(fuzz_nc_run(data, bytes.size()), 0);
    }
}

}  // namespace
