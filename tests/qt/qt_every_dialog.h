// Every template dialog of the program in one table, with the procedure that opens it, and
// the registration of their templates: the Qt tests that open them all (the labels' fit, the
// fixed sizes) read the same list.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/basic_model_dialogs.h"
#include "app/color_dialogs.h"
#include "app/command_menu.h"
#include "app/dialog_language.h"
#include "app/environment_report.h"
#include "app/settings_dialogs.h"
#include "app/start_up_services.h"
#include "app/tool_dialog.h"
#include "app/work_dialogs.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/dialog_ids.h"
#include "records/reset.h"
#include "resources/resources.h"
#include "run/outbound.h"
#include "run/run_commands.h"
#include "support/temp_dir.h"
#include "view/progress_window.h"

// Pairs the id of each template dialog with its procedure and a label, and prepares the state in
// which those dialogs can be opened. The fixture's SetUp registers the templates and creates the
// owner window; a test body then walks every_dialog() and hands id, owner and procedure to
// create_dialog. The table and the registration are separate lists joined only by the dialog id,
// so a new dialog needs both an entry in the table and a template registered under the same id.
struct DialogCase {
  int id;
  DialogProc proc;
  // Readable label for test output: the size test passes it to SCOPED_TRACE, so a failure inside
  // the loop tells which dialog was open.
  const char* name;
};

// The table is a function-local static, built on the first call and kept until the program ends,
// so callers may hold the reference or pointers to its entries.
inline const std::vector<DialogCase>& every_dialog() {
  static const std::vector<DialogCase> all = {
      {kDialogAutoResize, auto_resize_dialog_proc, "auto resize"},
      {kDialogExpandRate, expand_rate_dialog_proc, "expand rate"},
      {kDialogHandToolParams, hand_tool_params_dialog_proc, "hand tools"},
      {kDialogInitialCondition, initial_condition_dialog_proc, "initial condition"},
      {kDialogPitch, pitch_dialog_proc, "pitch"},
      {kDialogOptimizeNc, optimize_nc_dialog_proc, "optimised NC"},
      {kDialogControlPoint, control_point_dialog_proc, "control point"},
      {kDialogBasisPoint, basis_point_dialog_proc, "basis point"},
      {kDialogOffsetCodes, offset_codes_dialog_proc, "offset codes"},
      {kDialogWorkCoordinates, work_coordinates_dialog_proc, "work coordinates"},
      {kDialogVersion, version_dialog_proc, "version"},
      {kDialogColors, color_dialog_proc, "colours"},
      {kDialogDiscoloration, discoloration_dialog_proc, "discoloration"},
      {kDialogCommandMenu, command_menu_dialog_proc, "command menu"},
      {kDialogToolDisplay, tool_display_dialog_proc, "tool display"},
      {kDialogProgress, progress_dialog_proc, "progress"},
      {kDialogRotateMirror, rotate_mirror_dialog_proc, "rotate mirror"},
      {kDialogMoveWork, move_work_dialog_proc, "move"},
      {kDialogXyzCut, xyz_cut_dialog_proc, "XYZ cut"},
      {kDialogClearPen, clear_pen_dialog_proc, "clear pen"},
      {kDialogOffset, offset_dialog_proc, "offset"},
      {kDialogReverse, reverse_dialog_proc, "reverse"},
      {kDialogDefineTwoPoints, define_work_2points_dialog_proc, "two points"},
      {kDialogDefineFromOrigin, define_work_origin_dialog_proc, "from origin"},
      {kDialogRotary, rotary_dialog_proc, "axis swing"},
      {kDialogBlockSkip, block_skip_dialog_proc, "block skip"},
      {kDialogRemovedVolume, volume_dialog_proc, "removed volume"},
      {kDialogEmphasis, emphasis_dialog_proc, "emphasis"},
      {kDialogDifferencePaint, difference_paint_dialog_proc, "difference paint"},
      {kDialogMerge, merge_dialog_proc, "merge"},
      {kDialogThinning, thinning_dialog_proc, "thinning"},
  };
  return all;
}

inline void register_every_template() {
  register_settings_dialog_templates();
  register_work_dialog_templates();
  // These templates come as a list and are registered one by one; the other groups have a function
  // of their own or hand over a single template.
  for (const DialogTemplate& t : basic_model_dialog_templates()) register_dialog_template(t);
  register_color_dialog_templates();
  register_version_dialog_template();
  register_dialog_template(command_menu_template());
  register_dialog_template(tool_display_template());
  register_dialog_template(progress_dialog_template());
}

// A test that opens the dialogs over a shown owner window, in a folder of its own, with the
// templates, the pictures they show, the system the version names and the dialogs' shared
// texts set up as at start-up.
struct EveryDialogTest : ::testing::Test {
  TempDir dir;
  std::unique_ptr<ScopedCwd> cwd;
  void* owner = nullptr;
  // The records and side effects are reset first, so that what is set up afterwards is not wiped.
  // Templates, pictures and the language hook are in place before a test can create its first
  // dialog.
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    // Set after side_effects_reset(), so that the reset cannot undo it.
    SideEffects.boxes_to_stderr = false;
    cwd = std::make_unique<ScopedCwd>(dir.path);
    register_every_template();
    register_program_pictures();
    describe_windows_version();
    install_dialog_language_hook();
    // No procedure is given, unlike the main window of the job tests: this window serves only as
    // the dialogs' owner.
    WindowSpec window_desc;
    window_desc.class_name = "QUARVE";
    window_desc.title = "owner";
    owner = create_window(window_desc);
    show_window(owner, SW_SHOW);
  }
  // Undoes SetUp from the end: the owner goes while the records are still as the test left them,
  // and these are reset last.
  void TearDown() override {
    destroy_window(owner);
    // Ends the ScopedCwd here, before the destructor of dir runs with the fixture's own.
    cwd.reset();
    side_effects_reset();
    reset_all_records();
  }
};
