// Integer words at and beyond the int range in every dialect, through the fuzz entries of the
// interpreter and the machining run: each takes its out-of-range rule (the entry ignored or
// the block's alarm) without a wrapped value; the sanitizer builds report any overflow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/entries.h"

namespace {

const char* const kValues[] = {"2147483647",  "-2147483648", "2147483648", "-2147483649",
                               "2147483646",  "-2147483647", "99999999999999999999",
                               "-99999999999999999999"};

// The blocks, with "#" for the value.
const char* const kBlocks[] = {
    "G10 L20 P# X1.", "G10 P# L20 X1.", "G10 L2 P# X1.", "G10 L10 P# R1.", "G10 L12 P# R1.",
    "G54.1 P#",       "G04 P#",         "G91 G81 Z-1. R1. L# F100",      "G41 D# X1.",
    "G43 H# Z5.",     "T# M06",         "N# G01 X1. F100",               "S# M03",
    "G01 X1. F#",     "M98 P#",         "M98 P1 L#",     "G65 P# A1.",    "M#",
    "G83 Z-1. R1. Q1. K# F100",           "G73 Z-1. R1. Q1. L# F100"};

std::string program(const std::string& block) {
  return "%\nG90 G00 X5. Y5. Z5.\n" + block + "\nG01 X6. F100\nM30\n%\n";
}

// with_repeats false leaves out the repeat counts (L, K of a cycle or a call): a run
// repeats a cycle that often, an honest long program.
std::vector<std::string> inputs(bool with_repeats) {
  std::vector<std::string> all;
  for (const char* b : kBlocks)
    for (const char* v : kValues) {
      std::string block = b;
      if (!with_repeats && (block.find("L#") != std::string::npos ||
                            block.find("K#") != std::string::npos))
        continue;
      block.replace(block.find('#'), 1, v);
      all.push_back(program(block));
    }
  return all;
}

TEST(WordEdges, EveryDialectTakesTheOutOfRangeRule) {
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
