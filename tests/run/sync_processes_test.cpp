// The synchronisation modes between processes: two `quarve-dump cut` runs in step over the
// "SYNC" block, this test as the "MAPFILE" peer of one run, and batch runs of the program
// whose peer never comes. Every wait has a deadline
// that kills the programs, so a run that hangs fails the test instead of blocking it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/shared_memory.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDeadlineSeconds = 60;

std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A run folder: the fixtures' definition files and an INI with the [Sync] lines given.
void make_job(const TempDir& dir, const std::string& sync_lines, const std::string& nc) {
  const std::string fixtures = std::string(QUARVE_FIXTURES) + "/run/cut/";
  for (const char* name : {"atc.ttl", "run.ctl", "run.mtl"})
    dir.write(name, read_text(fixtures + name));
  std::string ini = read_text(fixtures + "base.ini");
  ini = ini.substr(0, ini.find("[Sync]"));
  dir.write("job.ini", ini + "[Optimize]\nOPT-NC=YES\nCUT-DATA=NO\n[Sync]\n" + sync_lines);
  dir.write("job.nc", nc);
}

std::vector<std::string> cut_args(const std::vector<std::string>& extra) {
  std::vector<std::string> a = {"cut", "job.ini", "job.nc", "0", "0", "-10", "30", "20", "0",
                                "0.5", "grid.out"};
  a.insert(a.end(), extra.begin(), extra.end());
  return a;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Air moves above the work, one per line.
std::string air_program(int moves) {
  std::string nc = "%\nG90 G00 X1 Y1 Z10\n";
  for (int i = 0; i < moves; ++i) nc += i % 2 ? "X1\n" : "X2\n";
  return nc + "%\n";
}

std::string unique_share_name(const char* tag) {
  static int counter = 0;
  return std::string("qvt") + tag + std::to_string(::getpid()) + "n" + std::to_string(++counter);
}

size_t count_of(const std::vector<std::string>& lines, const std::string& text, size_t end) {
  size_t n = 0;
  for (size_t i = 0; i < end && i < lines.size(); ++i) n += lines[i] == text;
  return n;
}

size_t index_of(const std::vector<std::string>& lines, const std::string& text) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == text) return i;
  return lines.size();
}

// Polls until the condition holds on both outputs or the deadline passes.
template <class Condition>
bool poll_until(StartedProgram& a, StartedProgram& b, Clock::time_point deadline,
                Condition holds) {
  while (Clock::now() < deadline) {
    if (holds(program_output(a)) && holds(program_output(b))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Classic runs, and fast runs (kCmdFastResultMachining) alike.
TEST(SyncProcesses, TwoRunsInStepPauseTogetherAndTheLongerStopsWhenTheShorterEnds) {
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "classic");
    const std::string share = unique_share_name("s");
    TempDir first, second;
    make_job(first, "SYNC MODE=SYNC\nSYNC TOTAL=2\nSYNC NO=1\nSHARE NAME=" + share + "\n",
             air_program(150000));
    make_job(second, "SYNC MODE=SYNC\nSYNC TOTAL=2\nSYNC NO=2\nSHARE NAME=" + share + "\n",
             air_program(150040));
    StartedProgram a, b;
    std::vector<std::string> args = cut_args({"--sync-trace"});
    if (fast) args.insert(args.begin() + 1, "--fast");
    ASSERT_TRUE(start_program(a, QUARVE_DUMP, args, first.path));
    ASSERT_TRUE(start_program(b, QUARVE_DUMP, args, second.path));
    const auto deadline = Clock::now() + std::chrono::seconds(kDeadlineSeconds);

    auto has = [](const char* text) {
      return [text](const std::string& out) { return out.find(text) != std::string::npos; };
    };
    ASSERT_TRUE(poll_until(a, b, deadline, has("sync=0\n")));
    SharedMemory block;
    ASSERT_EQ(shared_memory_open("/" + share, 9, block), 1);
    auto control = [&] { return std::atomic_ref<uint8_t>(static_cast<uint8_t*>(block.view)[2]); };
    control().store(1);
    const bool paused = poll_until(a, b, deadline, has("sync=3\nPAUSE"));
    control().store(0);
    const ProgramResult ra = wait_program(a, kDeadlineSeconds);
    const ProgramResult rb = wait_program(b, kDeadlineSeconds);
    shared_memory_unlink("/" + share);
    ASSERT_TRUE(paused) << program_output(a).substr(0, 200);
    ASSERT_FALSE(ra.timed_out);
    ASSERT_FALSE(rb.timed_out);
    EXPECT_EQ(ra.exit_code, 0) << ra.err;
    EXPECT_EQ(rb.exit_code, 0) << rb.err;

    std::vector<std::string> la = lines_of(ra.out), lb = lines_of(rb.out);
    if (fast) {  // the fast run's counts before its end reason: nothing cut
      for (std::vector<std::string>* l : {&la, &lb}) {
        ASSERT_GE(l->size(), 2u);
        EXPECT_EQ((*l)[l->size() - 2], "whole_moves=0 sub_steps=0");
        l->erase(l->end() - 2);
      }
    }
    const size_t pa = index_of(la, "sync=3"), pb = index_of(lb, "sync=3");
    ASSERT_LT(pa + 1, la.size());
    ASSERT_LT(pb + 1, lb.size());
    EXPECT_EQ(la[pa + 1].rfind("PAUSE", 0), 0u);
    EXPECT_EQ(lb[pb + 1].rfind("PAUSE", 0), 0u);
    EXPECT_EQ(count_of(la, "sync=0", pa), count_of(lb, "sync=0", pb));
    EXPECT_GT(count_of(la, "sync=0", pa), 0u);
    // The shorter ended; the longer made as many barriers and then stopped.
    EXPECT_EQ(count_of(la, "sync=4", la.size()), 0u);
    EXPECT_EQ(count_of(lb, "sync=4", lb.size()), 1u);
    EXPECT_EQ(count_of(la, "sync=0", la.size()), count_of(lb, "sync=0", lb.size()));
    ASSERT_GE(lb.size(), 2u);
    EXPECT_EQ(lb[lb.size() - 2], "sync=4");
    EXPECT_EQ(la.back(), "end_reason=0");
    EXPECT_EQ(lb.back(), "end_reason=0");
  }
}

struct Published {
  int32_t line;
  double x, y, z;
};

// The peer: takes every published position (acquire the state, read, write 0) until the
// run writes 2 or the deadline passes.
std::vector<Published> follow_run(void* view, Clock::time_point deadline, bool& ended) {
  char* base = static_cast<char*>(view);
  std::atomic_ref<int32_t> state(*reinterpret_cast<int32_t*>(base));
  std::vector<Published> seen;
  ended = false;
  while (Clock::now() < deadline) {
    const int32_t s = state.load(std::memory_order_acquire);
    if (s == 2) {
      ended = true;
      break;
    }
    if (s == 1) {
      Published p{};
      p.line = std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(base + 4)).load();
      p.x = std::atomic_ref<double>(*reinterpret_cast<double*>(base + 8)).load();
      p.y = std::atomic_ref<double>(*reinterpret_cast<double*>(base + 16)).load();
      p.z = std::atomic_ref<double>(*reinterpret_cast<double*>(base + 24)).load();
      seen.push_back(p);
      state.store(0, std::memory_order_release);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return seen;
}

TEST(SyncProcesses, MapfilePublishesEveryTurnAndWaitsForThePeer) {
  const std::string program = "%\nG90 G00 X0 Y0 Z10\nG01 Z-1 F300\nX20\n%\n";
  for (bool optimise : {false, true}) {
    SCOPED_TRACE(optimise);
    const std::string share = unique_share_name("m");
    SharedMemory block;
    ASSERT_EQ(shared_memory_open("/" + share, 120, block), 1);
    TempDir dir;
    make_job(dir, "SYNC MODE=MAPFILE\nSHARE NAME=" + share + "\n", program);
    StartedProgram run;
    std::vector<std::string> extra;
    if (optimise) extra.push_back("--optimise");
    ASSERT_TRUE(start_program(run, QUARVE_DUMP, cut_args(extra), dir.path));
    const auto deadline = Clock::now() + std::chrono::seconds(kDeadlineSeconds);
    bool ended = false;
    std::vector<Published> seen;
    if (!optimise) seen = follow_run(block.view, deadline, ended);
    const ProgramResult r = wait_program(run, kDeadlineSeconds);
    shared_memory_unlink("/" + share);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(lines_of(r.out).back(), "end_reason=0");
    if (optimise) {
      EXPECT_EQ(std::atomic_ref<int32_t>(*static_cast<int32_t*>(block.view)).load(), 0);
      EXPECT_EQ(r.out.find("PAUSE"), std::string::npos);
      continue;
    }
    EXPECT_TRUE(ended);
    const std::vector<Published> expected = {
        {0, 0, 0, 50}, {1, 0, 0, 50}, {2, 0, 0, 10}, {3, 0, 0, -1}, {4, 20, 0, -1}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(seen[i].line, expected[i].line);
      EXPECT_EQ(seen[i].x, expected[i].x);
      EXPECT_EQ(seen[i].y, expected[i].y);
      EXPECT_EQ(seen[i].z, expected[i].z);
    }
  }
}

// The program in batch mode without a peer: a barrier nobody else reaches, and a position
// nobody takes, end after "SYNC TIMEOUT" (here 1 s) with a line on stderr naming the wait,
// a line in the log and exit 1; a total above 8 is said on stderr and in the log.
TEST(SyncProcesses, ABatchRunWithoutItsPeerEndsAfterTheTimeOutWithExitOne) {
  struct Case {
    const char* mode;
    const char* sync_lines;
    const char* wait;   // the wait's name in the log's (Japanese) line
    const char* clamp;  // the clamp's word, "" none
  } cases[] = {
      {"SYNC", "SYNC MODE=SYNC\nSYNC TOTAL=2\nSYNC NO=1\n",
       "SYNC の同期待ち", ""},
      {"SYNC above 8", "SYNC MODE=SYNC\nSYNC TOTAL=12\nSYNC NO=1\n",
       "SYNC の同期待ち", "[Sync] SYNC TOTAL \"12\" is outside 0 to 8"},
      {"MAPFILE", "SYNC MODE=MAPFILE\n", "MAPFILE", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TempDir dir;
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
      fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
    const std::string share = unique_share_name("t");
    std::string ini = dir.read("quarve.ini");
    ini = ini.substr(0, ini.find("[Sync]"));
    dir.write("quarve.ini", ini + "[Sync]\n" + c.sync_lines + "SYNC TIMEOUT=1\nSHARE NAME=" +
                                share + "\n");
    const ProgramResult r =
        run_program(QUARVE_PROGRAM, {"-I", "quarve.ini", "example.nc", "-X6"}, dir.path,
                    kDeadlineSeconds);
    shared_memory_unlink("/" + share);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    // stderr says the log's line: the NC path and line, the wait, the share, the seconds.
    const size_t path_at = r.err.find("example.nc(");
    ASSERT_NE(path_at, std::string::npos) << r.err;
    size_t at = r.err.rfind('\n', path_at);
    at = at == std::string::npos ? 0 : at + 1;
    const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
    EXPECT_EQ(line.rfind("quarve: ", 0), 0u) << line;
    EXPECT_NE(line.find(c.wait), std::string::npos) << line;
    EXPECT_NE(line.find(share), std::string::npos) << line;
    EXPECT_NE(line.find("1 秒、[Sync] SYNC TIMEOUT"), std::string::npos) << line;
    // The logged run's line says it (in the language of the interface: no message file,
    // Japanese), after the NC path.
    const std::string log = dir.read("quarve.log");
    EXPECT_NE(log.find("example.nc("), std::string::npos) << log;
    EXPECT_NE(log.find("[Sync] SYNC TIMEOUT"), std::string::npos) << log;
    if (*c.clamp) {
      EXPECT_NE(r.err.find(c.clamp), std::string::npos) << r.err;
      EXPECT_NE(log.find(c.clamp), std::string::npos) << log;
    }
  }
}

}  // namespace
