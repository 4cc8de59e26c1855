#include "app/work_commands.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/command_ids.h"
#include "records/run_sync.h"
#include "app/log_file.h"
#include "app/menu_state.h"
#include "engine/outbound.h"
#include "run/outbound.h"
#include "app/shell_services.h"
#include "config/display_settings.h"
#include "config/settings.h"
#include "config/tokens.h"
#include "config/tool_table.h"
#include "config/value_ranges.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "engine/work_state.h"
#include "nc/modal_state.h"
#include "platform/event_trace.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "records/plugin.h"
#include "app/basic_model_commands.h"
#include "records/workfile.h"
#include "run/run_sounds.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_codes.h"
#include "view/result_path.h"
#include "view/view_services.h"
#include "records/view.h"
#include "workfile/dmf_file.h"
#include "workfile/dmfz_file.h"
#include "workfile/plugin_work.h"
#include "workfile/work_pitch.h"
#include "app/work_dialogs.h"
#include "workfile/work_edits.h"
#include "workfile/work_file_kind.h"
#include "workfile/stl_export.h"
#include "workfile/stl_import.h"
#include "workfile/work_swing.h"


namespace {

constexpr int kSoundPress = 15, kSoundWorkset = 19;

void box(const std::string& text, const std::string& caption) {
  message_box(text, caption, MB_OK | MB_TOPMOST);
}

// File title: the name without its folder and its extension.
std::string file_title(const std::string& path) {
  std::string name = file_name_of_path(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The load modes live for one command.
void clear_load_flags() {
  OpenDialogMode.rotary = 0;
  OpenDialogMode.reverse = 0;
  AppState.dropped_file = 0;
}

// The normal end: flags, work title, mode cursor.
void end_load() {
  clear_load_flags();
  if (!CommandLineRequest.work_file.empty())
    WorkFileNames.work_title = file_title(CommandLineRequest.work_file);
  set_mode_cursor();
}

void remove_temp_dmf() {
  if (BasicModel.was_compressed) {
    const std::string tmp = temp_dmf_path();
    if (!tmp.empty()) remove_file(tmp);
  }
}

// A command-line request whose messages go to the log in place of boxes: a logged run (run
// mode 5 to 7), a report that ends the program (-V5, -V6), a work edit, and a conversion or
// a fitted work saved in batch mode.
bool logged_request() {
  const CommandLineRequestRecord& c = CommandLineRequest;
  return c.run_mode >= kLoggedRunRequest || c.report_mode >= 5 || c.offset_kind != 0 ||
         c.merge_keep != 0 || c.move_mode != 0 || c.rotate_mode != 0 || c.paint_mode != 0 ||
         c.pen_to_remove != 0 || c.modifier_slot != 0 || c.difference != 0 ||
         (AppState.batch_mode != 0 && c.output_type > 0);
}

// A load that failed: the work asked for is not there. For a command-line load in a
// logged request a log line in place of the box, as for a missing work file: the work's
// path (for a work box the NC path), " - ", the box's message and its caption in
// parentheses, then ": " and the cause when one is given. The box has the cause on a line
// of its own under its text.
void fail_load(const std::string& text, const std::string& caption,
               const std::string& cause = "") {
  WorkFileNames.load_refused = 1;
  if (!CommandLineRequest.work_given || !logged_request()) {
    box(cause.empty() ? text : text + "\n" + cause, caption);
    return;
  }
  const std::string& name = CommandLineRequest.work_file;
  // One log line: the box's first line is the message; the lines under it (the file and
  // why it was refused) stay in the box.
  const std::string message = text.substr(0, text.find('\n'));
  open_log_file();
  write_log_line(((name.empty() ? defined_work_subject() : name) + " - " + message + " (" +
                  caption + ")" + (cause.empty() ? "" : ": " + cause) + "\n")
                     .c_str());
  close_log_file();
}

// Why the last output of this command could not be written ("" when no file operation
// failed): the system's text for it, in English.
std::string file_cause() { return file_error_text(last_file_error()); }

// Why the work grid could not be had when it was not the memory alone (a refused share
// name, a shared object that could not be made).
std::string grid_cause() { return work_grid_failure(); }

// A save that failed: its box, kept for the replay's log as text and caption, each with
// the cause of a failed file operation after it ("Write Error (Disk Over?): Permission
// denied"; in the box a line of its own with the output's name).
void fail_save(const std::string& text, const std::string& caption, const std::string& path,
               const std::string& cause) {
  WorkSave.failure = text.substr(0, text.find('\n')) + " (" + caption + ")" +
                     (cause.empty() ? "" : ": " + cause);
  // The command line's save of unattended work is logged by the replay in place of the box,
  // as a refused load is.
  const CommandLineRequestRecord& r = CommandLineRequest;
  if (r.output_type > 0 && (AppState.batch_mode || r.exit_after_run)) return;
  box(cause.empty() ? text : text + "\n" + path + ": " + cause, caption);
}

// The names of the work shown when the load command began: file-local working state,
// rewritten by every load command.
struct ShownNames {
  std::string work_file, basic_model;
};
ShownNames g_shown_names;

// A file refused while the old work still stands takes over no name: the title, the save's
// proposed name and the basic model's name stay those of the work still loaded, already
// while the refusal's box is up.
void keep_shown_names(void* window) {
  if (WorkModel.state == 0) return;
  CommandLineRequest.work_file = g_shown_names.work_file;
  BasicModel.file_name = g_shown_names.basic_model;
  if (!AppState.batch_mode) update_window_title(window);
}

// The view after a refused load: the work that still stands is drawn again (the refusal
// left it untouched), with the path a result run drew over it while that was still shown;
// without a work the view area is cleared.
void show_view_after_refusal(void* window) {
  if (WorkModel.state == 0 || !WorkModel.heights) {
    clear_view_area(window);
    return;
  }
  trace_event("view:redraw-kept");
  const bool path_shown = result_path_shown();
  ViewState.redraw_all = 1;
  invalidate_window(window);
  update_window(window);
  if (path_shown) {
    begin_screen_dc(window);
    draw_result_path();
    end_screen_dc(window);
  }
}

// A refusal: box, the view as above, result 0.
intptr_t refuse(void* window, const std::string& text, const std::string& caption) {
  keep_shown_names(window);
  fail_load(text, caption);
  show_view_after_refusal(window);
  clear_load_flags();
  return 0;
}

// A refusal of a chosen file: the box's text names the file and why under its own line.
intptr_t refuse_file(void* window, const std::string& text, const std::string& caption,
                     const std::string& path, const std::string& why) {
  return refuse(window, text + "\n" + path + "\n" + why, caption);
}

// A work file whose content cannot be taken: "Broken Data?", captioned "Warning" or, in the
// Japanese interface, "警告".
intptr_t refuse_broken(void* window, const std::string& path, const std::string& why) {
  return refuse_file(window, "Broken Data?", AppState.english_ui ? "Warning" : "警告", path,
                     why);
}

// Why a file was refused, in the interface language.
std::string why(const char* english, const char* japanese) {
  return AppState.english_ui ? english : japanese;
}

intptr_t memory_over(void* window, bool model_kept = false) {
  if (model_kept) keep_shown_names(window);
  fail_load("Memory over! Try again!", "Work Size", grid_cause());
  if (!model_kept) free_work_grid();
  show_view_after_refusal(window);
  clear_load_flags();
  return 0;
}

// Nodes along one side of a box: max(2, trunc(extent / pitch + 1.5)) in double; 0 when
// it does not fit in an int.
int box_nodes(double low, double high, double pitch) {
  const double n = std::trunc((high - low) / pitch + 1.5);
  if (!std::isfinite(n) || n > double(std::numeric_limits<int32_t>::max())) return 0;
  return n < 2.0 ? 2 : int(n);
}

void set_derived_counts() {
  WorkModelRecord& w = WorkModel;
  w.last_col = w.nx - 1;
  w.last_row = w.ny - 1;
  // A header may give sides whose product leaves the int range; the grid allocation then
  // refuses the work, and the count must not wrap before it does.
  const int64_t n = int64_t(w.nx) * w.ny;
  w.node_count = n >= 0 && n <= std::numeric_limits<int32_t>::max() ? int(n) : 0;
}

// The tool after a load by "NEW CONTROL POINTD".
void place_tool() {
  const WorkModelRecord& w = WorkModel;
  switch (DefineSettings.new_control_point_d) {
    case 1:
      if (ToolPosition[2] < w.top_z) ToolPosition[2] = w.top_z;
      break;
    case 2:
      ToolPosition = DefineSettings.specified_point_d;
      break;
    default:
      ToolPosition = {w.origin_x, w.origin_y, w.top_z};
      break;
  }
}

// The fresh work from WorkBox. 1, or 0 when the grid cannot be had.
int define_fresh_work() {
  WorkModelRecord& w = WorkModel;
  choose_work_pitch();
  w.pitch_squared = w.pitch * w.pitch;
  set_current_tool(CurrentTool.number, 0, w.pitch);
  w.origin_x = WorkBox.xmin;
  w.origin_y = WorkBox.ymin;
  w.bottom_z = WorkBox.zmin;
  w.top_z = WorkBox.zmax;
  BasicModel.display_state = 0;
  if (!(w.pitch > 0.0) || !std::isfinite(w.pitch)) return 0;
  const int nx = box_nodes(WorkBox.xmin, WorkBox.xmax, w.pitch);
  const int ny = box_nodes(WorkBox.ymin, WorkBox.ymax, w.pitch);
  if (nx == 0 || ny == 0) return 0;
  w.nx = nx;
  w.ny = ny;
  set_derived_counts();
  w.max_x = WorkBox.xmax = WorkBox.xmin + (nx - 1) * w.pitch;
  w.max_y = WorkBox.ymax = WorkBox.ymin + (ny - 1) * w.pitch;
  if (!alloc_work_grid(1)) return 0;
  w.state = 0;
  init_work_model_view();
  fill_line_numbers();
  fill_cell_bytes();
  return 1;
}

// A work through loader plug-in slot k, turned when a swing is pending. 1 loaded (a swing
// that could not be done is reported here and leaves the model unrotated); 0 nothing
// loaded and the model as it was (refused, or a pitch below 0); -2 a size that no grid can
// take ("Memory over!", the model as it was); -3 a size answer that is none (a corner or
// pitch that is no number, a pitch outside 0.0001 to 1000; the model as it was); -4 a
// height that is not a finite number (no model remains); -1 an allocation failed (no
// model remains).
int load_through_plugin(size_t k, const std::string& path) {
  const LoaderPluginTableRecord& t = LoaderPluginTable;
  WorkModelRecord& w = WorkModel;
  if (k >= size_t(kPluginSlots) || !t.modules[k] || !t.get_work_size[k] || !t.load_work[k])
    return 0;
  int32_t& result = PluginParameterBlock.result;  // not cleared: the plug-in answers it
  if (t.parameter[k]) {
    t.parameter[k](&result);
    if (result != 1) return 0;
  }
  int32_t mode = 0;
  double point[3] = {ToolPosition[0], ToolPosition[1], ToolPosition[2]};
  if (t.start_point[k]) t.start_point[k](&mode, point);
  double max_corner[3], min_corner[3], pitch = 0.0;
  const int size = loader_plugin_work_size(int(k), path, max_corner, min_corner, pitch);
  if (size != 1) return size;  // 0 abandoned (a pitch below 0), -3 no size

  const WorkBoxRecord box_before = WorkBox;
  const double pitch_before = w.pitch, define_pitch_before = DefineSettings.work_pitch;
  WorkBox = {min_corner[0], min_corner[1], min_corner[2],
             max_corner[0], max_corner[1], max_corner[2]};
  if (pitch == 0.0) {
    choose_work_pitch();
  } else {
    w.pitch = DefineSettings.work_pitch = pitch;
  }
  const int nx = w.pitch > 0.0 ? box_nodes(WorkBox.xmin, WorkBox.xmax, w.pitch) : 0;
  const int ny = w.pitch > 0.0 ? box_nodes(WorkBox.ymin, WorkBox.ymax, w.pitch) : 0;
  // Heights, cell bytes, line numbers and the undo copy per node, against the ceiling.
  const uint64_t per_node = 5 + (DmfDataSettings.keep_line_numbers ? 4 : 0) +
                            (DmfDataSettings.keep_undo_copy ? 5 : 0);
  const uint64_t nodes = uint64_t(nx) * uint64_t(ny);
  if (nx == 0 || ny == 0 || nodes > uint64_t(std::numeric_limits<int32_t>::max()) ||
      nodes * per_node > work_grid_memory_ceiling()) {
    WorkBox = box_before;
    w.pitch = pitch_before;
    DefineSettings.work_pitch = define_pitch_before;
    return -2;
  }
  w.pitch_squared = w.pitch * w.pitch;
  set_current_tool(CurrentTool.number, 0, w.pitch);
  w.origin_x = WorkBox.xmin;
  w.origin_y = WorkBox.ymin;
  w.bottom_z = WorkBox.zmin;
  w.top_z = WorkBox.zmax;
  w.nx = nx;
  w.ny = ny;
  set_derived_counts();
  w.max_x = WorkBox.xmax = WorkBox.xmin + (nx - 1) * w.pitch;
  w.max_y = WorkBox.ymax = WorkBox.ymin + (ny - 1) * w.pitch;
  if (!alloc_work_grid(1)) return -1;
  w.state = 0;
  BasicModel.display_state = 0;
  init_work_model_view();
  fill_line_numbers();
  fill_cell_bytes();
  if (DefineSettings.move_pitch_auto)
    DefineSettings.move_pitch = w.pitch * DefineSettings.move_pitch_factor;

  if (loader_plugin_load_layers(int(k), path, w.pitch, w.nx, w.ny, w.heights, w.cells,
                                w.line_numbers) == -1) {
    free_work_grid();
    return -4;
  }
  const float* h = w.heights;
  const float top = *std::max_element(h, h + w.node_count);
  w.top_z = top;
  const bool flat = std::all_of(h, h + w.node_count, [top](float v) { return v == top; });
  const bool clear =
      std::all_of(w.cells, w.cells + w.node_count, [](uint8_t c) { return c == 0; });
  w.state = flat && clear ? 1 : 2;

  // The swing of a loader's model: written to the private temporary work-model file and
  // read back turned; a write that fails leaves the model unrotated.
  if (OpenDialogMode.rotary && RotarySettings.axis != 2) {
    set_last_file_error(0);
    const int swung = swing_current_work();
    if (swung == -3) return -1;
    if (swung == -9)
      fail_load("Please close some applications and try again!", "Resource Over!",
                file_cause());
    else if (swung == 0)
      fail_load("Write Error", "Disk Over?", file_cause());
    else if (swung == -1)
      fail_load("Memory over! Try again!", "Work Size");
    if (swung != 1) {
      init_work_model_view();
      fill_line_numbers();
      fill_cell_bytes();
    }
  }

  switch (mode) {
    case 0: ToolPosition = {w.origin_x, w.origin_y, w.top_z}; break;
    case 1:
      if (ToolPosition[2] < w.top_z) ToolPosition[2] = w.top_z;
      break;
    case 2: ToolPosition = {point[0], point[1], point[2]}; break;
    default: break;
  }
  ToolPositionAlternate = ToolPosition;
  return 1;
}

// The checked header of a work-model file, then the grid and the body. Returns 1, 0 for a
// broken file (nothing changed), -1 for an allocation failure (no model remains), -2 for a
// read failure after the allocation (no model remains).
int load_dmf(const std::string& read_path) {
  double origin[3] = {0, 0, 0};
  int nx = 0, ny = 0;
  if (!open_dmf_for_read(read_path) || !read_dmf_header(origin, &nx, &ny)) {
    close_dmf();
    return 0;
  }
  WorkModelRecord& w = WorkModel;
  w.origin_x = origin[0];
  w.origin_y = origin[1];
  w.bottom_z = origin[2];  // until the trailer gives the bottom
  w.nx = nx;
  w.ny = ny;
  WorkBox.xmin = w.origin_x;
  WorkBox.ymin = w.origin_y;
  WorkBox.zmin = w.bottom_z;
  set_derived_counts();
  BasicModel.display_state = 0;
  if (!alloc_work_grid(0)) {
    close_dmf();
    return -1;
  }
  const int body = read_dmf_body();
  close_dmf();
  if (!body) {
    free_work_grid();
    return -2;
  }
  init_work_model_view();
  return 1;
}

// The end of every successful load.
void complete_load(void* window, unsigned command, int kind) {
  WorkModelRecord& w = WorkModel;
  w.allocated = 1;
  CommandLineRequest.control_point_given = 0;
  w.paint_state = 0;
  save_undo_copy();
  if (kind > 1 && DmfDataSettings.stl_filter) fill_height_map_gaps();
  if (kind == 1 && DmfDataSettings.bottom_filter) clamp_heights_to_bottom();
  StrokeBuffer.count = 0;
  select_initial_work_offset();
  if (AppState.batch_mode) return;
  update_view_rotation();
  fit_view_to_work();
  project_work_grid();
  ViewState.redraw_all = 1;
  invalidate_window(window);
  update_window(window);
  // The facet outline goes over the painted picture (a full redraw would cover it), then
  // the view is copied to the window again.
  if (DmfDataSettings.stl_check && !OpenDialogMode.rotary && !OpenDialogMode.reverse &&
      ends_with_nocase(CommandLineRequest.work_file, ".STL")) {
    draw_stl_outline(kind == 101 ? 3 : detect_stl_kind(CommandLineRequest.work_file),
                     CommandLineRequest.work_file);
    invalidate_window(window);
    update_window(window);
  }
  if (command != kCmdLoadReverse && DefineSettings.sound)
    play_table_sound(kSoundWorkset, SoundMode::once);
  update_menu_checks(AppWindows.main_menu);
}

}  // namespace

void clear_view_area(void* window) {
  begin_screen_dc(window);
  trace_event("view:clear");
  fill_view_background();
  end_screen_dc(window);
}

std::string defined_work_subject() {
  const WorkBoxRecord& b = WorkBox;
  return "work box (" + format_ini_number(b.xmin) + "," + format_ini_number(b.ymin) + "," +
         format_ini_number(b.zmin) + ") to (" + format_ini_number(b.xmax) + "," +
         format_ini_number(b.ymax) + "," + format_ini_number(b.zmax) + "), pitch " +
         format_ini_number(WorkModel.pitch);
}

intptr_t load_work_command(void* window, unsigned command) {
  if (command == kCmdLoadSwing) OpenDialogMode.rotary = 1;
  if (command == kCmdLoadReverse) OpenDialogMode.reverse = 1;
  WorkFileNames.load_refused = 0;
  clear_work_grid_failure();  // a grid failure reported below is this load's own
  std::string& name = CommandLineRequest.work_file;
  g_shown_names = {CommandLineRequest.work_file, BasicModel.file_name};

  // Choosing the file.
  if (!AppState.dropped_file && !CommandLineRequest.work_given) {
    std::string chosen;
    int ok = WorkFileDialogHooks.open &&
             WorkFileDialogHooks.open(window, DmfDataSettings.work_folder, chosen);
    if (ok) {
      name = chosen;
      if (OpenDialogMode.rotary || OpenDialogMode.reverse) {
        const int answer = OpenDialogMode.rotary ? rotary_dialog(window) : reverse_dialog(window);
        if (!answer) {
          clear_load_flags();
          return 0;
        }
        if (OpenDialogMode.rotary) set_swing_angle(RotarySettings.angle);
        BasicModel.file_name.clear();
        free_basic_model_heights();
        enable_menu_item(AppWindows.main_menu, kCmdDifferencePaint, 0);
      } else if (!DmfDataSettings.basic_model_requested) {
        BasicModel.file_name = name;
        free_basic_model_heights();
      }
    }
    update_window(window);
    update_menu_checks(AppWindows.main_menu);
    if (!ok) {
      end_load();
      return 0;
    }
  } else if (AppState.dropped_file && !name.empty()) {
    set_foreground_window(window);
  } else if (CommandLineRequest.work_given && !name.empty()) {
    const std::string resolved = resolve_file(DmfDataSettings.work_folder, name);
    BinaryInput test;
    if (!binary_input_open(test, resolved)) {
      // A file there that is no regular file (a folder, a device, a pipe) says so.
      const int error = errno;
      AppState.dropped_file = 0;
      const bool en = AppState.english_ui != 0;
      const std::string text =
          en ? "The Work data does not exist." : "被切削材データが存在しません";
      if (logged_request()) {
        open_log_file();
        write_log_line((resolved + " - " + text + input_cause_suffix(error) + "\n").c_str());
        close_log_file();
      } else {
        box(resolved + input_cause_suffix(error), text);
      }
      WorkFileNames.test_opened = 0;
      clear_load_flags();
      return 1;
    }
    binary_input_close(test);
    WorkFileNames.test_opened = 1;
    name = resolved;
  }

  // Classifying the file: by its name, and a work-model file also by its content (a name
  // typed without its extension, a copy renamed).
  WorkFileNames.read_path = name;
  int kind = 2;
  if (!name.empty()) {
    int slot = -1;
    if (ends_with_nocase(name, ".DMF") || ends_with_nocase(name, ".DMFZ")) kind = 1;
    else if ((slot = match_loader_plugin_slot(name)) >= 0) kind = 6 + slot;
    else if (ends_with_nocase(name, ".DME")) kind = 101;
    else if (is_work_model_by_content(name)) kind = 1;
    if (kind == 1) {
      BasicModel.was_compressed = is_compressed_file(name);
      if (BasicModel.was_compressed) {
        const int result = decompress_to_temp_dmf(name, WorkFileNames.read_path);
        if (result == -1)
          return refuse(window, "Please run on Windows 8 or later.", "Compressed DMF?");
        if (result == -3) return memory_over(window, true);
        if (result != 1)
          return refuse_broken(window, name,
                               why("Its compressed data cannot be decompressed.",
                                   "圧縮データを展開できません。"));
      } else if (ends_with_nocase(name, ".DMFZ")) {
        return refuse_broken(window, name,
                             why("A .DMFZ file is compressed, but this one does not begin "
                                 "with the compressed form's first byte.",
                                 "DMFZファイルですが、圧縮された形式ではありません。"));
      }
      // A broken file is refused here, before anything changes: its header, and every
      // height a finite number no higher than 99999.999.
      double origin[3];
      int nx = 0, ny = 0;
      const int good = open_dmf_for_read(WorkFileNames.read_path) &&
                       read_dmf_header(origin, &nx, &ny) && check_dmf_heights();
      close_dmf();
      if (!good) {
        const std::string reason =
            work_model_refusal(WorkFileNames.read_path, AppState.english_ui != 0);
        remove_temp_dmf();
        return refuse_broken(window, name, reason);
      }
      // A grid beyond the memory ceiling is refused while the old work still stands (a
      // swing sizes its own grid and checks it there).
      if (!(OpenDialogMode.rotary && RotarySettings.axis != 2) &&
          work_grid_bytes_for(uint64_t(nx), uint64_t(ny)) > work_grid_memory_ceiling()) {
        remove_temp_dmf();
        return memory_over(window, true);
      }
    }
  }

  // Loading.
  if (!name.empty()) DmfDataSettings.work_folder = folder_of_path(absolute_path(name));
  set_cursor(GdiResources.wait_cursor);
  AppState.dropped_file = 0;
  enable_work_menu_items();

  if (name.empty()) {
    if (!define_fresh_work()) return memory_over(window);
    if (!CommandLineRequest.control_point_given) place_tool();
    complete_load(window, command, 0);
    end_load();
    return 0;
  }
  if (kind == 1) {
    // A work-model file swings about X or Y only.
    const bool swing = OpenDialogMode.rotary && RotarySettings.axis != 2;
    const int result =
        swing ? load_swung_dmf(WorkFileNames.read_path) : load_dmf(WorkFileNames.read_path);
    remove_temp_dmf();
    if (result == -1 && swing) return memory_over(window, true);
    if (result == -1 || result == -3) return memory_over(window);
    if (result != 1)
      return refuse_broken(window, name,
                           why("Its data cannot be read to the end.",
                               "データを最後まで読めません。"));
    DefineSettings.work_pitch = WorkModel.pitch;
    if (DefineSettings.move_pitch_auto)
      DefineSettings.move_pitch = WorkModel.pitch * DefineSettings.move_pitch_factor;
  } else if (kind >= 6 && kind <= 8) {
    const int loaded = load_through_plugin(size_t(kind - 6), name);
    if (loaded == -1) return memory_over(window);
    if (loaded == -2) {
      keep_shown_names(window);
      fail_load("Memory over! Try again!", "Work Size");
      clear_load_flags();
      return 0;
    }
    if (loaded == -3)
      return refuse_broken(
          window, name,
          AppState.english_ui
              ? "The loader plug-in gave no usable work size: a corner or the pitch is no "
                "number, a corner lies below the other, or the pitch is outside the range " +
                    range_text(kPitchRange, true) + "."
              : "ローダープラグインの返した大きさが使えません(角かピッチが数でない、角の上下が"
                "逆、またはピッチが範囲(" +
                    range_text(kPitchRange, false) + ")の外)。");
    if (loaded == -4)
      return refuse_broken(window, name,
                           why("The loader plug-in gave a height that is not a finite number.",
                               "ローダープラグインが有限の数でない高さを返しました。"));
    if (loaded == 0) {
      // Declined by the loader (its parameter entry, a pitch below 0): no box; the log of a
      // logged request learns it.
      WorkFileNames.load_refused = 1;
      keep_shown_names(window);
      if (CommandLineRequest.work_given && logged_request()) {
        open_log_file();
        write_log_line((name + " - the loader plug-in did not load it\n").c_str());
        close_log_file();
      }
      clear_load_flags();
      return 0;
    }
  } else {
    const int stl = kind == 101 ? 3 : detect_stl_kind(name);
    const int result = stl == 0 ? 0 : read_stl_work(name, stl, window);
    if (result == -1) return memory_over(window, true);
    if (result == -3) return memory_over(window);
    if (result == -4)
      return refuse_broken(window, name,
                           why("A vertex lies outside the range from -99999.999 to 99999.999 "
                               "in X or Y, or above 99999.999.",
                               "頂点がXかYで範囲(-99999.999 から 99999.999 まで)の外にあるか、"
                               "Zが 99999.999 を超えています。"));
    if (stl == 0)
      return refuse_file(window, "Data Destroyed!", "Data error", name,
                         why("It is neither a work-model file nor an STL file (text or "
                             "binary).",
                             "被切削材ファイルでもSTLファイル(テキスト、バイナリ)でもありません。"));
    if (result != 1)
      return refuse_file(window, "Data Destroyed!", "Data error", name,
                         why("It holds no usable facet, or it cannot be read.",
                             "使えるファセットがないか、ファイルを読めません。"));
  }
  if (OpenDialogMode.reverse) {
    flip_press_work_model(ReverseSettings.direction);
    if (DefineSettings.sound) play_table_sound(kSoundPress, SoundMode::wait);
  }
  if (!CommandLineRequest.control_point_given && kind < 6) place_tool();
  complete_load(window, command, kind);
  end_load();
  return 0;
}

int save_work_command(void* window, int output_type) {
  WorkSave.result = 0;
  WorkSave.failure.clear();
  set_last_file_error(0);  // a cause reported below is this save's own
  if (WorkModel.state == 0 || !WorkModel.heights) return 0;  // no work: nothing is written
  std::string& out = CommandLineRequest.output_file;
  int type = output_type;
  int result = 1;
  bool dmf = false;
  if (output_type == 0) {
    if (!CommandLineRequest.work_file.empty()) out = file_title(CommandLineRequest.work_file);
    int chosen = WorkSave.output_type;
    std::string name = out;
    if (!WorkFileDialogHooks.save ||
        !WorkFileDialogHooks.save(window, DmfDataSettings.work_folder, name, chosen))
      return 0;
    out = name;
    type = WorkSave.output_type = chosen;
    set_cursor(GdiResources.wait_cursor);
    if (type == 1) {
      dmf = true;
    } else if (type >= 2 && type <= 5) {
      result = write_stl_vrml(out, type);
    } else if (type == 6) {
      result = write_vrml_elevation_grid(out);
    } else if (type >= 7 && type <= 9) {
      load_basic_model_for_plugin(window, SaverPluginTable.get_basic_model, type - 7);
      WorkSave.result = save_through_plugin(type - 7, out);
      return WorkSave.result;
    }
  } else {
    set_cursor(GdiResources.wait_cursor);
    if (!out.empty() && out.find('/') == std::string::npos)
      out = join_path(WorkFileNames.start_work_folder, out);
    if (ends_with_nocase(out, ".STL")) {
      WorkSave.output_type = type;
      result = write_stl_vrml(out, type);
    } else if (ends_with_nocase(out, ".WRL")) {
      WorkSave.output_type = type;
      result = type == 6 ? write_vrml_elevation_grid(out) : write_stl_vrml(out, type);
    } else if (type > 6) {
      load_basic_model_for_plugin(window, SaverPluginTable.get_basic_model, type - 7);
      WorkSave.result = save_through_plugin(type - 7, out);
      // Declined by the saver (no plug-in, its parameter entry, no basic model): no box.
      if (WorkSave.result != 1) WorkSave.failure = "the saver plug-in did not save it";
      return WorkSave.result;
    } else {
      dmf = true;
    }
  }
  if (dmf) result = ends_with_nocase(out, ".DMFZ") ? write_compressed_dmf(out) : write_dmf(out);
  if (result == -9)
    fail_save("Please close some applications and try again!", "Resource Over!", out,
              file_cause());
  else if (result == -99)
    fail_save("Please run on Windows 8 or later.", "Compress DMF?", out, "");
  else if (result == 0)
    fail_save("Write Error", "Disk Over?", out, file_cause());
  WorkSave.result = result;
  return result;
}
