/*
 * Works on the cell bytes of the work grid: bit 0 marks paint and bits 1 to 3 hold a pen number.
 * Each command first asks no_work, then changes or measures the work. The paint and pen commands
 * end there in batch mode; otherwise they redraw, the paint ones with sounds around the redraw.
 */
#include "app/paint_commands.h"

#include <cstdio>

#include "engine/removed_volume.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/view.h"
#include "records/workfile.h"
#include "run/outbound.h"
#include "run/run_sounds.h"
#include "view/gdi_resources.h"
#include "app/work_dialogs.h"

namespace {

constexpr int kSoundHake = 5, kSoundHera1 = 6, kSoundHera2 = 7, kSoundHeraOk = 8,
              kSoundKanOk = 9;

bool no_work() {
  if (WorkModel.state > 0 && WorkModel.cells) return false;
  WorkEditOutcome.failed = 1;
  return true;
}

// Each factor is widened before the product: 50000 by 50000 cells is 2,500,000,000, past a 32-bit
// int.
size_t cell_count() { return size_t(WorkModel.nx) * size_t(WorkModel.ny); }

void redraw(void* window) {
  ViewState.redraw_all = 1;
  project_work_grid();
  invalidate_window(window);
  update_window(window);
}

bool sound_on() { return DefineSettings.sound != 0 && !AppState.batch_mode; }

void close_sound(int after) {
  sound_stop();
  clock_sleep_ms(200);
  play_table_sound(after, SoundMode::once);
}

}  // namespace

void paint_all_command(void* window) {
  if (no_work()) return;
  WorkModel.paint_state = 1;
  if (!AppState.batch_mode) set_cursor(GdiResources.wait_cursor);
  for (size_t k = 0, n = cell_count(); k < n; ++k) WorkModel.cells[k] |= 1;
  if (AppState.batch_mode) return;
  const bool sound = sound_on();
  const bool cut = WorkModel.state == 2;
  // For state 2 the sound loops through the redraw until close_sound stops it.
  if (sound) play_table_sound(kSoundHake, cut ? SoundMode::loop : SoundMode::wait);
  redraw(window);
  if (sound) close_sound(kSoundKanOk);
}

void remove_paint_command(void* window) {
  if (no_work()) return;
  WorkModel.paint_state = 0;
  if (!AppState.batch_mode) set_cursor(GdiResources.wait_cursor);
  // Clears bit 0 alone, so the pen stays: 0x0B becomes 0x0A.
  for (size_t k = 0, n = cell_count(); k < n; ++k) WorkModel.cells[k] &= 0xFE;
  if (AppState.batch_mode) return;
  const bool sound = sound_on();
  if (sound) {
    play_table_sound(kSoundHera1, SoundMode::wait);
    play_table_sound(kSoundHera2, WorkModel.state == 2 ? SoundMode::loop : SoundMode::wait);
  }
  redraw(window);
  if (sound) close_sound(kSoundHeraOk);
}

void remove_pen_command(void* window, intptr_t argument) {
  if (no_work()) return;
  // A reference, so the range check reads the field as the dialog left it, or the batch argument
  // just stored.
  int& pen = WorkEditSettings.pen_to_clear;
  if (AppState.batch_mode) {
    pen = int(argument);
  } else {
    if (!remove_pen_dialog(window)) return;
    set_cursor(GdiResources.wait_cursor);
  }
  if (pen < 1 || pen > 8) {
    WorkEditOutcome.failed = 1;
    return;
  }
  for (size_t k = 0, n = cell_count(); k < n; ++k) {
    uint8_t& b = WorkModel.cells[k];
    // For 0x0B the shift gives pen 5; clearing bits 1 to 3 leaves 0x01, still painted.
    if (pen == 8 || ((b & 0x0F) >> 1) == pen) b &= 0xF1;
  }
  if (!AppState.batch_mode) redraw(window);
}

// 2500000 mm3 prints as "0.002500 (Cubic m)", since one cubic metre is 1e9 mm3.
std::string removed_volume_text(double mm3, bool cubic_m, bool english) {
  char text[96];
  if (cubic_m)
    std::snprintf(text, sizeof text, english ? "%f (Cubic m)" : "%f (立方m)", mm3 * 1e-9);
  else
    std::snprintf(text, sizeof text, english ? "%.3f (Cubic mm)" : "%.3f (立法mm)", mm3);
  return text;
}

void removed_volume_command(void* window) {
  if (no_work()) return;
  // Must come first: the text is made from WorkModel.removed_volume.
  calc_removed_volume();
  removed_volume_dialog(window, removed_volume_text(WorkModel.removed_volume,
                                                    DefineSettings.volume_unit_m3 != 0,
                                                    AppState.english_ui != 0));
}
