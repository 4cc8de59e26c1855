// The doors every read and every in-place write go through: input_open takes only a
// regular file and never waits on the open; open_in_place makes or appends to a regular
// file only, never through a link where none is to be followed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Reads from the current position in chunks of up to 64 bytes until fread returns 0, so a read
// error ends it just as the end of the file does. The stream stays open; closing it is the
// caller's task.
std::string read_stream(std::FILE* f) {
  std::string bytes;
  char buf[64];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  return bytes;
}

// A kind of thing that may stand at a path, with the function that puts it there. The path must be
// free when make runs, so callers clear it first.
struct Entry {
  const char* what;
  std::function<void(const TempDir&, const std::string&)> make;
};

// What may stand at a name that is no regular file.
const Entry kNotRegular[] = {
    {"a pipe", [](const TempDir&, const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    {"a folder", [](const TempDir&, const std::string& p) { fs::create_directory(p); }},
    {"a link to /dev/zero",
     [](const TempDir&, const std::string& p) { fs::create_symlink("/dev/zero", p); }},
    {"a link to /dev/null",
     [](const TempDir&, const std::string& p) { fs::create_symlink("/dev/null", p); }},
};

TEST(InputDoor, OnlyARegularFileOpens) {
  TempDir dir;
  dir.write("plain", "bytes\n");
  std::FILE* f = input_open(dir.file("plain"));
  ASSERT_NE(f, nullptr);
  // Read as an ordinary blocking stream.
  EXPECT_EQ(::fcntl(::fileno(f), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(read_stream(f), "bytes\n");
  std::fclose(f);
  EXPECT_EQ(input_probe(dir.file("plain")), 1);

  // Cleared so that the ENOENT checked below can only come from this open.
  errno = 0;
  EXPECT_EQ(input_open(dir.file("gone")), nullptr);
  EXPECT_EQ(errno, ENOENT);
  // The probe has three answers: 1 for a regular file, 0 for nothing there, and -1 for something
  // that is not a regular file.
  EXPECT_EQ(input_probe(dir.file("gone")), 0);
  EXPECT_EQ(input_open(""), nullptr);

  for (const Entry& e : kNotRegular) {
    SCOPED_TRACE(e.what);
    const std::string path = dir.file("x");
    // Each round reuses the name "x", so the entry of the round before must go. For a link,
    // remove_all deletes the link itself and leaves the device it names alone.
    fs::remove_all(path);
    e.make(dir, path);
    errno = 0;
    // The pipe has no writer, so an ordinary blocking open for reading would wait here forever and
    // the test would hang instead of failing.
    EXPECT_EQ(input_open(path), nullptr);
    EXPECT_EQ(errno, kNotRegularFile);
    EXPECT_EQ(input_probe(path), -1);
    BinaryInput in;
    EXPECT_EQ(binary_input_open(in, path), 0);
    EXPECT_EQ(errno, kNotRegularFile);
    // Filled beforehand to show that a refused read empties the output and does not leave old
    // bytes to be taken for the file's content.
    std::string bytes = "old";
    EXPECT_EQ(read_whole_file(path, 1 << 20, bytes), 0);
    EXPECT_EQ(errno, kNotRegularFile);
    EXPECT_EQ(bytes, "");
  }
  EXPECT_EQ(input_cause_suffix(kNotRegularFile), ": not a regular file");
  EXPECT_EQ(input_cause_suffix(ENOENT), "");
  EXPECT_EQ(input_cause_suffix(0), "");
}

TEST(InputDoor, AWholeReadIsBounded) {
  TempDir dir;
  dir.write("ten", "0123456789");
  std::string bytes;
  // The limit is inclusive: ten bytes pass with a limit of 10. With 9 the read fails with EFBIG
  // and hands back no partial text.
  EXPECT_EQ(read_whole_file(dir.file("ten"), 10, bytes), 1);
  EXPECT_EQ(bytes, "0123456789");
  errno = 0;
  EXPECT_EQ(read_whole_file(dir.file("ten"), 9, bytes), 0);
  EXPECT_EQ(errno, EFBIG);
  EXPECT_EQ(bytes, "");
}

TEST(InputDoor, AFoundNameIsGivenAlsoWhenItIsRefused) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("O7").c_str(), 0600), 0);
  std::string path;
  // The folder is searched without regard to case, so "o7" finds the pipe "O7". The open is
  // refused, yet path still names what was found, which tells a refusal from a missing file.
  EXPECT_EQ(open_file_nocase(dir.path, "o7", &path), nullptr);
  EXPECT_EQ(errno, kNotRegularFile);
  EXPECT_EQ(path, dir.file("O7"));
  // Here path still holds the name from the call above; a search that finds nothing must empty it.
  EXPECT_EQ(open_file_nocase(dir.path, "O8", &path), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(path, "");
}

TEST(InPlaceDoor, MakesAndAppendsToARegularFileOnly) {
  TempDir dir;
  const std::string path = dir.file("log");
  std::FILE* f = open_in_place(path);
  ASSERT_NE(f, nullptr);
  std::fputs("one\n", f);
  std::fclose(f);
  // The second open takes the default options, which append; the file must then hold both lines.
  f = open_in_place(path);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(::fcntl(::fileno(f), F_GETFL) & O_NONBLOCK, 0);
  std::fputs("two\n", f);
  std::fclose(f);
  EXPECT_EQ(dir.read("log"), "one\ntwo\n");
  // The three flags are append, create and follow links, in that order. With append off, the old
  // content is dropped and only "new" remains.
  f = open_in_place(path, InPlaceOpen{false, true, true});
  ASSERT_NE(f, nullptr);
  std::fputs("new\n", f);
  std::fclose(f);
  EXPECT_EQ(dir.read("log"), "new\n");
  // Without create a missing file stays missing.
  EXPECT_EQ(open_in_place(dir.file("none"), InPlaceOpen{true, false, true}), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(fs::exists(dir.file("none")));

  for (const Entry& e : kNotRegular) {
    for (bool follow : {true, false}) {
      SCOPED_TRACE(std::string(e.what) + (follow ? "" : ", links not followed"));
      const std::string x = dir.file("x");
      fs::remove_all(x);
      e.make(dir, x);
      // The error is reported in two places, errno and the layer's own last file error. Both are
      // cleared so that neither can pass on a value left from an earlier round.
      set_last_file_error(0);
      errno = 0;
      EXPECT_EQ(open_in_place(x, InPlaceOpen{true, true, follow}), nullptr);
      // A folder gives EISDIR here, whereas input_open reports kNotRegularFile for it.
      const int want = std::string(e.what) == "a folder" ? EISDIR : kNotRegularFile;
      EXPECT_EQ(errno, want);
      EXPECT_EQ(last_file_error(), want);
    }
  }
  // A pipe that has a reader is refused as well, and is never written.
  const std::string pipe = dir.file("read-pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // O_NONBLOCK lets the reading end open at once although there is no writer. With a reader
  // present, even a non-blocking open for writing would succeed on a pipe, so the refusal has to
  // come from checking the file type.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(open_in_place(pipe), nullptr);
  EXPECT_EQ(errno, kNotRegularFile);
  char byte;
  // A read of 0 means no writer and -1 means an error such as no data yet; either way no byte
  // reached the pipe.
  EXPECT_LE(::read(reader, &byte, 1), 0);
  ::close(reader);
}

TEST(InPlaceDoor, ALinkIsNotFollowedWhereNoneIsToBe) {
  TempDir dir;
  dir.write("target", "kept");
  fs::create_symlink(dir.file("target"), dir.file("to-target"));
  // The target of this link does not exist. An open that followed it with create on would make
  // "elsewhere", which is checked for at the end.
  fs::create_symlink(dir.file("elsewhere"), dir.file("dangling"));
  const InPlaceOpen no_follow{true, true, false};
  for (const char* name : {"to-target", "dangling"}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_EQ(open_in_place(dir.file(name), no_follow), nullptr);
    EXPECT_EQ(errno, kNotRegularFile);
  }
  // Neither refused open may have changed the target or created the missing one.
  EXPECT_EQ(dir.read("target"), "kept");
  EXPECT_FALSE(fs::exists(dir.file("elsewhere")));
  // Followed (a log named through a link), the file it names is written.
  std::FILE* f = open_in_place(dir.file("to-target"));
  ASSERT_NE(f, nullptr);
  std::fputs("+", f);
  std::fclose(f);
  EXPECT_EQ(dir.read("target"), "kept+");
}

}  // namespace
