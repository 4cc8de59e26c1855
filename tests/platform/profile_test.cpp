/*
 * Checks reading and writing of INI files through tables of cases, each holding a whole file's
 * text, a section, a key and the expected outcome. Reads take two routes, straight from the file
 * and through a ProfileText that loads the text once, and both must answer alike. Writes are
 * compared with the expected file byte for byte and then read back, so reader and writer are held
 * to the same rules. Each test works in temporary folders of its own.
 */
#include "platform/profile.h"

#include <cstdio>
#include <gtest/gtest.h>

#include "support/save_targets.h"
#include "support/temp_dir.h"

namespace {

struct ReadCase {
  const char* name;
  const char* ini;
  const char* section;
  const char* key;
  // "DEF" here means the key was not found. An empty string means it was found without a value,
  // and the default is then not used. In "first section wins" the second [S] is never searched, so
  // its K=2 gives "DEF".
  const char* expected;
};

// "DEF" is the default passed in every case.
const ReadCase kReadCases[] = {
    {"plain", "[Table]\nTTL=atc.ttl\n", "Table", "TTL", "atc.ttl"},
    {"section and key in any case", "[tAbLe]\nttl=x\n", "TABLE", "Ttl", "x"},
    {"blanks round equals", "[S]\n  KEY  =   some value  \n", "S", "KEY", "some value"},
    {"key with inner blank", "[S]\nSTOP KEY = 17\n", "S", "stop key", "17"},
    {"double quotes removed", "[S]\nK=\"  quoted  \"\n", "S", "K", "  quoted  "},
    {"single quotes removed", "[S]\nK='q'\n", "S", "K", "q"},
    {"unmatched quote kept", "[S]\nK=\"q\n", "S", "K", "\"q"},
    {"first key wins", "[S]\nK=1\nK=2\n", "S", "K", "1"},
    {"first section wins", "[S]\nA=1\n[S]\nK=2\n", "S", "K", "DEF"},
    {"missing section", "[T]\nK=1\n", "S", "K", "DEF"},
    {"missing key", "[S]\nA=1\n", "S", "K", "DEF"},
    {"key of another section", "[S]\nA=1\n[T]\nK=1\n", "S", "K", "DEF"},
    {"empty value", "[S]\nK=\n", "S", "K", ""},
    {"CR LF", "[S]\r\nK=v\r\nL=w\r\n", "S", "K", "v"},
    {"last line without end", "[S]\nK=end", "S", "K", "end"},
    {"no equals is a key without value", "[S]\nK\n", "S", "K", ""},
    {"CP932 bytes pass", "[S]\nK=\x83\x5c\x83\x67\n", "S", "K", "\x83\x5c\x83\x67"},
};

TEST(ProfileRead, Table) {
  TempDir dir;
  for (const ReadCase& c : kReadCases) {
    dir.write("t.ini", c.ini);
    EXPECT_EQ(profile_get_string(c.section, c.key, "DEF", dir.file("t.ini")), c.expected)
        << c.name;
    // The text read once answers by the same rules, also after the file is gone.
    const ProfileText text(dir.file("t.ini"));
    // With the file gone, the answer below can only come from the text held in the object.
    std::remove(dir.file("t.ini").c_str());
    EXPECT_EQ(text.get(c.section, c.key, "DEF"), c.expected) << c.name;
  }
  // A ProfileText made from a missing file is usable and answers each lookup with the default.
  EXPECT_EQ(ProfileText(dir.file("none.ini")).get("S", "K", "DEF"), "DEF");
}

TEST(ProfileRead, MissingFileGivesDefault) {
  TempDir dir;
  EXPECT_EQ(profile_get_string("S", "K", "DEF", dir.file("none.ini")), "DEF");
}

TEST(ProfileRead, CutToBufferSize) {
  TempDir dir;
  dir.write("t.ini", "[S]\nK=" + std::string(300, 'a') + "\n");
  // The size counts a terminating NUL: the default size leaves 255 of the 300 characters, and a
  // size of 10 leaves 9.
  EXPECT_EQ(profile_get_string("S", "K", "", dir.file("t.ini")), std::string(255, 'a'));
  EXPECT_EQ(profile_get_string("S", "K", "", dir.file("t.ini"), 10), std::string(9, 'a'));
  // The key X does not exist, so the default is returned, and it is cut to the buffer size just as
  // a stored value is.
  EXPECT_EQ(profile_get_string("S", "X", std::string(300, 'd'), dir.file("t.ini")).size(), 255u);
}

struct WriteCase {
  const char* name;
  const char* before;  // nullptr: no file
  const char* section;
  const char* key;
  const char* value;
  // The exact bytes expected afterwards. Comments and other lines stay as they were, while a
  // replaced line is written anew as key=value with the caller's spelling, so "k = old" becomes
  // "K=v".
  const char* after;
};

// New lines take the line ending the file already uses. A new key goes after the last line with
// content in its section, before a blank line that parts it from the next. An unterminated last
// line is ended before something is added after it, but stays unterminated when it is itself
// replaced.
const WriteCase kWriteCases[] = {
    {"replace in place", "; \x83\x52\x83\x81\x83\x93\x83\x67\r\n[S]\r\nA=1\r\nK=old\r\nB=2\r\n",
     "S", "K", "new", "; \x83\x52\x83\x81\x83\x93\x83\x67\r\n[S]\r\nA=1\r\nK=new\r\nB=2\r\n"},
    {"replace in any case", "[s]\nk = old\n", "S", "K", "v", "[s]\nK=v\n"},
    {"append to section", "[S]\nA=1\n\n[T]\nB=2\n", "S", "K", "v", "[S]\nA=1\nK=v\n\n[T]\nB=2\n"},
    {"append to section CR LF", "[S]\r\nA=1\r\n[T]\r\n", "S", "K", "v",
     "[S]\r\nA=1\r\nK=v\r\n[T]\r\n"},
    {"add section", "[T]\nB=2\n", "S", "K", "v", "[T]\nB=2\n[S]\nK=v\n"},
    {"add section after unterminated line", "[T]\nB=2", "S", "K", "v", "[T]\nB=2\n[S]\nK=v\n"},
    {"append after unterminated last key", "[S]\nA=1", "S", "K", "v", "[S]\nA=1\nK=v\n"},
    {"create the file", nullptr, "S", "K", "v", "[S]\nK=v\n"},
    {"replace unterminated last line", "[S]\nK=1", "S", "K", "2", "[S]\nK=2"},
};

TEST(ProfileWrite, Table) {
  for (const WriteCase& c : kWriteCases) {
    // A new folder for each case, so that a case with no file to begin with does not find the one
    // written before it.
    TempDir dir;
    if (c.before) dir.write("t.ini", c.before);
    ASSERT_EQ(profile_write_string(c.section, c.key, c.value, dir.file("t.ini")), 1) << c.name;
    EXPECT_EQ(dir.read("t.ini"), c.after) << c.name;
    EXPECT_EQ(profile_get_string(c.section, c.key, "DEF", dir.file("t.ini")), c.value) << c.name;
  }
}

TEST(ProfileWrite, FailsWithoutTouchingOtherFilesWhenFolderMissing) {
  TempDir dir;
  EXPECT_EQ(profile_write_string("S", "K", "v", dir.file("no/such/t.ini")), 0);
}

// The INI written back through a link to the file it names; one the user may not write kept.
TEST(ProfileWrite, ThroughALinkAndNeverOverAFileTheUserMayNotWrite) {
  for (SaveTarget t : {SaveTarget::read_only, SaveTarget::link}) {
    SCOPED_TRACE(save_target_name(t));
    TempDir dir;
    // Puts either a read-only file or a link at the name. Only the write through the link may
    // succeed; the read-only one must return 0.
    prepare_save_target(dir, "t.ini", t);
    EXPECT_EQ(profile_write_string("S", "K", "v", dir.file("t.ini")),
              t == SaveTarget::link ? 1 : 0);
    std::string written;
    EXPECT_TRUE(check_save_target(dir, "t.ini", t, &written));
    if (t == SaveTarget::link) {
      // The earlier text "old" belongs to no section, so it is kept and [S] is added after it.
      EXPECT_EQ(written, "old\n[S]\nK=v\n");
    }
  }
}

}  // namespace
