/*
 * Counts the work of a long operation in a shared counter and shows it as thousandths of a total
 * that is fixed when the display opens. open_progress_window works out the total, then creates the
 * dialog or, in batch mode, takes over the owner's title. After that the work adds to the counter,
 * and update_progress turns it into a position for the dialog or the title. All state is in
 * ProgressState, so there is one display at a time. The variants for runs choose the kind of
 * total, and skip updating and closing for a read plug-in without a total entry.
 */
#include "view/progress_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "nc/outbound.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/dialog_ids.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/view.h"
#include "records/view_progress.h"
#include "run/outbound.h"

namespace {

constexpr int kRefresh = 1, kEnd = 2;
constexpr uint32_t kLargestTotal = 0xFFFFFFFFu;

// The result is at least 1 because the total is later a divisor: an empty file gives 1.
uint32_t saturated(int64_t v) {
  if (v < 1) return 1;
  return v > int64_t(kLargestTotal) ? kLargestTotal : uint32_t(v);
}

// An unreadable file gets the largest total, so the percentage stays near 0 instead of jumping to
// 100.
uint32_t file_size_total(const char* file_name) {
  BinaryInput in;
  if (!file_name || !binary_input_open(in, file_name)) return kLargestTotal;
  const int64_t size = in.size;
  binary_input_close(in);
  return saturated(size);
}

// Returns -1 for any slot outside the plug-in table, so callers may index the table with any other
// result.
int selected_read_slot() {
  const int slot = NcSelection.reader_slot;
  return slot >= 0 && slot < kPluginSlots ? slot : -1;
}

uint32_t plugin_total(const char* file_name) {
  const int slot = selected_read_slot();
  QvReadTotalBlockFn total = slot >= 0 ? ReadPluginTable.total_block[size_t(slot)] : nullptr;
  // Stays 0 when the slot has no total entry or the entry writes nothing; saturated then makes it
  // 1.
  int32_t blocks = 0;
  if (total) total(file_name ? file_name : "", &blocks);
  return saturated(blocks);
}

uint32_t total_of(int kind, int count, const char* file_name) {
  switch (kind) {
    case kProgressCount: return saturated(count);
    case kProgressPlugin: return plugin_total(file_name);
    case kProgressPreloaded: return saturated(SubprogramIndex.main_length);
    default: return file_size_total(file_name);
  }
}

// The thousandths of the counter, within 0 to 1000.
int current_position() {
  // Adding 0.5 before cutting rounds to the nearest thousandth: 1000 counted of 3000 gives 333,
  // shown as 33.3%. The cap at 1000 is needed because nothing stops the counter from passing the
  // total.
  const double v = std::trunc(double(ProgressState.counter.load(std::memory_order_relaxed)) *
                                  ProgressState.units_per_count +
                              0.5);
  return v >= 1000.0 ? 1000 : (v > 0.0 ? int(v) : 0);
}

// "%5.1f%%" of position / 10, built without the locale: " 33.3%", "100.0%".
std::string percent_text(int position) {
  std::string t = std::to_string(position / 10) + "." + std::to_string(position % 10);
  if (t.size() < 5) t.insert(0, 5 - t.size(), ' ');
  return t + "%";
}

// The view rectangle's top left in desktop pixels (half the frame further in while
// desktop composition is on).
void dialog_position(void* owner) {
  int x = ViewSurface.view_rect.left, y = ViewSurface.view_rect.top;
  if (AppState.composition_enabled) {
    x += AppWindows.frame_border / 2;
    y += AppWindows.frame_border / 2;
  }
  client_to_screen(owner, x, y);
  ProgressState.dialog_pos = {x, y};
}

void move_dialog_to_position() {
  Rect r;
  // The present rectangle supplies the width and height, so the move changes only the position.
  if (!get_window_rect(ProgressState.window, r)) return;
  move_window(ProgressState.window, ProgressState.dialog_pos[0], ProgressState.dialog_pos[1],
              r.width(), r.height(), 1);
}

// The pause after a title change gives a shown title time to be drawn; without a display
// the title is only recorded and the run goes on at once.
void pause_ten_ms() {
  if (!window_backend_has_display()) return;
  for (int i = 0; i < 10; ++i) clock_sleep_ms(1);
}

void set_title(const std::string& text) {
  ProgressState.title_text = text;
  set_window_title(ProgressState.window, text);
}

// Changes the title only now and then, since every change costs the pause. title_period is the
// number of advances between two changes and is adjusted from the time the last ones took.
void update_title() {
  ProgressStateRecord& p = ProgressState;
  p.position = current_position();
  // The zero text is written once; zero_shown keeps later calls at position 0 from writing it
  // again.
  if (p.position == 0 && !p.zero_shown) {
    set_title(p.title_base + ":" + percent_text(0));
    p.zero_shown = 1;
    return;
  }
  // Calls that do not advance the position end here, so title_tick counts advances and not calls.
  if (p.position <= p.last_position) return;
  ++p.title_tick;
  // Besides the period, a jump of more than 20% since the previous advance and the arrival at 100%
  // are shown at once.
  if (p.title_tick >= p.title_period || p.position - p.last_position > 200 ||
      p.position >= 1000) {
    set_title(p.title_base + ":" + percent_text(p.position));
    pause_ten_ms();
    p.title_tick = 0;
    const int64_t now = clock_ms();
    const int64_t elapsed = std::max<int64_t>(1, now - p.title_clock);
    // Scales the period towards one change in 700 ms: 10 advances in 350 ms make the next period
    // 20. elapsed is at least 1, which keeps the division defined.
    p.title_period = int(std::clamp<int64_t>(int64_t(p.title_period) * 700 / elapsed, 1, 1000));
    p.title_clock = now;
  }
  p.last_position = p.position;
}

// A read plug-in without a total entry: its runs show no progress.
bool plugin_without_total() {
  const int slot = selected_read_slot();
  return slot >= 0 && !ReadPluginTable.total_block[size_t(slot)];
}

}  // namespace

intptr_t progress_dialog_proc(void* dialog, unsigned message, uintptr_t wparam, intptr_t) {
  ProgressStateRecord& p = ProgressState;
  // This message comes while create_dialog is still running, so the total must already be in
  // ProgressState.
  if (message == WM_INITDIALOG) {
    progress_set_range(dialog, kProgressDialogBar, 0, 1001);
    progress_set_step(dialog, kProgressDialogBar, 1);
    p.last_position = 0;
    p.units_per_count = 1000.0 / double(p.total);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  if (LOWORD(wparam) == kRefresh) {
    p.position = current_position();
    if (p.position == 0 && !p.zero_shown) {
      set_dlg_item_text(dialog, kProgressDialogPercent, percent_text(0));
      progress_set_pos(dialog, kProgressDialogBar, 10);
      progress_set_pos(dialog, kProgressDialogBar, 0);
      p.zero_shown = 1;
    } else if (p.position > p.last_position) {
      progress_set_pos(dialog, kProgressDialogBar, p.position);
      set_dlg_item_text(dialog, kProgressDialogPercent, percent_text(p.position));
      p.last_position = p.position;
    }
    return 1;
  }
  if (LOWORD(wparam) == kEnd) {
    // The handle is dropped before the dialog ends, so that update_progress sends nothing to a
    // dialog that is gone.
    if (p.window == dialog) p.window = nullptr;
    end_dialog(dialog, 0);
    return 1;
  }
  return 0;
}

void open_progress_window(void* owner, int kind, int count, const char* file_name,
                          const char* title_ja, const char* title_en) {
  ProgressStateRecord& p = ProgressState;
  // The total, the counter and zero_shown are set before either display is started, because both
  // read them.
  p.total = total_of(kind, count, file_name);
  p.counter.store(0, std::memory_order_relaxed);
  p.zero_shown = 0;
  const char* title = AppState.english_ui ? title_en : title_ja;
  if (AppState.batch_mode) {
    // In batch mode the stored window is the owner itself, and set_title writes to its title.
    p.window = owner;
    p.title_base = !DefineSettings.progress_name.empty() ? DefineSettings.progress_name
                                                         : std::string(title ? title : "");
    p.units_per_count = 1000.0 / double(p.total);
    set_title(p.title_base);
    pause_ten_ms();
    // A period of 1 shows the first advance at once and gives the first time measurement.
    p.title_period = 1;
    p.last_position = 0;
    p.title_tick = 0;
    p.title_clock = clock_ms();
    return;
  }
  if (p.window && is_window(p.window)) destroy_window(p.window);
  p.window = nullptr;
  dialog_position(owner);
  p.window = create_dialog(kDialogProgress, owner, progress_dialog_proc);
  // Without a dialog the operation goes on unseen: update_progress tests the handle.
  if (!p.window) return;
  move_dialog_to_position();
  set_window_title(p.window, title ? title : "");
  show_window(p.window, SW_SHOW);
}

void open_file_progress(void* owner, const char* path, const char* title_ja,
                        const char* title_en) {
  open_progress_window(owner, kProgressFileSize, 0, path, title_ja, title_en);
}

void place_progress_window(void* owner) {
  if (AppState.batch_mode || !ProgressState.window || !is_window(ProgressState.window)) return;
  dialog_position(owner);
  move_dialog_to_position();
  show_window(ProgressState.window, SW_SHOW);
}

void add_progress(int n) {
  ProgressState.counter.fetch_add(uint32_t(n), std::memory_order_relaxed);
}
void step_progress() { ProgressState.counter.fetch_add(1, std::memory_order_relaxed); }
int get_progress() { return int(ProgressState.counter.load(std::memory_order_relaxed)); }

void update_progress(int) {
  if (AppState.batch_mode) {
    update_title();
    return;
  }
  if (ProgressState.window) send_message(ProgressState.window, WM_COMMAND, kRefresh, 0);
}

void close_progress_window() {
  // The stored window is the owner in batch mode, so destroying it here would destroy the main
  // window.
  if (AppState.batch_mode) return;
  if (ProgressState.window && is_window(ProgressState.window))
    destroy_window(ProgressState.window);
  ProgressState.window = nullptr;
}

void open_progress_for_run(void* main_window, const char* nc_path, const char* caption_ja,
                           const char* caption_en) {
  // A plug-in with a total entry uses that total. One without it gets the file size in batch mode
  // and no display otherwise. Without a plug-in, the pre-loaded length is used only if the
  // subprogram index is enabled and has an entry.
  int kind;
  if (selected_read_slot() >= 0) {
    if (!plugin_without_total()) kind = kProgressPlugin;
    else if (AppState.batch_mode) kind = kProgressFileSize;
    else return;
  } else {
    kind = SubprogramIndex.enabled && SubprogramIndex.count >= 1 ? kProgressPreloaded
                                                                 : kProgressFileSize;
  }
  open_progress_window(main_window, kind, 0, nc_path, caption_ja, caption_en);
}

void update_progress_for_run(int) {
  if (!plugin_without_total()) update_progress(0);
}

void close_progress_for_run() {
  if (!plugin_without_total()) close_progress_window();
}
