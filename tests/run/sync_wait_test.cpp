// The "SYNC" barrier in one process: threads stand in for the instances on a plain 9-byte
// block. Every wait runs under a watchdog that writes "stop all" when it takes too long,
// so a barrier that hangs fails the test instead of blocking it. The time-out of the waits
// of unattended work runs on the virtual clock, which the test moves.
#include "run/run_fixture.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "app/log_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "records/app.h"
#include "records/command_ids.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_sync.h"
#include "run/run_interfaces.h"
#include "run/run_machining.h"
#include "run/sync_wait.h"
#include "support/temp_dir.h"

namespace {

struct SyncWaitTest : testing::Test {
  alignas(8) SyncBlock block{};

  void SetUp() override {
    block = SyncBlock{};
    SyncMapping = {};
    SyncMapping.sync_block = &block;
    SyncSettings = {};
    SyncSettings.sync_mode = 1;
    SyncSettings.sync_total = 2;
    AppState = {};
    AppState.batch_mode = 1;
    side_effects_reset();
  }
  void TearDown() override {
    SyncMapping = {};
    SyncSettings = {};
    AppState = {};
    side_effects_reset();
  }
  uint8_t byte(size_t i) { return std::atomic_ref<uint8_t>(block.bytes[i]).load(); }
  void set_byte(size_t i, uint8_t v) { std::atomic_ref<uint8_t>(block.bytes[i]).store(v); }
};

// Writes "stop all" into the block unless released within the time.
struct Watchdog {
  Watchdog(SyncBlock& b, size_t control, std::chrono::seconds limit)
      : thread([this, &b, control, limit] {
          std::unique_lock<std::mutex> lock(m);
          if (!cv.wait_for(lock, limit, [this] { return done; })) {
            fired = true;
            std::atomic_ref<uint8_t>(b.bytes[control]).store(2);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m);
      done = true;
    }
    cv.notify_all();
    thread.join();
  }
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::atomic<bool> fired{false};
  std::thread thread;
};

TEST_F(SyncWaitTest, ThreadsStayInStepOverAThousandBarriers) {
  for (int total : {2, 3}) {
    SCOPED_TRACE(total);
    block = SyncBlock{};
    SyncSettings.sync_total = uint8_t(total);
    constexpr int kBarriers = 1000;
    std::array<std::atomic<int>, 3> passed{};
    std::atomic<int> apart{0}, failures{0};
    Watchdog dog(block, size_t(total), std::chrono::seconds(60));
    std::vector<std::thread> threads;
    for (int slot = 0; slot < total; ++slot) {
      threads.emplace_back([&, slot] {
        for (int k = 1; k <= kBarriers; ++k) {
          if (sync_wait_slot(slot) != 0) {
            failures.fetch_add(1);
            return;
          }
          passed[size_t(slot)].store(k);
          for (int other = 0; other < total; ++other) {
            const int n = passed[size_t(other)].load();
            if (n < k - 1 || n > k + 1) apart.fetch_add(1);
          }
        }
      });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(dog.fired);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(apart.load(), 0);
    for (int slot = 0; slot < total; ++slot) EXPECT_EQ(passed[size_t(slot)].load(), kBarriers);
  }
}

TEST_F(SyncWaitTest, SingleStatesOfTheBlock) {
  // An inactive peer: slot 0 goes on alone, as the leader.
  set_byte(1, 9);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sync_wait_slot(0), 0);
  EXPECT_EQ(byte(0), 0);
  EXPECT_EQ(sync_leader_slot(), 0);
  set_byte(0, 9);
  EXPECT_EQ(sync_leader_slot(), 0);  // every slot inactive
  set_byte(0, 0);

  // A total of 1: always released at once.
  SyncSettings.sync_total = 1;
  block = SyncBlock{};
  EXPECT_EQ(sync_wait(), 0);
  EXPECT_EQ(byte(0), 0);

  // A total of 0 (the default): nothing to wait for and nothing written at the end.
  SyncSettings.sync_total = 0;
  block = SyncBlock{};
  EXPECT_EQ(sync_wait(), 0);
  signal_sync_run_end();
  for (uint8_t b : block.bytes) EXPECT_EQ(b, 0);

  // No view: nothing at all.
  SyncSettings.sync_total = 2;
  SyncMapping.sync_block = nullptr;
  EXPECT_EQ(sync_wait(), 0);
  signal_sync_run_end();
  clear_sync_block();
}

TEST_F(SyncWaitTest, ArrivalTestsReadTheOtherSlots) {
  SyncSettings.sync_total = 3;
  block.bytes[1] = 2;
  block.bytes[2] = 9;
  EXPECT_EQ(sync_all_arrived(0), 1);
  EXPECT_EQ(sync_all_paused(0), 0);
  block.bytes[1] = 3;
  EXPECT_EQ(sync_all_paused(0), 1);
  block.bytes[1] = 1;
  EXPECT_EQ(sync_all_arrived(0), 0);
  block.bytes[0] = 9;
  EXPECT_EQ(sync_leader_slot(), 1);
}

TEST_F(SyncWaitTest, PauseAllPausesEveryoneAndTheNextBarrierReleases) {
  set_byte(2, 1);  // pause all
  std::array<int, 2> first{}, second{};
  Watchdog dog(block, 2, std::chrono::seconds(30));
  std::thread peer([&] { first[1] = sync_wait_slot(1); });
  first[0] = sync_wait_slot(0);
  peer.join();
  EXPECT_EQ(first[0], 3);
  EXPECT_EQ(first[1], 3);
  EXPECT_EQ(byte(0), 3);
  EXPECT_EQ(byte(1), 3);
  // Still paused: the barrier answers 3 again.
  EXPECT_EQ(sync_wait_slot(0), 3);

  set_byte(2, 0);
  std::thread peer2([&] { second[1] = sync_wait_slot(1); });
  second[0] = sync_wait_slot(0);
  peer2.join();
  EXPECT_FALSE(dog.fired);
  EXPECT_EQ(second[0], 0);
  EXPECT_EQ(second[1], 0);
  EXPECT_EQ(byte(0), 0);
  EXPECT_EQ(byte(1), 0);
}

TEST_F(SyncWaitTest, APeerThatEndsStopsTheOtherAtItsNextBarrier) {
  // The peer (this instance's "SYNC NO" 2) makes k barriers and ends its run; the other
  // gets 0 k times, then 4. Either of them may be the leader.
  SyncSettings.sync_no = 1;
  Watchdog dog(block, 2, std::chrono::seconds(120));
  int wrong = 0;
  for (int round = 0; round < 10000 && !dog.fired; ++round) {
    block = SyncBlock{};
    const int k = round % 4;
    std::thread peer([k] {
      for (int i = 0; i < k; ++i) sync_wait();
      signal_sync_run_end();
    });
    int zeros = 0, result = 0;
    while ((result = sync_wait_slot(0)) == 0) ++zeros;
    peer.join();
    if (zeros != k || result != 4) ++wrong;
  }
  EXPECT_FALSE(dog.fired);
  EXPECT_EQ(wrong, 0);
}

TEST_F(SyncWaitTest, StopAllWhilePausedAndAPauseClearedEarly) {
  // A pair paused, the pause cleared, the peer ends in its resume turn (no barrier there):
  // the other, still at 3, stops.
  set_byte(0, 3);
  set_byte(1, 3);
  set_byte(2, 0);
  SyncSettings.sync_no = 1;
  signal_sync_run_end();
  EXPECT_EQ(byte(2), 2);
  EXPECT_EQ(byte(1), 2);
  EXPECT_EQ(sync_wait_slot(0), 4);

  // GO and abandon of the main window write the control byte, 0 or 2 only.
  SyncSettings.sync_no = 0;
  EXPECT_EQ(sync_own_slot_state(), 3);
  set_sync_control(0);
  EXPECT_EQ(byte(2), 0);
  set_sync_control(1);
  EXPECT_EQ(byte(2), 0);
  set_sync_control(2);
  EXPECT_EQ(byte(2), 2);

  // The pause cleared before the peer got to 3: the leader releases it as an arrival.
  block = SyncBlock{};
  set_byte(0, 3);
  set_byte(1, 2);
  EXPECT_EQ(sync_wait_slot(0), 0);
  EXPECT_EQ(byte(0), 0);
  EXPECT_EQ(byte(1), 1);
  EXPECT_EQ(sync_wait_slot(1), 0);
  EXPECT_EQ(byte(1), 0);
}

TEST_F(SyncWaitTest, TheEscapeKeyLeavesABarrierAPeerNeverReaches) {
  AppState.batch_mode = 0;
  AppWindows.main_window = reinterpret_cast<void*>(uintptr_t(1));
  SideEffects.foreground = true;
  DefineSettings.escape_key = 0x1B;
  SideEffects.key_tap_at_read[0x1B] = 50;
  SideEffects.keys_down[0x1B] = 0;
  EXPECT_EQ(sync_wait_slot(0), 4);
  EXPECT_EQ(SideEffects.key_reads[0x1B], 50);
  AppWindows = {};
  DefineSettings = {};
}

TEST_F(SyncWaitTest, Timer5ReleasesByModeAndThePublishOrdersItsFields) {
  RunState = {};
  RunState.resumable = 1;
  RunState.run_mode = kRunResult;
  // "SYNC", a plain pause: released once the control byte leaves 1.
  set_byte(2, 1);
  EXPECT_EQ(timer5_release_test(), 0);
  set_byte(2, 0);
  EXPECT_EQ(timer5_release_test(), 1);
  EXPECT_EQ(timer5_resume_command(), kCmdResultMachining);
  RunState.fast_run = 1;
  EXPECT_EQ(timer5_resume_command(), kCmdFastResultMachining);
  RunState.fast_run = 0;

  // "MAPFILE": each turn publishes and parks until the peer writes state 0.
  alignas(8) PositionExchangeBlock exchange{};
  SyncMapping = {};
  SyncMapping.exchange_block = &exchange;
  SyncSettings.sync_mode = 2;
  NcSourceState.file_line = 7;
  ToolPosition = {1.5, -2.0, 10.0};
  EXPECT_EQ(synchronise_turn(), 0);
  EXPECT_EQ(RunState.external_wait, 1);
  EXPECT_EQ(RunState.pause_request, 1);
  EXPECT_EQ(exchange.state, 1);
  EXPECT_EQ(exchange.line, 7);
  EXPECT_EQ(exchange.x, 1.5);
  EXPECT_EQ(exchange.y, -2.0);
  EXPECT_EQ(exchange.z, 10.0);
  EXPECT_EQ(timer5_release_test(), 0);
  exchange.state = 0;
  EXPECT_EQ(timer5_release_test(), 1);
  EXPECT_EQ(RunState.external_wait, 0);
  signal_exchange_run_end();
  EXPECT_EQ(exchange.state, 2);
  // The optimised-output run publishes nothing.
  exchange.state = 0;
  RunState.optimise_output = 1;
  RunState.pause_request = 0;
  EXPECT_EQ(synchronise_turn(), 0);
  EXPECT_EQ(exchange.state, 0);
  EXPECT_EQ(RunState.pause_request, 0);

  // A wait M code: the wait file is polled without a synchronisation mode and in "SYNC".
  const std::string wait_file =
      std::filesystem::temp_directory_path().string() + "/qv_wait_" + std::to_string(::getpid());
  WaitMCodeList.count = 1;
  WaitMCodeList.entries[0].file_name = wait_file;
  for (int mode : {0, 1}) {
    SyncSettings.sync_mode = uint8_t(mode);
    RunState.external_wait = 1;
    RunState.wait_index = 0;
    std::FILE* f = std::fopen(wait_file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(timer5_release_test(), 0) << mode;
    std::remove(wait_file.c_str());
    EXPECT_EQ(timer5_release_test(), 1) << mode;
    EXPECT_EQ(RunState.external_wait, 0);
  }
  WaitMCodeList = {};
  RunState = {};
  ToolPosition = {};
  NcSourceState = {};
}

// This instance's barrier (slot 0 of 2) on a thread of its own; the test is the clock and
// the peer.
struct BarrierThread {
  std::atomic<bool> returned{false};
  int result = -1;
  std::thread thread{[this] {
    result = sync_wait();
    returned = true;
  }};
  ~BarrierThread() {
    if (thread.joinable()) thread.join();
  }
};

struct SyncTimeOutTest : SyncWaitTest {
  TempDir dir;
  void SetUp() override {
    SyncWaitTest::SetUp();
    SyncWait = {};
    SyncSettings.share_name = "ZEVAVIRURE";
    AppState.english_ui = 1;
    RunState = {};
    RunState.command_line_run = 1;
    NcSelection.path = "/nc/job.nc";
    OutputDataSettings.log_folder = dir.path;
    clock_use_virtual(true, 1000);
  }
  void TearDown() override {
    clock_use_virtual(false);
    SyncWait = {};
    RunState = {};
    NcSelection = {};
    OutputDataSettings = {};
    SyncWaitTest::TearDown();
  }
  // Until the barrier has arrived (it takes its start time before that) or returned.
  void until_arrived(BarrierThread& b) {
    while (byte(0) != 2 && !b.returned) std::this_thread::yield();
  }
  // True when the barrier makes a whole pass from here on without returning: its own slot,
  // set back to 0, is arrived at again twice, so one pass read the clock after this point.
  bool still_waiting(BarrierThread& b) {
    for (int k = 0; k < 2; ++k) {
      set_byte(0, 0);
      until_arrived(b);
    }
    return !b.returned;
  }
};

TEST_F(SyncTimeOutTest, AnUnattendedBarrierEndsAfterItsSecondsAndZeroWaitsOn) {
  struct Case {
    int timeout;
    int64_t waited_ms;  // the clock moved this far with the barrier still waiting
    bool times_out;     // one millisecond more ends it; else the peer arrives
  } cases[] = {{60, 59999, true}, {5, 4999, true}, {0, 3600000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeout);
    block = SyncBlock{};
    SyncWait = {};
    std::remove(dir.file("quarve.log").c_str());
    SyncSettings.sync_timeout = c.timeout;
    Watchdog dog(block, 2, std::chrono::seconds(60));  // only so that a fault cannot hang
    testing::internal::CaptureStderr();
    {
      BarrierThread barrier;
      until_arrived(barrier);
      clock_advance_virtual(c.waited_ms);
      EXPECT_TRUE(still_waiting(barrier));
      if (c.times_out) clock_advance_virtual(1);
      else set_byte(1, 2);  // the peer arrives: slot 0 leads and releases both
      barrier.thread.join();
      EXPECT_EQ(barrier.result, c.times_out ? 4 : 0);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(dog.fired);
    EXPECT_EQ(SyncWait.timed_out, c.times_out ? 1 : 0);
    if (!c.times_out) {
      EXPECT_EQ(err, "");
      EXPECT_FALSE(file_exists(dir.file("quarve.log")));
      continue;
    }
    const std::string text = "the SYNC barrier of \"ZEVAVIRURE\" (instance 1/2) was not "
                             "released within " + std::to_string(c.timeout) +
                             " s ([Sync] SYNC TIMEOUT); the run is stopped.";
    EXPECT_EQ(err, "quarve: /nc/job.nc - " + text + "\n");  // the log's line
    const std::string log = dir.read("quarve.log");
    const std::string tail = "\xEF\xBC\x9A/nc/job.nc - " + text + "\n";
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
  }
}

// Whole runs that wait for a peer that never comes, logged as a batch run logs them.
struct SyncTimeOutRunTest : RunTest {
  alignas(8) SyncBlock block{};
  alignas(8) PositionExchangeBlock exchange{};
  void SetUp() override {
    RunTest::SetUp();
    make_work();
    ControllerDef.eor_char = '%';
    AppState.english_ui = 1;
    AppState.batch_mode = 1;
    SyncSettings.share_name = "ZEVAVIRURE";
    SyncMapping.sync_block = &block;
    SyncMapping.exchange_block = &exchange;
    select_nc("job.nc", "%\nG90 G00 X1. Y1. Z20.\nG01 Z15. F100\n%\n");
    request_logging_run();
    clock_use_virtual(true, 1000);
  }
  void TearDown() override {
    clock_use_virtual(false);
    SyncMapping = {};
    RunTest::TearDown();
  }
  uint8_t byte(size_t i) { return std::atomic_ref<uint8_t>(block.bytes[i]).load(); }
  std::string logged_tail(const std::string& text) const {
    return "2024/02/03 09:05:07\xEF\xBC\x9A" + NcSelection.path + text;
  }
};

TEST_F(SyncTimeOutRunTest, ABarrierWithoutThePeerStopsTheRunAfterTheTimeOut) {
  SyncSettings.sync_mode = 1;
  SyncSettings.sync_total = 2;
  std::atomic<bool> done{false};
  Watchdog dog(block, 2, std::chrono::seconds(60));  // only so that a fault cannot hang
  // The clock moves a minute once the run waits at its first barrier.
  std::thread clock([&] {
    while (byte(0) != 2 && !done) std::this_thread::yield();
    clock_advance_virtual(60000);
  });
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_machining(nullptr, kCmdResultMachining), 0);
  done = true;
  clock.join();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(dog.fired);
  // Stopped, not an alarm: no start code was read, and none is missed.
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  EXPECT_EQ(RunState.resumable, 0);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  EXPECT_EQ(SyncWait.timed_out, 1);
  EXPECT_EQ(byte(2), 2);  // stop all: a peer that comes late stops at once
  const std::string text = "the SYNC barrier of \"ZEVAVIRURE\" (instance 1/2) was not "
                           "released within 60 s ([Sync] SYNC TIMEOUT); the run is stopped.";
  EXPECT_EQ(err, "");  // said once, with the run's log line as it ends
  testing::internal::CaptureStderr();
  close_log_file();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quarve: " + NcSelection.path + "(0) - " + text + "\n");
  EXPECT_EQ(dir->read("quarve.log"), logged_tail("(0) - " + text));
}

TEST_F(SyncTimeOutRunTest, AMapfilePositionNobodyTakesEndsTheParkedRunAfterTheTimeOut) {
  SyncSettings.sync_mode = 2;
  EXPECT_EQ(run_machining(nullptr, kCmdResultMachining), 0);
  ASSERT_EQ(RunState.resumable, 1);  // parked on its first position
  ASSERT_EQ(RunState.external_wait, 1);
  EXPECT_EQ(exchange.state, 1);
  testing::internal::CaptureStderr();
  clock_advance_virtual(59999);
  EXPECT_EQ(timer5_release_test(), 0);
  EXPECT_EQ(RunState.resumable, 1);
  clock_advance_virtual(1);
  EXPECT_EQ(timer5_release_test(), 1);  // over: nothing to resume
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(timer5_resume_command(), 0u);
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  EXPECT_EQ(RunState.resumable, 0);
  EXPECT_EQ(RunState.external_wait, 0);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  EXPECT_EQ(exchange.state, 2);  // the run ended
  EXPECT_EQ(SyncWait.timed_out, 1);
  const std::string text = "the MAPFILE position of line 1 in \"ZEVAVIRURE\" was not taken "
                           "within 60 s ([Sync] SYNC TIMEOUT); the run is stopped.";
  EXPECT_EQ(err, "");  // said once, with the run's log line as it ends
  testing::internal::CaptureStderr();
  close_log_file();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quarve: " + NcSelection.path + "(1) - " + text + "\n");
  EXPECT_EQ(dir->read("quarve.log"), logged_tail("(1) - " + text));

  // With 0 the position waits on; a peer that takes it releases the run.
  SyncWait = {};
  SyncSettings.sync_timeout = 0;
  CommandLineRequest.run_mode = kLoggedRunRequest;
  EXPECT_EQ(run_machining(nullptr, kCmdResultMachining), 0);
  ASSERT_EQ(RunState.external_wait, 1);
  clock_advance_virtual(3600000);
  EXPECT_EQ(timer5_release_test(), 0);
  EXPECT_EQ(RunState.resumable, 1);
  exchange.state = 0;
  EXPECT_EQ(timer5_release_test(), 1);
  EXPECT_EQ(timer5_resume_command(), kCmdResultMachining);
  EXPECT_EQ(SyncWait.timed_out, 0);
  abandon_parked_run();
}

}  // namespace
