// Shared set-up of the interpreter tests: every record the interpreter reads or writes back
// at its reset state, helpers to parse a text line and to open an NC file as the run does.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "config/tool_table.h"
#include "nc/block_parser.h"
#include "nc/line_source.h"
#include "nc/subprograms.h"
#include "records/app_command_line.h"
#include "records/nc.h"
#include "records/reset.h"
#include "support/temp_dir.h"

using Vec = std::array<double, 3>;

inline void expect_vec(const Vec& v, double x, double y, double z) {
  EXPECT_NEAR(v[0], x, 1e-9);
  EXPECT_NEAR(v[1], y, 1e-9);
  EXPECT_NEAR(v[2], z, 1e-9);
}

inline void reset_nc_records() {
  free_preloaded_nc();
  if (NcSourceState.nc_file) std::fclose(NcSourceState.nc_file);
  free_tool_table();
  reset_all_records();
}

struct NcTest : ::testing::Test {
  void SetUp() override { reset_nc_records(); }
  void TearDown() override { reset_nc_records(); }

  // Parses one block written without its LF, as the line source would deliver it, after
  // clearing the words as next_motion does.
  static void parse(const std::string& text) {
    clear_block_words();
    std::string line = text + "\n";
    ASSERT_LT(line.size(), NcSourceState.line_buffer.size());
    std::memcpy(NcSourceState.line_buffer.data(), line.c_str(), line.size() + 1);
    parse_nc_block(NcSourceState.line_buffer.data());
  }

  // Words are cleared before each block as next_motion does.
  static void clear_block_words() {
    NcBlockWords.m_code = -1;
    NcBlockWords.g_code = NcBlockWords.n_word = NcBlockWords.s_word = 0;
    NcBlockWords.o_word = NcBlockWords.t_word = 0;
    NcBlockWords.repeat_count = 1;
  }

  // The NC file selected and opened as the run start does.
  void open_nc(const std::string& path) {
    NcSelection.path = path;
    NcSourceState.nc_file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(NcSourceState.nc_file, nullptr);
  }

  // The current line as delivered, "" when the call delivered none.
  static std::string fetch() {
    return fetch_nc_block() ? std::string(NcSourceState.line_buffer.data()) : std::string();
  }
};
