// Program starts: recorded until starting for real is on; then the child keeps only
// descriptors 0 to 2, reads /dev/null, gets the extra environment and the defaults of
// SIGPIPE and SIGXFSZ, which the program ignores;
// the desktop's opener is watched until it ends, and a failure it ends with is said.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/side_effects.h"
#include "platform/spawn.h"
#include "platform/window.h"
#include "support/stand_in_opener.h"
#include "support/temp_dir.h"

namespace {

TEST(Spawn, RecordedUntilForRealThenACleanChild) {
  side_effects_reset();
  set_spawn_for_real(0);
  EXPECT_EQ(spawn_process("/bin/sh", {"-c", "x"}, {}), 1);
  ASSERT_EQ(SideEffects.spawns.size(), 1u);
  EXPECT_EQ(SideEffects.spawns[0].args, (std::vector<std::string>{"-c", "x"}));
  side_effects_reset();

  TempDir dir;
  ignore_broken_pipes();
  ignore_file_size_limit();
  int leak[2];
  ASSERT_EQ(::pipe(leak), 0);  // inheritable descriptors the child must not keep
  set_spawn_for_real(1);
  const std::string out = dir.file("out");
  const int pid = spawn_process(
      "sh",
      {"-c",
       "exec >\"$1\"; ls /proc/$$/fd; readlink /proc/$$/fd/0; echo \"$QX\"; "
       "grep SigIgn /proc/$$/status",
       "sh", out},
      {"QX=given"});
  ASSERT_GT(pid, 1);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string text = dir.read("out");
  EXPECT_EQ(text.substr(0, text.find("/dev/null")), "0\n1\n2\n") << text;
  EXPECT_NE(text.find("/dev/null\ngiven\n"), std::string::npos) << text;
  // SIGPIPE (13) is not ignored in the child.
  const size_t at = text.find("SigIgn:");
  ASSERT_NE(at, std::string::npos);
  const unsigned long long ignored = std::stoull(text.substr(at + 7), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << 12), 0u) << text;
  // Nor SIGXFSZ (25): a child under a file-size limit ends as it would anywhere else.
  EXPECT_EQ(ignored & (1ull << 24), 0u) << text;
  ::signal(SIGXFSZ, SIG_DFL);
  // A program that does not exist: 0.
  EXPECT_EQ(spawn_process("/nowhere/program", {}, {}), 0);
  EXPECT_EQ(resolve_program("sh").empty(), false);
  EXPECT_EQ(resolve_program("no-such-program-here"), "");
  set_spawn_for_real(0);
  ::close(leak[0]);
  ::close(leak[1]);
}

// An opener started with a failure to report: nothing is said while it runs; an exit status
// other than 0 is said once, from the window layer's dispatch after its end, as a start that
// failed is said at once. Without a report to make the opener is only started.
TEST(Spawn, TheOpenersEndIsWatched) {
  side_effects_reset();
  set_spawn_for_real(1);
  const struct {
    int status;
    int said;
  } cases[] = {{0, 0}, {4, 1}, {3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    StandInOpener opener(c.status);
    int said = 0;
    EXPECT_EQ(open_document("/a b/c;d.txt", [&said] { ++said; }), 1);
    EXPECT_EQ(said, 0);
    EXPECT_EQ(watched_openers(), 1);
    ASSERT_TRUE(settle_openers());
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(opener.opened(), "/a b/c;d.txt\n");
    // No report asked for: started, not watched.
    EXPECT_EQ(open_document("/e.txt"), 1);
    EXPECT_EQ(watched_openers(), 0);
  }
  {
    TempDir empty;
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", empty.path.c_str(), 1);
    int said = 0;
    EXPECT_EQ(open_document("/e.txt", [&said] { ++said; }), 0);
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(said, 1);
    EXPECT_EQ(watched_openers(), 0);
  }
  // A reset between tests forgets an opener still watched.
  {
    StandInOpener opener(4);
    int said = 0;
    EXPECT_EQ(open_document("/f.txt", [&said] { ++said; }), 1);
    side_effects_reset();
    EXPECT_EQ(watched_openers(), 0);
    EXPECT_TRUE(settle_openers());
    EXPECT_EQ(said, 0);
    // The stand-in stays until it has run.
    for (int i = 0; i < 1000 && opener.opened().empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  set_spawn_for_real(0);
  side_effects_reset();
}

}  // namespace
