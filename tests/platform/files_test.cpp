#include "platform/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "support/save_targets.h"
#include "support/temp_dir.h"

namespace {

std::vector<std::string> read_pieces(const std::string& path, int size) {
  std::vector<std::string> pieces;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  char buf[512];
  while (read_line_piece(buf, size, f)) pieces.push_back(buf);
  std::fclose(f);
  return pieces;
}

TEST(LineReader, PiecesAndLineEnds) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    int size;
    std::vector<std::string> pieces;
  } cases[] = {
      {"LF", "a\nbc\n", 256, {"a\n", "bc\n"}},
      {"CR LF drops the CR", "a\r\nbc\r\n", 256, {"a\n", "bc\n"}},
      {"lone CR kept", "a\rb\n", 256, {"a\rb\n"}},
      {"no final LF", "a\nlast", 256, {"a\n", "last"}},
      {"cut into pieces", "abcdefg\n", 4, {"abc", "def", "g\n"}},
      {"CR LF across a piece boundary", "abc\r\n", 4, {"abc", "\n"}},
      {"empty lines", "\n\r\n", 256, {"\n", "\n"}},
      {"empty file", "", 256, {}},
  };
  for (const Case& c : cases) {
    dir.write("f", c.bytes);
    EXPECT_EQ(read_pieces(dir.file("f"), c.size), c.pieces) << c.name;
  }
}

TEST(FileStamp, TimeAndSize) {
  TempDir dir;
  int64_t t = 0, size = 0;
  EXPECT_EQ(file_stamp(dir.file("none"), &t, &size), 0);
  EXPECT_EQ(file_write_time_ns(dir.file("none")), -1);
  dir.write("f", "12345");
  struct timespec times[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("f").c_str(), times, 0), 0);
  ASSERT_EQ(file_stamp(dir.file("f"), &t, &size), 1);
  EXPECT_EQ(t, 1700000000LL * 1000000000 + 123456789);
  EXPECT_EQ(size, 5);
}

TEST(FileOps, RemoveRenameMkdir) {
  TempDir dir;
  dir.write("a", "x");
  EXPECT_EQ(rename_file(dir.file("a"), dir.file("b")), 1);
  EXPECT_FALSE(file_exists(dir.file("a")));
  EXPECT_TRUE(file_exists(dir.file("b")));
  EXPECT_EQ(remove_file(dir.file("b")), 1);
  EXPECT_EQ(remove_file(dir.file("b")), 0);
  EXPECT_EQ(make_dir(dir.file("sub/")), 1);
  EXPECT_EQ(make_dir(dir.file("sub")), 1);  // exists
  EXPECT_TRUE(dir_exists(dir.file("sub")));
  EXPECT_EQ(make_dir(dir.file("x/y")), 0);  // one level only
}

TEST(TempOutput, CommitReplacesAndFailureKeepsTarget) {
  TempDir dir;
  dir.write("out.txt", "old");
  TempOutput t;
  ASSERT_EQ(temp_output_open(t, dir.file("out.txt")), 1);
  std::fputs("new", t.file);
  EXPECT_EQ(dir.read("out.txt"), "old");  // untouched until the commit
  ASSERT_EQ(temp_output_commit(t), 1);
  EXPECT_EQ(dir.read("out.txt"), "new");

  ASSERT_EQ(temp_output_open(t, dir.file("out.txt")), 1);
  std::string tmp = t.temp_path;
  std::fputs("broken", t.file);
  files_inject_commit_failures(1);
  EXPECT_EQ(temp_output_commit(t), 0);
  EXPECT_EQ(dir.read("out.txt"), "new");
  EXPECT_FALSE(file_exists(tmp));

  ASSERT_EQ(temp_output_open(t, dir.file("out.txt")), 1);
  tmp = t.temp_path;
  temp_output_abandon(t);
  EXPECT_FALSE(file_exists(tmp));
  EXPECT_EQ(dir.read("out.txt"), "new");
  EXPECT_EQ(temp_output_open(t, dir.file("missing/out.txt")), 0);
}

// Where a save onto a name writes: through a chain of links (relative or absolute, to a
// file that need not exist yet) to the file at its end, and never over a file the user may
// not write (no owner write bit counts, so the cases hold for root as well).
TEST(TempOutput, WritesThroughLinksAndKeepsFilesTheUserMayNotWrite) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it names
    const char* written;  // the file the save writes; null: refused
    unsigned mode;        // the old file's mode (0 none), kept by the save
  };
  TempDir other;  // another folder, for an absolute link
  const std::vector<Case> cases = {
      {"a plain file", {}, "out", 0640},
      {"a new file", {}, "out", 0},
      {"a read-only file", {}, nullptr, 0444},
      {"a file with only its group's write bit", {}, nullptr, 0060},
      {"a relative link", {{"out", "real"}}, "real", 0600},
      {"a chain of links", {{"out", "hop"}, {"hop", "real"}}, "real", 0644},
      {"a link to a file not made yet", {{"out", "real"}}, "real", 0},
      {"a link into another folder", {{"out", other.file("real")}}, "", 0640},
      {"a link to a read-only file", {{"out", "real"}}, nullptr, 0444},
      {"a loop of links", {{"out", "hop"}, {"hop", "out"}}, nullptr, 0},
  };
  const mode_t mask = ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::remove(other.file("real"));
    for (const auto& [name, to] : c.links)
      ASSERT_EQ(::symlink(to.c_str(), dir.file(name).c_str()), 0);
    // The file at the end of the chain (the target itself without links).
    const std::string end = c.links.empty() ? dir.file("out")
                            : path_is_absolute(c.links.back().second)
                                ? c.links.back().second
                                : dir.file(c.links.back().second);
    if (c.mode) {
      std::ofstream(end) << "old";
      ASSERT_EQ(::chmod(end.c_str(), c.mode), 0);
    }
    TempOutput t;
    const int opened = temp_output_open(t, dir.file("out"));
    EXPECT_EQ(opened, c.written ? 1 : 0);
    if (opened) {
      std::fputs("new", t.file);
      t.target = dir.file("out");  // as a caller that keeps the name it opened
      ASSERT_EQ(temp_output_commit(t), 1);
    } else if (c.mode) {
      EXPECT_EQ(errno, EACCES);
    }
    struct stat st {};
    if (c.written) {
      ASSERT_EQ(::stat(end.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.mode ? c.mode : 0644u);
      std::ifstream in(end);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    } else if (c.mode) {
      std::ifstream in(end);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    }
    for (const auto& [name, to] : c.links) {
      ASSERT_EQ(::lstat(dir.file(name).c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
    }
    for (const TempDir* d : {&dir, &other})
      for (const auto& e : std::filesystem::directory_iterator(d->path))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
  ::umask(mask);
  EXPECT_EQ(output_file_path(other.file("x")), other.file("x"));

  // The new file keeps the old one's owner and group where the user may give them (root
  // may give any; another user keeps its own, which are the old file's anyway).
  TempDir dir;
  dir.write("owned", "old");
  const uid_t uid = ::geteuid() == 0 ? 65534 : ::geteuid();
  const gid_t gid = ::geteuid() == 0 ? 65534 : ::getegid();
  ASSERT_EQ(::chown(dir.file("owned").c_str(), uid, gid), 0);
  TempOutput t;
  ASSERT_EQ(temp_output_open(t, dir.file("owned")), 1);
  ASSERT_EQ(temp_output_commit(t), 1);
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("owned").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, uid);
  EXPECT_EQ(st.st_gid, gid);
}

// The temporaries that a save removes before it writes: those of the same file whose
// process is gone and which no process holds. Everything that is not clearly such a file
// stays: another file's, a live process's, a locked one, another pattern, a link, a
// folder, a file with a second name or of another user.
TEST(TempOutput, RemovesOnlyStaleTemporariesOfTheSameFile) {
  TempDir dir;
  dir.write("out.dmf", "old");
  // A process that has ended, and one that lives until the test ends it.
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const pid_t living = ::fork();
  ASSERT_GE(living, 0);
  if (living == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string dead = std::to_string(ended), live = std::to_string(living);
  const std::string stale = "out.dmf.tmp-" + dead + "-";
  const std::vector<std::string> files = {
      stale + "abc123", stale + "ZZZZZZ", "out.dmf.tmp-" + live + "-abc123",
      "out.dmf.tmp-" + std::to_string(::getpid()) + "-abc123", stale + "locked",
      "out.dmf.tmpAbC123", stale + "abcde", stale + "abcdefg", stale + "abc_12",
      "out.dmf.tmp-0" + dead + "-abc123", "out.dmf.tmp-" + dead + "x-abc123",
      "out.dmf.tmp--abc123", "other.dmf.tmp-" + dead + "-abc123", stale + "hardln", "real",
      stale + "nobody"};
  for (const std::string& name : files) dir.write(name, "x");
  ASSERT_EQ(::link(dir.file(stale + "hardln").c_str(), dir.file("second-name").c_str()), 0);
  ASSERT_EQ(::symlink("real", dir.file(stale + "linkkk").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file(stale + "folder").c_str(), 0700), 0);
  std::set<std::string> all(files.begin(), files.end());
  all.insert({"out.dmf", "second-name", stale + "linkkk", stale + "folder"});
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(dir.file(stale + "nobody").c_str(), 65534, 65534), 0);
  }
  // A writer whose pid this process cannot see still holds its lock.
  const int held = ::open(dir.file(stale + "locked").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  EXPECT_EQ(remove_stale_temporaries(dir.file("out.dmf")), root ? 2 : 3);
  ::close(held);
  ::kill(living, SIGKILL);
  ::waitpid(living, nullptr, 0);
  // Only the stale files of the user's own have gone (as root "nobody" is another user's).
  std::set<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    left.insert(e.path().filename().string());
  std::set<std::string> expected = all;
  expected.erase(stale + "abc123");
  expected.erase(stale + "ZZZZZZ");
  if (!root) expected.erase(stale + "nobody");
  EXPECT_EQ(left, expected);

  // A save removes them before it writes; it leaves only its own file.
  std::filesystem::remove(dir.file(stale + "locked"));
  dir.write(stale + "locked", "x");
  TempOutput t;
  ASSERT_EQ(temp_output_open(t, dir.file("out.dmf")), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file(stale + "locked")));
  ASSERT_EQ(temp_output_commit(t), 1);
}

// The private folders of killed runs: removed with their files when the run is gone, no
// process holds them and they hold nothing but files and pipes of the user's own; anything
// else stays. The program's own folder carries its pid.
TEST(PrivateFolder, StaleFoldersOfKilledRunsAreRemoved) {
  TempDir dir;
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string stale = "quarve-" + std::to_string(ended) + "-";
  auto folder = [&](const std::string& name, mode_t mode) {
    EXPECT_EQ(::mkdir(dir.file(name).c_str(), 0700), 0);
    EXPECT_EQ(::chmod(dir.file(name).c_str(), mode), 0);
    return dir.file(name) + "/";
  };
  const std::string gone = folder(stale + "abc123", 0700);
  dir.write(stale + "abc123/tmp.dmf", "119 MB");
  ASSERT_EQ(::mkfifo((gone + "editor-link-1").c_str(), 0600), 0);
  folder(stale + "ZZZZZZ", 0700);  // empty
  folder(stale + "nested", 0700);
  folder(stale + "nested/fuzz-run", 0700);
  folder(stale + "linked", 0700);
  ASSERT_EQ(::symlink("/etc/passwd", dir.file(stale + "linked/l").c_str()), 0);
  folder(stale + "opened", 0755);
  folder(stale + "locked", 0700);
  folder("quarve-" + std::to_string(::getpid()) + "-abc123", 0700);
  folder("quarve-abc123", 0700);
  folder("quarve-test-abc123", 0700);
  ASSERT_EQ(::symlink(gone.c_str(), dir.file(stale + "symlnk").c_str()), 0);
  const int held = ::open(dir.file(stale + "locked").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  EXPECT_EQ(remove_stale_private_folders(dir.path), 2);
  ::close(held);
  std::set<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{stale + "nested", stale + "linked", stale + "opened",
                                         stale + "locked", stale + "symlnk",
                                         "quarve-" + std::to_string(::getpid()) + "-abc123",
                                         "quarve-abc123", "quarve-test-abc123"}));
  EXPECT_TRUE(std::filesystem::exists("/etc/passwd"));

  const std::string own = file_name_of_path(private_temp_folder().substr(
      0, private_temp_folder().size() - 1));
  EXPECT_EQ(own.substr(0, own.size() - 6), "quarve-" + std::to_string(::getpid()) + "-");
}

// The unnamed and the named temporary file alike: synced before the rename, the folder
// after it, nothing left beside the target; the named one in the folder until the commit.
TEST(TempOutput, BothKindsOfTemporaryFileAreSyncedAndRenamed) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    TempDir dir;
    files_reset_write_seam();
    files_force_named_temporaries(named);
    TempOutput t;
    ASSERT_EQ(temp_output_open(t, dir.file("out")), 1);
    EXPECT_EQ(t.temp_path.empty(), !named);
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
      EXPECT_EQ(e.path().string(), t.temp_path);
      ++entries;
    }
    EXPECT_EQ(entries, named ? 1u : 0u);
    std::fputs("new", t.file);
    ASSERT_EQ(temp_output_commit(t), 1);
    EXPECT_EQ(dir.read("out"), "new");
    EXPECT_EQ(FileWriteSeam.file_syncs, 1);
    EXPECT_EQ(FileWriteSeam.folder_syncs, 1);
    entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
      (void)e;
      ++entries;
    }
    EXPECT_EQ(entries, 1u);
  }
  // The other writers' own steps: a rename syncs its folder, a stream written in place is
  // synced on its close.
  TempDir dir;
  files_reset_write_seam();
  dir.write("a", "x");
  ASSERT_EQ(rename_file(dir.file("a"), dir.file("b")), 1);
  EXPECT_EQ(FileWriteSeam.folder_syncs, 1);
  std::FILE* f = std::fopen(dir.file("log").c_str(), "a");
  ASSERT_NE(f, nullptr);
  std::fputs("line\n", f);
  EXPECT_EQ(close_synced(f), 1);
  EXPECT_EQ(FileWriteSeam.file_syncs, 1);
  EXPECT_EQ(dir.read("log"), "line\n");
  files_reset_write_seam();
}

// A device or a pipe is never replaced, neither at the name nor behind a link of it: the
// open, the named open, a whole-file write and a rename are refused with the cause "not a
// regular file", and a commit refuses a target that became one after its open. A folder
// is refused as before, as a folder.
TEST(TempOutput, NeverReplacesADeviceOrAPipe) {
  for (NodeTarget t : node_targets()) {
    SCOPED_TRACE(node_target_name(t));
    for (bool named : {false, true}) {
      TempDir dir;
      prepare_node_target(dir, "out", t);
      files_force_named_temporaries(named);
      TempOutput o;
      EXPECT_EQ(temp_output_open(o, dir.file("out")), 0);
      EXPECT_EQ(errno, kNotRegularFile);
      EXPECT_EQ(last_file_error(), kNotRegularFile);
      EXPECT_EQ(file_error_text(last_file_error()), "not a regular file");
      EXPECT_EQ(temp_output_open_named(o, dir.file("out")), 0);
      EXPECT_EQ(write_file_replacing(dir.file("out"), "abc", 3), 0);
      EXPECT_EQ(last_file_error(), kNotRegularFile);
      EXPECT_EQ(may_replace_file(dir.file("out")), 0);
      dir.write("new", "abc");
      EXPECT_EQ(rename_file(dir.file("new"), dir.file("out")), 0);
      EXPECT_EQ(last_file_error(), kNotRegularFile);
      std::filesystem::remove(dir.file("new"));
      EXPECT_TRUE(check_node_target(dir, "out", t));
      files_reset_write_seam();
    }
    // Opened while nothing was there; the node made before the commit.
    for (bool named : {false, true}) {
      TempDir dir;
      files_force_named_temporaries(named);
      TempOutput o;
      ASSERT_EQ(temp_output_open(o, dir.file("out")), 1);
      std::fputs("new", o.file);
      prepare_node_target(dir, "out", t);
      EXPECT_EQ(temp_output_commit(o), 0);
      EXPECT_EQ(last_file_error(), kNotRegularFile);
      EXPECT_TRUE(check_node_target(dir, "out", t));
      files_reset_write_seam();
    }
  }
  TempDir dir;
  ASSERT_EQ(make_dir(dir.file("out")), 1);
  TempOutput o;
  EXPECT_EQ(temp_output_open(o, dir.file("out")), 0);
  EXPECT_EQ(last_file_error(), EISDIR);
  EXPECT_TRUE(dir_exists(dir.file("out")));
  // A regular file, or none, stays replaceable.
  dir.write("plain", "x");
  EXPECT_EQ(replaceable_file_kind(dir.file("plain")), 1);
  EXPECT_EQ(replaceable_file_kind(dir.file("none")), 1);
}

// Why an output failed, for the writers' messages: the errno of the failed step, in
// English, and 0 again once an output opens.
TEST(TempOutput, TheLastFailureKeepsItsCause) {
  TempDir dir;
  TempOutput t;
  EXPECT_EQ(temp_output_open(t, dir.file("none/out")), 0);
  EXPECT_EQ(last_file_error(), ENOENT);
  ASSERT_EQ(::symlink("b", dir.file("a").c_str()), 0);
  ASSERT_EQ(::symlink("a", dir.file("b").c_str()), 0);
  EXPECT_EQ(temp_output_open(t, dir.file("a")), 0);
  EXPECT_EQ(last_file_error(), ELOOP);
  ASSERT_EQ(temp_output_open(t, dir.file("out")), 1);
  EXPECT_EQ(last_file_error(), 0);
  files_inject_commit_failures(1, ENOSPC);
  EXPECT_EQ(temp_output_commit(t), 0);
  EXPECT_EQ(last_file_error(), ENOSPC);
  files_reset_write_seam();
  FileWriteSeam.fail_errno = EDQUOT;
  EXPECT_EQ(write_file_replacing(dir.file("out"), "abc", 3), 0);
  EXPECT_EQ(last_file_error(), EDQUOT);
  files_reset_write_seam();
  EXPECT_EQ(file_error_text(ENOSPC), "No space left on device");
  EXPECT_EQ(file_error_text(EACCES), "Permission denied");
  EXPECT_EQ(file_error_text(0), "");
  EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
}

TEST(NoCaseLookup, ExactThenAnyCase) {
  TempDir dir;
  dir.write("O0012", "");
  dir.write("Quarve.INI", "");
  EXPECT_EQ(find_file_nocase(dir.path, "O0012"), dir.file("O0012"));
  EXPECT_EQ(find_file_nocase(dir.path, "o0012"), dir.file("O0012"));
  EXPECT_EQ(find_file_nocase(dir.path, "quarve.ini"), dir.file("Quarve.INI"));
  EXPECT_EQ(find_file_nocase(dir.path, "O12"), "");
  EXPECT_EQ(find_path_nocase(dir.file("QUARVE.ini")), dir.file("Quarve.INI"));
  EXPECT_EQ(find_file_nocase(dir.file("nofolder/"), "x"), "");
}

TEST(Paths, LexicalForms) {
  EXPECT_EQ(join_path("/a/", "b"), "/a/b");
  EXPECT_EQ(join_path("/a", "b"), "/a/b");
  EXPECT_EQ(join_path("/a/", "/abs"), "/abs");
  EXPECT_EQ(join_path("", "b"), "b");
  EXPECT_EQ(folder_of_path("/a/b.nc"), "/a/");
  EXPECT_EQ(folder_of_path("b.nc"), "");
  EXPECT_EQ(file_name_of_path("/a/b.nc"), "b.nc");
  EXPECT_EQ(path_extension("/a.d/part"), "");
  EXPECT_EQ(path_extension("/a/part.nc"), "nc");
  EXPECT_EQ(absolute_path("/a/./b/../c"), "/a/c");
  EXPECT_EQ(absolute_path("/a/b/"), "/a/b/");
  EXPECT_EQ(absolute_path("/.."), "/");
  EXPECT_EQ(absolute_path("/a\\b"), "/a\\b");  // a backslash is a name byte
  TempDir dir;
  ScopedCwd cwd(dir.path);
  EXPECT_EQ(current_folder().back(), '/');
  EXPECT_EQ(absolute_path("x/../y"), current_folder() + "y");
  EXPECT_FALSE(program_path().empty());
  EXPECT_EQ(program_folder().back(), '/');
}

TEST(BinaryFiles, CheckedReadsAndSafeOutputs) {
  TempDir dir;
  dir.write("data", "0123456789");
  BinaryInput in;
  ASSERT_EQ(binary_input_open(in, dir.file("data")), 1);
  EXPECT_EQ(in.size, 10);
  char buf[8] = {};
  EXPECT_EQ(binary_seek(in, 6), 1);
  EXPECT_EQ(binary_read(in, buf, 4), 1);
  EXPECT_EQ(std::string(buf, 4), "6789");
  EXPECT_EQ(binary_read(in, buf, 1), 0);  // at the end: a short read fails
  EXPECT_EQ(binary_seek(in, 11), 0);
  EXPECT_EQ(binary_seek(in, -1), 0);
  binary_input_close(in);
  EXPECT_EQ(binary_input_open(in, dir.path), 0);  // a folder is no file
  std::string whole;
  EXPECT_EQ(read_whole_file(dir.file("data"), 9, whole), 0);
  EXPECT_EQ(read_whole_file(dir.file("data"), 10, whole), 1);

  // A new file never opens one that exists, nor follows a link.
  EXPECT_EQ(write_file_exclusive(dir.file("data"), "x", 1), 0);
  ASSERT_EQ(::symlink(dir.file("data").c_str(), dir.file("link").c_str()), 0);
  EXPECT_EQ(write_file_exclusive(dir.file("link"), "x", 1), 0);
  EXPECT_EQ(dir.read("data"), "0123456789");
  ASSERT_EQ(write_file_exclusive(dir.file("new"), "abc", 3), 1);
  struct stat st;
  ASSERT_EQ(::stat(dir.file("new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A replacing write that fails leaves the old file; errno tells why.
  files_reset_write_seam();
  FileWriteSeam.fail_errno = ENOSPC;
  FileWriteSeam.fail_after_bytes = 2;
  errno = 0;
  EXPECT_EQ(write_file_replacing(dir.file("data"), "abcdef", 6), 0);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(dir.read("data"), "0123456789");
  files_reset_write_seam();
  EXPECT_EQ(write_file_replacing(dir.file("data"), "abcdef", 6), 1);
  EXPECT_EQ(dir.read("data"), "abcdef");
  EXPECT_EQ(FileWriteSeam.written_bytes, 6);

  // The private folder: one per run, mode 0700.
  const std::string folder = private_temp_folder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder, private_temp_folder());
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
