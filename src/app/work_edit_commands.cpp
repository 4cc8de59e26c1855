#include "app/work_edit_commands.h"

#include "config/settings.h"
#include "engine/outbound.h"
#include "engine/surface_offset.h"
#include "engine/work_state.h"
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
#include "view/progress_window.h"
#include "workfile/work_standins.h"

namespace {

constexpr int kSoundGrinder2 = 3, kSoundGrindOff = 4, kSoundWelding = 17, kSoundWeldOk = 18;

// The direction and flags of a command-line offset kind; another kind leaves them.
void set_offset_kind(intptr_t kind) {
  WorkEditSettingsRecord& e = WorkEditSettings;
  switch (kind) {
    case 1: case 2: case 3:
    case 21: case 22: case 23:
      e.offset_direction = kind < 10 ? 1 : 3;
      e.offset_only_paint = kind % 10 >= 2 ? 1 : 0;
      e.offset_obscure_boundary = kind % 10 == 3 ? 1 : 0;
      return;
    case 11: case 12:
      e.offset_direction = 2;
      e.offset_only_paint = kind == 12 ? 1 : 0;
      return;
    default: return;
  }
}

}  // namespace

void offset_work_command(void* window, intptr_t argument) {
  WorkEditSettingsRecord& e = WorkEditSettings;
  if (argument > 0) {
    set_offset_kind(argument);
  } else if (!work_offset_dialog(window)) {
    return;
  }
  const float value = DefineSettings.offset_value;
  if (value == 0.0f) return;
  if (e.offset_direction == 3 && WorkModel.state != 2) return;
  set_cursor(GdiResources.wait_cursor);
  save_undo_copy();
  const bool cut = WorkModel.state == 2;
  if (cut && (e.offset_direction == 1 || e.offset_direction == 3)) {
    if (DefineSettings.progress_bar)
      open_progress_window(window, kProgressCount, int(WorkModel.node_count), nullptr,
                           "オフセット中", "Offset");
    if (e.offset_only_paint) {
      if (e.offset_obscure_boundary) ball_offset_from_paint(value);
      else ball_offset_inside_paint(value);
    } else {
      offset_work_surface(value);
    }
    if (DefineSettings.progress_bar) close_progress_window();
  } else if (e.offset_only_paint) {
    raise_painted_heights(value);
  } else {
    raise_work_heights(value);
  }
  center_view_on_work();
  project_work_grid();
  ViewState.redraw_all = 1;
  const bool sound = DefineSettings.sound != 0 && !AppState.batch_mode;
  const bool grow = value > 0.0f;
  if (sound) play_table_sound(grow ? kSoundWelding : kSoundGrinder2,
                              cut ? SoundMode::loop : SoundMode::wait);
  invalidate_window(window);
  update_window(window);
  if (sound) {
    sound_stop();
    clock_sleep_ms(200);
    play_table_sound(grow ? kSoundWeldOk : kSoundGrindOff, SoundMode::once);
  }
}
