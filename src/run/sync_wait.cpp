// The "SYNC" barrier and the "MAPFILE" exchange. Other processes write the blocks without
// locks: every access is one atomic access through the mapped base (the bytes sequentially
// consistent; the exchange state released after the line and the position and acquired by
// the reader).
#include "run/sync_wait.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "engine/outbound.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/run_sync.h"
#include "run/run_commands.h"
#include "run/outbound.h"
#include "run/run_interfaces.h"
#include "run/run_machining.h"
#include "run/run_messages.h"
#include "run/sub_steps.h"

void (*sync_trace_hook)(int result) = nullptr;

namespace {

constexpr uint8_t kNotArrived = 0, kReleased = 1, kArrived = 2, kArrivedPaused = 3,
                  kInactive = 9;
constexpr uint8_t kControlRun = 0, kControlPause = 1, kControlStop = 2;
constexpr size_t kSyncBytes = sizeof(SyncBlock);
// Byte offsets of the exchange block's fields.
constexpr size_t kStateOffset = 0, kLineOffset = 4, kXOffset = 8;

static_assert(std::atomic_ref<uint8_t>::is_always_lock_free);
static_assert(std::atomic_ref<int32_t>::is_always_lock_free);
static_assert(std::atomic_ref<double>::is_always_lock_free);

uint8_t* sync_bytes() { return reinterpret_cast<uint8_t*>(SyncMapping.sync_block); }

// The block when this instance takes part: a view, a total of 1 to 8, the own slot below it.
bool sync_usable() {
  const int total = SyncSettings.sync_total;
  return sync_bytes() && total >= 1 && size_t(total) < kSyncBytes &&
         SyncSettings.sync_no < total;
}

uint8_t load(size_t i) { return std::atomic_ref<uint8_t>(sync_bytes()[i]).load(); }
void store(size_t i, uint8_t v) { std::atomic_ref<uint8_t>(sync_bytes()[i]).store(v); }

size_t total() { return SyncSettings.sync_total; }
uint8_t control() { return load(total()); }

// The leader's release: every active slot 1, its own last 0.
void release_all(size_t own) {
  for (size_t i = 0; i < total(); ++i)
    if (load(i) != kInactive) store(i, kReleased);
  store(own, kNotArrived);
}

bool escape_wanted() {
  if (run_exit_requested()) return true;
  return !AppState.batch_mode && key_is_down(DefineSettings.escape_key) &&
         is_foreground_window(AppWindows.main_window);
}

char* exchange_base() { return reinterpret_cast<char*>(SyncMapping.exchange_block); }

template <class T>
std::atomic_ref<T> exchange_field(size_t offset) {
  return std::atomic_ref<T>(*reinterpret_cast<T*>(exchange_base() + offset));
}

}  // namespace

int sync_leader_slot() {
  if (!sync_bytes()) return 0;
  const size_t n = std::min(total(), kSyncBytes - 1);
  for (size_t i = 0; i < n; ++i)
    if (load(i) != kInactive) return int(i);
  return 0;
}

int sync_all_arrived(int own) {
  if (!sync_bytes()) return 0;
  const size_t n = std::min(total(), kSyncBytes - 1);
  for (size_t i = 0; i < n; ++i) {
    if (int(i) == own) continue;
    const uint8_t v = load(i);
    if (v != kArrived && v != kArrivedPaused && v != kInactive) return 0;
  }
  return 1;
}

int sync_all_paused(int own) {
  if (!sync_bytes()) return 0;
  const size_t n = std::min(total(), kSyncBytes - 1);
  for (size_t i = 0; i < n; ++i) {
    if (int(i) == own) continue;
    const uint8_t v = load(i);
    if (v != kArrivedPaused && v != kInactive) return 0;
  }
  return 1;
}

namespace {

// How long a wait may last in ms, 0 for ever: "SYNC TIMEOUT" where no user is there to end
// it (batch mode polls no escape key; without a display nobody can press one).
int64_t wait_limit_ms() {
  const bool unattended = AppState.batch_mode || !window_backend_has_display();
  if (!unattended || SyncSettings.sync_timeout <= 0) return 0;
  return int64_t(SyncSettings.sync_timeout) * 1000;
}

// A wait of the run ended on the time-out: for a run the command line asked for, a line in
// the log (appended to the logging run's line, with the NC line as its run messages have
// it), which the log also says on stderr; else one line on stderr naming it. The caller
// then stops the run.
void report_wait_time_out(const std::string& english, const std::string& japanese) {
  SyncWait.timed_out = 1;
  const std::string seconds = std::to_string(SyncSettings.sync_timeout);
  const std::string text_en =
      english + " within " + seconds + " s ([Sync] SYNC TIMEOUT); the run is stopped.";
  const std::string text_ja = japanese + "（" + seconds +
                              " 秒、[Sync] SYNC TIMEOUT）。実行を中止します。";
  const std::string& text = AppState.english_ui ? text_en : text_ja;
  if (RunState.logging_run) {
    show_or_log_message(AppWindows.main_window, 1, nullptr, text.c_str(), text.c_str());
  } else if (RunState.command_line_run) {
    open_log_file();
    write_log_line((NcSelection.path + " - " + text + "\n").c_str());
    close_log_file();
  } else {
    std::fprintf(stderr, "quarve: %s\n", text_en.c_str());
  }
}

std::string share_name_quoted() { return "\"" + SyncSettings.share_name + "\""; }

void report_barrier_time_out() {
  const std::string instance =
      std::to_string(SyncSettings.sync_no + 1) + "/" + std::to_string(SyncSettings.sync_total);
  report_wait_time_out("the SYNC barrier of " + share_name_quoted() + " (instance " +
                           instance + ") was not released",
                       "SYNC の同期待ち（" + share_name_quoted() + "、インスタンス " +
                           instance + "）が解除されませんでした");
}

void report_exchange_time_out() {
  const std::string line = std::to_string(NcSourceState.file_line);
  report_wait_time_out("the MAPFILE position of line " + line + " in " + share_name_quoted() +
                           " was not taken",
                       "MAPFILE の位置（" + share_name_quoted() + "、行 " + line +
                           "）が受け取られませんでした");
}

void report_wait_file_time_out(const WaitMCode& wait) {
  const std::string file = "\"" + wait.file_name + "\"";
  const std::string m = "M" + std::to_string(wait.m_code);
  report_wait_time_out("the wait file " + file + " of " + m + " was not deleted",
                       m + " の待ちファイル " + file + " が削除されませんでした");
}

// The barrier; timed_out set when it ended on the time-out (with 4).
int barrier(size_t own, bool& timed_out) {
  timed_out = false;
  const int64_t limit = wait_limit_ms();
  const int64_t start = limit > 0 ? clock_ms() : 0;
  for (;;) {
    const uint8_t mine = load(own);
    if (mine == kNotArrived) {
      store(own, kArrived);
    } else if (mine == kReleased) {
      store(own, kNotArrived);
      return 0;
    } else if (mine == kArrived) {
      if (sync_all_arrived(int(own))) {
        const uint8_t c = control();
        if (c == kControlPause) {
          // Only from 2: a release by the leader that came first is kept.
          uint8_t expected = kArrived;
          std::atomic_ref<uint8_t>(sync_bytes()[own]).compare_exchange_strong(expected,
                                                                             kArrivedPaused);
        } else if (c == kControlStop) {
          return 4;
        } else if (sync_leader_slot() == int(own)) {
          release_all(own);
          return 0;
        }
      }
    } else if (mine == kArrivedPaused) {
      // A stop while paused ends here too: a peer that ended in its resume turn never
      // comes back to 3. A pause cleared before every peer got to 3 is released as an
      // arrival.
      const uint8_t c = control();
      if (c == kControlStop) return 4;
      if (c == kControlPause) {
        if (sync_all_paused(int(own))) return 3;
      } else if (sync_all_arrived(int(own)) && sync_leader_slot() == int(own)) {
        release_all(own);
        return 0;
      }
    }
    if (escape_wanted()) return 4;
    if (limit > 0 && clock_ms() - start >= limit) {
      timed_out = true;
      return 4;
    }
    std::this_thread::yield();
  }
}

}  // namespace

int sync_wait() {
  if (!sync_usable()) return 0;
  bool timed_out = false;
  const int result = barrier(SyncSettings.sync_no, timed_out);
  if (timed_out) report_barrier_time_out();
  return result;
}

int sync_wait_slot(int own_slot) {
  if (!sync_bytes() || own_slot < 0 || own_slot >= SyncSettings.sync_total ||
      size_t(SyncSettings.sync_total) >= kSyncBytes)
    return 0;
  bool timed_out = false;
  return barrier(size_t(own_slot), timed_out);
}

void clear_sync_block() {
  if (!sync_bytes()) return;
  for (size_t i = 0; i < kSyncBytes; ++i) store(i, 0);
}

void signal_sync_run_end() {
  // Control first: between the two stores a leader must not see this slot arrived with
  // the control still 0 (it would release it and wait for it at the next barrier).
  if (!sync_usable()) return;
  store(total(), kControlStop);
  store(SyncSettings.sync_no, kArrived);
}

int sync_own_slot_state() { return sync_usable() ? load(SyncSettings.sync_no) : -1; }

void set_sync_control(int value) {
  if (sync_usable() && (value == kControlRun || value == kControlStop))
    store(total(), uint8_t(value));
}

void publish_run_position() {
  if (!exchange_base()) return;
  exchange_field<int32_t>(kLineOffset).store(NcSourceState.file_line, std::memory_order_relaxed);
  for (size_t a = 0; a < 3; ++a)
    exchange_field<double>(kXOffset + 8 * a).store(ToolPosition[a], std::memory_order_relaxed);
  exchange_field<int32_t>(kStateOffset).store(1, std::memory_order_release);
}

void signal_exchange_run_end() {
  if (!exchange_base()) return;
  exchange_field<int32_t>(kStateOffset).store(2, std::memory_order_release);
}

int synchronise_turn() {
  if (SyncSettings.sync_mode == 1) {
    const int result = sync_wait();
    RunState.sync_result = result;
    if (sync_trace_hook) sync_trace_hook(result);
    if (result == 3) RunState.pause_request = 1;
    if (result == 4) {
      RunState.stop_requested = 1;
      finish_run();
      return 1;
    }
  } else if (SyncSettings.sync_mode == 2 && !RunState.optimise_output && exchange_base()) {
    publish_run_position();
    begin_external_wait();
  }
  return 0;
}

int make_wait_file(const WaitMCode& wait) {
  // A link is neither followed nor created through: the file goes where its name says.
  if (std::FILE* f = open_in_place(wait.file_name, InPlaceOpen{true, true, false})) {
    std::fclose(f);
    return 1;
  }
  const std::string cause = file_error_text(last_file_error());
  NcRequestOutcome.output_failed = 1;
  const std::string file = "\"" + wait.file_name + "\"";
  const std::string m = "M" + std::to_string(wait.m_code);
  const std::string text =
      AppState.english_ui
          ? "the wait file " + file + " of " + m + " cannot be made: " + cause +
                "; the run is stopped."
          : m + " の待ちファイル " + file + " を作成できません: " + cause + "。実行を中止します。";
  if (RunState.command_line_run) {
    open_log_file();
    write_log_line((NcSelection.path + " - " + text + "\n").c_str());
    close_log_file();
  } else {
    message_box(text, "QUARVE2000", MB_OK | MB_ICONWARNING | MB_TOPMOST);
  }
  return 0;
}

void begin_external_wait() {
  SyncWait.external_since_ms = clock_ms();
  SyncWait.external_timed = 1;
  RunState.external_wait = 1;
  RunState.pause_request = 1;
}

int timer5_release_test() {
  if (RunState.resumable != 1) return 0;
  const int mode = SyncSettings.sync_mode;
  if (RunState.external_wait == 0) {
    if (mode != 1 || !sync_usable()) return 0;
    return control() != kControlPause ? 1 : 0;
  }
  // A wait M code: its file is polled in "SYNC" as well, where nothing else ends it.
  const int i = RunState.wait_index;
  const bool wait_file = mode != 2;
  const bool known_file =
      i >= 0 && i < WaitMCodeList.count && size_t(i) < WaitMCodeList.entries.size();
  const bool over =
      wait_file ? !known_file || !file_exists(WaitMCodeList.entries[size_t(i)].file_name)
                : exchange_base() &&
                      exchange_field<int32_t>(kStateOffset).load(std::memory_order_acquire) == 0;
  const int64_t limit = wait_limit_ms();
  if (!over && SyncWait.external_timed && limit > 0 &&
      clock_ms() - SyncWait.external_since_ms >= limit) {
    // Nobody ends the wait: the run ends as a stopped one (in "MAPFILE" the block's state 2
    // tells a peer that comes later); the wait is over and nothing is to be resumed.
    SyncWait.external_timed = 0;
    RunState.external_wait = 0;
    if (wait_file) report_wait_file_time_out(WaitMCodeList.entries[size_t(i)]);
    else report_exchange_time_out();
    RunState.stop_requested = 1;
    finish_run();
    return 1;
  }
  if (!over) return 0;
  SyncWait.external_timed = 0;
  RunState.external_wait = 0;
  return 1;
}

unsigned timer5_resume_command() {
  if (RunState.run_mode <= kRunIdle) return 0;
  return RunState.fast_run ? fast_run_command(RunState.run_mode)
                           : classic_run_command(RunState.run_mode);
}
