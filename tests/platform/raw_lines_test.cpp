/*
 * Checks two file helpers: one reads a stream line by line in pieces without losing a byte, the
 * other opens a file whatever the case of its name. The pieces of a file joined together must give
 * its exact bytes, line ends and NULs included.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

TEST(RawLineReader, PiecesKeepEveryByte) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    // The buffer size including the terminating NUL. Size 4 yields at most 3 bytes, so "abcdefg\n"
    // comes as "abc", "def", "g\n".
    int size;
    std::vector<std::string> pieces;
  } cases[] = {
      {"LF", "a\nbc\n", 256, {"a\n", "bc\n"}},
      {"CR LF kept", "a\r\nb\r\n", 256, {"a\r\n", "b\r\n"}},
      {"no final LF", "a\nlast", 256, {"a\n", "last"}},
      {"cut into pieces", "abcdefg\n", 4, {"abc", "def", "g\n"}},
      {"CR LF across a piece boundary", "abc\r\n", 4, {"abc", "\r\n"}},
      {"NUL bytes counted", std::string("a\0b\n", 4), 256, {std::string("a\0b\n", 4)}},
      {"empty file", "", 256, {}},
  };
  for (const Case& c : cases) {
    dir.write("f", c.bytes);
    std::FILE* f = std::fopen(dir.file("f").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> pieces;
    char buf[300];
    for (int n; (n = read_raw_line_piece(buf, c.size, f)) > 0;) {
      EXPECT_EQ(buf[n], '\0') << c.name;
      // The returned count sets the length; taking buf as a C string would cut at the first NUL
      // byte.
      pieces.emplace_back(buf, size_t(n));
    }
    std::fclose(f);
    EXPECT_EQ(pieces, c.pieces) << c.name;
  }
  char buf[4];
  EXPECT_EQ(read_raw_line_piece(buf, 4, nullptr), -1);
  EXPECT_EQ(read_raw_line_piece(buf, 0, nullptr), -1);
}

TEST(NoCaseOpen, ExactThenAnyCase) {
  TempDir dir;
  dir.write("o0012", "x");
  std::string path;
  std::FILE* f = open_file_nocase(dir.path, "O0012", &path);
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(path, dir.file("o0012"));
  // Only the case may differ: "O12" does not match "o0012", and the path from the earlier success
  // is emptied.
  EXPECT_EQ(open_file_nocase(dir.path, "O12", &path), nullptr);
  EXPECT_EQ(path, "");
}

}  // namespace
