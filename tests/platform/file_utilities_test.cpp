// The shell's file utilities: the last "/" of a path with double-byte names, a number
// written under a decimal-comma locale, the long-name and shortcut fallbacks.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "platform/file_utilities.h"
#include "support/temp_dir.h"

namespace {

TEST(FileUtilities, FindLastCharTakesNoTrailByteForASlash) {
  // "表" in the Japanese code page is 0x95 0x5C: its trail byte is a "\" and no "/".
  const std::string cp932 = "C:/\x95\x5C\x8E\xA6/\x95\x5C.nc";
  EXPECT_EQ(find_last_char(cp932, '/'), 7u);
  EXPECT_EQ(find_last_char("/dir/\x95\x5C", '/'), 4u);
  // In UTF-8 too every byte of a multi-byte character is 0x80 or above.
  EXPECT_EQ(find_last_char("/nc/加工/表.nc", '/'), std::string("/nc/加工").size());
  EXPECT_EQ(find_last_char("part.nc", '/'), std::string::npos);
  EXPECT_EQ(find_last_char("", '/'), std::string::npos);
}

TEST(FileUtilities, FormatDoubleIgnoresACommaLocale) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  char plain[32];
  std::snprintf(plain, sizeof plain, "%.3f", 1.5);
  EXPECT_STREQ(plain, "1,500");  // the locale is in force
  EXPECT_EQ(format_double("%.3f", 1.5), "1.500");
  EXPECT_EQ(format_double("\t\t%10.5f", -2.25), "\t\t  -2.25000");
  EXPECT_EQ(format_double("Pitch:%5.3f mm", 0.5), "Pitch:0.500 mm");
  EXPECT_EQ(format_double("%g", 1e-7), "1e-07");
  EXPECT_EQ(format_double("%.0f", 1e300).size(), 301u);  // longer than a small buffer
  std::setlocale(LC_NUMERIC, before.c_str());
  std::snprintf(plain, sizeof plain, "%.3f", 1.5);
  EXPECT_STREQ(plain, "1.500");
}

TEST(FileUtilities, LongPathAndShortcutFallBack) {
  TempDir dir;
  dir.write("a.nc", "%\n");
  std::string out = "unchanged";
  EXPECT_EQ(expand_long_path(dir.file("a.nc"), out), 1);
  EXPECT_EQ(out, dir.file("a.nc"));
  out = "unchanged";
  EXPECT_EQ(expand_long_path(dir.file("gone.nc"), out), 0);
  EXPECT_EQ(out, "unchanged");
  std::string link = dir.file("job.lnk");
  EXPECT_EQ(resolve_shortcut(link), 0);
  EXPECT_EQ(link, dir.file("job.lnk"));
}

}  // namespace
