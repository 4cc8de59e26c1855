/*
 * Carries out the Work-menu edits on the one shared WorkModel. Each command first turns away a
 * missing work, then takes its choice from a positive argument or a dialog, and takes the undo
 * copy before the model is changed. The rotation and the move end without a redraw when given an
 * argument, while the offset redraws either way. Failures are reported through
 * WorkEditOutcome.failed, which is only set here, so clearing it is left to the caller.
 */
#include "app/work_edit_commands.h"

#include "app/work_commands.h"

#include "config/settings.h"
#include "engine/outbound.h"
#include "engine/surface_offset.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/command_ids.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/view.h"
#include "records/workfile.h"
#include "run/outbound.h"
#include "run/run_sounds.h"
#include "view/gdi_resources.h"
#include "view/progress_window.h"
#include "workfile/work_edits.h"
#include "app/work_dialogs.h"

namespace {

constexpr int kSoundGrinder2 = 3, kSoundGrindOff = 4, kSoundWelding = 17, kSoundWeldOk = 18;

// The direction and flags of a command-line offset kind; another kind leaves them.
void set_offset_kind(intptr_t kind) {
  WorkEditSettingsRecord& e = WorkEditSettings;
  switch (kind) {
    case 1: case 2: case 3:
    case 21: case 22: case 23:
      // Kind 23 gives direction 3 with both flags set, kind 2 gives direction 1 with the paint
      // flag alone.
      e.offset_direction = kind < 10 ? 1 : 3;
      e.offset_only_paint = kind % 10 >= 2 ? 1 : 0;
      e.offset_obscure_boundary = kind % 10 == 3 ? 1 : 0;
      return;
    case 11: case 12:
      e.offset_direction = 2;
      // The boundary flag keeps its old value, since offset_work_command reads it only for
      // directions 1 and 3.
      e.offset_only_paint = kind == 12 ? 1 : 0;
      return;
    default: return;
  }
}

void fail() { WorkEditOutcome.failed = 1; }

// No work: the edit ends at once, not carried out.
bool no_work() {
  if (WorkModel.state > 0 && WorkModel.heights) return false;
  fail();
  return true;
}

void forget_basic_model(bool interactive) {
  BasicModel.file_name.clear();
  BasicModel.heights.clear();
  // clear() alone keeps the capacity; this asks for the memory back.
  BasicModel.heights.shrink_to_fit();
  BasicModel.node_count = 0;
  if (interactive) enable_menu_item(AppWindows.main_menu, kCmdDifferencePaint, 0);
}

void redraw(void* window) {
  project_work_grid();
  ViewState.redraw_all = 1;
  invalidate_window(window);
  update_window(window);
}

// The sound while redrawing (looped or played to its end), then after stopping, a pause
// and the closing sound.
void redraw_with_sounds(void* window, int during, bool loop, int after) {
  project_work_grid();
  ViewState.redraw_all = 1;
  // Decided once, so the stop and the closing sound match the start.
  const bool sound = DefineSettings.sound != 0 && !AppState.batch_mode;
  // Must start before update_window, which paints before it returns; a looped sound then runs
  // through the painting.
  if (sound) play_table_sound(during, loop ? SoundMode::loop : SoundMode::wait);
  invalidate_window(window);
  update_window(window);
  if (sound) {
    sound_stop();
    clock_sleep_ms(200);
    play_table_sound(after, SoundMode::once);
  }
}

}  // namespace

void offset_work_command(void* window, intptr_t argument) {
  if (no_work()) return;
  WorkEditSettingsRecord& e = WorkEditSettings;
  if (argument > 0) {
    set_offset_kind(argument);
  } else if (!work_offset_dialog(window)) {
    return;
  }
  // Read only now because the dialog stores a new value on OK.
  const float value = DefineSettings.offset_value;
  if (value == 0.0f) return;
  if (e.offset_direction == 3 && WorkModel.state != 2) return;
  set_cursor(GdiResources.wait_cursor);
  // Taken after the early returns, so an offset that does nothing leaves the previous undo copy
  // alone.
  save_undo_copy();
  const bool cut = WorkModel.state == 2;
  // Direction 2 on a cut work fails this test and is raised like an uncut one.
  if (cut && (e.offset_direction == 1 || e.offset_direction == 3)) {
    if (DefineSettings.progress_bar)
      open_progress_window(window, kProgressCount, int(WorkModel.node_count), nullptr,
                           "オフセット中", "Offset");
    bool done = true;
    if (e.offset_only_paint) {
      done = e.offset_obscure_boundary ? ball_offset_from_paint(value)
                                       : ball_offset_inside_paint(value);
    } else {
      done = offset_work_surface(value) != 0;
    }
    // Closed before the result is tested, so a failed offset does not leave the window open.
    if (DefineSettings.progress_bar) close_progress_window();
    if (!done) {
      fail();
      return;
    }
  } else if (e.offset_only_paint) {
    raise_painted_heights(value);
  } else {
    raise_work_heights(value);
  }
  center_view_on_work();
  const bool grow = value > 0.0f;
  redraw_with_sounds(window, grow ? kSoundWelding : kSoundGrinder2, cut,
                     grow ? kSoundWeldOk : kSoundGrindOff);
}

void rotate_work_command(void* window, intptr_t argument) {
  if (no_work()) return;
  WorkEditSettingsRecord& e = WorkEditSettings;
  if (argument > 0) {
    e.rotate_mode = int(argument);
    // Mode 6 or above ends here, before the basic model is forgotten or the undo copy replaced.
    if (e.rotate_mode > 5) return fail();
    forget_basic_model(false);
    save_undo_copy();
    if (!rotate_mirror_work_model()) return fail();
    if (e.rotate_mode == 1 || e.rotate_mode == 3) finish_quarter_turn();
    return;
  }
  if (!rotate_mirror_dialog(window)) return;
  set_cursor(GdiResources.wait_cursor);
  forget_basic_model(true);
  save_undo_copy();
  if (!rotate_mirror_work_model()) return fail();
  if (e.rotate_mode == 1 || e.rotate_mode == 3) {
    finish_quarter_turn();
    DifferenceOverlay.mode = 0;
    // The view grid is allocated anew after a quarter turn. If that fails, state 0 makes no_work()
    // refuse the edits that follow.
    if (!alloc_work_grid(0)) {
      message_box("Memory over! Try again!", "Work Size", MB_OK | MB_TOPMOST);
      WorkModel.state = 0;
      clear_view_area(window);
      return fail();
    }
    update_view_rotation();
    fit_view_to_work();
  }
  center_view_on_work();
  redraw(window);
}

void move_work_command(void* window, intptr_t argument) {
  if (no_work()) return;
  WorkEditSettingsRecord& e = WorkEditSettings;
  if (argument > 0) {
    e.move_mode = int(argument);
    forget_basic_model(false);
    save_undo_copy();
    if (!move_work_model()) fail();
    return;
  }
  if (!move_work_dialog(window)) return;
  set_cursor(GdiResources.wait_cursor);
  forget_basic_model(true);
  save_undo_copy();
  if (!move_work_model()) return fail();
  save_undo_copy();
  redraw(window);
}

void xyz_cut_command(void* window) {
  if (no_work()) return;
  if (!xyz_cut_dialog(window)) return;
  const XyzCutSettingsRecord& x = XyzCutSettings;
  WorkModelRecord& w = WorkModel;
  // One bound inside the work is enough: with origin_x 0, an xmin of 10 trims. Bounds equal to the
  // work's edges fall through to the Z test.
  if (x.xmin > w.origin_x || x.ymin > w.origin_y || x.xmax < w.max_x || x.ymax < w.max_y) {
    set_cursor(GdiResources.wait_cursor);
    save_undo_copy();
    if (!trim_work_model(x.xmin, x.ymin, x.xmax, x.ymax)) return fail();
    compute_mesh_step(1);
  } else if (double(x.z_cut) < w.top_z || (x.cut_to_bottom && double(x.z_cut) == w.top_z) ||
             double(x.z_min) != w.low_z) {
    // With top_z 50, a z_cut of 40 gets here, but 50 does so only with cut_to_bottom or a z_min
    // that differs from low_z.
    set_cursor(GdiResources.wait_cursor);
    save_undo_copy();
    clamp_work_heights();
  } else {
    return;
  }
  redraw_with_sounds(window, kSoundGrinder2, false, kSoundGrindOff);
}
