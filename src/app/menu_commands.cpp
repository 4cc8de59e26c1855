// The routing of WM_COMMAND and the handlers of the small commands, the NC data
// selection, the report and the setting-file commands.
#include "app/message_pump.h"
#include "app/image_output.h"
#include "app/editor_link.h"
#include "app/menu_commands.h"

#include <cstdio>
#include <string>

#include "app/definition_loads.h"
#include "app/file_dialogs.h"
#include "app/log_file.h"
#include "view/view_overlays.h"
#include "app/menu_state.h"
#include "app/settings_dialogs.h"
#include "app/work_dialogs.h"
#include "app/environment_report.h"
#include "app/color_dialogs.h"
#include "app/start_up_services.h"
#include "app/work_commands.h"
#include "app/work_definition.h"
#include "app/basic_model_commands.h"
#include "app/paint_commands.h"
#include "app/work_edit_commands.h"
#include "app/window_geometry.h"
#include "config/definition_files.h"
#include "config/settings.h"
#include "engine/outbound.h"
#include "engine/tool_profile.h"
#include "nc/outbound.h"
#include "nc/plugin_tools.h"
#include "nc/subprograms.h"
#include "platform/event_trace.h"
#include "platform/file_utilities.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/sound.h"
#include "platform/spawn.h"
#include "platform/window.h"
#include "plugin/plugin_tables.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_hand_tool.h"
#include "records/command_ids.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/dialog_ids.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/nc_output.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "records/workfile.h"
#include "run/outbound.h"
#include "run/report_services.h"
#include "run/run_commands.h"
#include "run/run_machining.h"
#include "run/run_sounds.h"
#include "run/work_setup.h"
#include "view/gdi_resources.h"
#include "workfile/plugin_work.h"
#include "workfile/work_pitch.h"
#include "view/progress_window.h"
#include "view/command_panel.h"
#include "view/work_drawing.h"

namespace {

// Routes a menu command to its handler and carries out the smaller commands, the choice of the NC
// file and the loading of setting files. dispatch_menu_command tries the groups in a fixed order,
// from the NC selection to general_command, and ends at the first one that takes the id; an id
// left over gives -1, which sends the message on to the default procedure. The handlers work on
// shared records: they change a setting, refresh the menu marks and redraw what shows it.
// AppState.dropped_file tells the file commands that a name is already stored and no dialog is
// needed, so they clear it when they finish.
void refresh_menu() { update_menu_checks(AppWindows.main_menu); }

// Both flags are set before the window is invalidated, and update_window paints before it returns,
// so callers can put the mode's cursor back right after this call.
void full_view_redraw(void* window) {
  ViewState.view_changed = 1;
  ViewState.redraw_all = 1;
  invalidate_window(window);
  update_window(window);
}

void work_set_sound() {
  if (DefineSettings.sound == 1 && !AppState.batch_mode) {
    play_table_sound(SOUND_WORKSET, SoundMode::once);
    yield_once();
  }
}

// The tool display window repainted, then the tool and the axis gizmo on the screen.
void tool_refresh(void* window) {
  if (SaveSettings.view_t == 1) repaint_tool_window();
  // With no work or with the tool display off, the axis gizmo is not redrawn either.
  if (WorkModel.state > 0 && DefineSettings.tool_display == 1) {
    begin_screen_dc(window);
    const double p[3] = {ToolPosition[0], ToolPosition[1], ToolPosition[2]};
    redraw_tool(ViewSurface.window_dc, ViewSurface.memory_dc, p);
    draw_axis_gizmo(ViewSurface.window_dc);
    end_screen_dc(window);
  }
}

// One dialog cell of the panel redrawn raised on the screen after its dialog closed.
void redraw_panel_cell(void* window, int cell) {
  begin_screen_dc(window);
  draw_panel_button_cell(cell);
  end_screen_dc(window);
}

// The view rectangle from the back buffer to the screen (erasing what was drawn on it).
void copy_view_to_screen(void* window) {
  begin_screen_dc(window);
  copy_view_to_window();
  end_screen_dc(window);
}

// ---------------------------------------------------------------------------------------
// NC data

// The reader slot of a name: the first loaded read plug-in whose extension list matches.
int reader_slot_of(const std::string& path) {
  for (int s = 0; s < kPluginSlots; ++s)
    if (match_extension_list(ReadPluginTable.modules[size_t(s)], path,
                             ReadPluginTable.extensions[size_t(s)]))
      return s;
  // -1 stands for the built-in reader: select_nc_data turns it into find_nc_file's built_in, and
  // the editor command accepts no other slot.
  return -1;
}

// Whether the NC file at path opens as an input (input_open); one that is there but is no
// regular file (a folder, a device, a pipe) does not, and leaves *refused set.
bool opens_for_reading(const std::string& path, bool* refused) {
  const int probe = input_probe(path);
  // The flag is raised here but not lowered, so over several candidates it remembers that one of
  // them was refused; the caller clears it before the first.
  if (probe < 0) *refused = true;
  return probe == 1;
}

// The named NC file as it opens: the name as resolved; for the built-in reader then the
// name with ".NC", exactly and then in any case, looked for where a bare name is looked for
// (NC folder, current folder, program folder). "" when none opens; *refused then says
// whether a file looked at was there but was no regular file.
std::string find_nc_file(const std::string& name, int built_in, bool* refused) {
  *refused = false;
  const std::string resolved = resolve_file(NcDataSettings.nc_folder, name);
  if (opens_for_reading(resolved, refused)) return resolved;
  // A name with a plug-in slot has already matched that plug-in's extension list, so no other
  // ending is tried for it.
  if (!built_in) return "";
  // For "part" the order is "part", then "part.NC", then a file such as "PART.nc" that differs in
  // case.
  const std::string with_nc = resolve_file(NcDataSettings.nc_folder, name + ".NC");
  if (opens_for_reading(with_nc, refused)) return with_nc;
  // A name that carries a folder is looked for in that folder alone and does not go on to the
  // three folders below.
  if (path_is_absolute(name) || name.find('/') != std::string::npos) {
    const std::string any_case = find_path_nocase(absolute_path(name + ".NC"));
    return !any_case.empty() && opens_for_reading(any_case, refused) ? any_case : "";
  }
  // The order is the precedence: a match in the NC folder wins over one in the current folder, and
  // that over one in the program folder.
  for (const std::string& folder :
       {NcDataSettings.nc_folder, current_folder(), AppPaths.program_folder}) {
    if (folder.empty()) continue;
    const std::string any_case = find_file_nocase(folder, name + ".NC");
    if (!any_case.empty() && opens_for_reading(any_case, refused)) return any_case;
  }
  // A folder given as the NC data, which the look-up passes over, is what was asked for.
  if (name.find('/') != std::string::npos) {
    if (dir_exists(absolute_path(name))) *refused = true;
  } else {
    // A bare name can be a folder in either place, so both are tested; one hit is enough to set
    // the flag.
    for (const std::string& folder : {NcDataSettings.nc_folder, current_folder()})
      if (dir_exists(absolute_path(join_path(folder, name)))) *refused = true;
  }
  return "";
}

// The NC data asked for is not there, or what is there is no regular file (refused): the
// name as given, the message, and for the second the cause after it (in the box on a line
// of its own).
void report_missing_nc(void* window, bool refused) {
  // Set before the two ways of reporting part, so the alarm code is the same for the log and for
  // the box.
  NcStatus.error_code = kAlarmNcFileMissing;
  const CommandLineRequestRecord& c = CommandLineRequest;
  const bool english = AppState.english_ui != 0;
  const std::string cause = refused ? file_error_text(kNotRegularFile) : std::string();
  // A logged run or a report mode of 5 and above gets no message box, which would wait for a user:
  // the message goes to the log and the window is destroyed.
  if (c.run_mode >= kLoggedRunRequest || c.report_mode >= 5) {
    open_log_file();
    write_log_line(NcSelection.path.c_str());
    write_log_text(english ? " - The NC data does not exist." : " - NCデータが存在しません");
    // The line feed comes with the last piece, so the path, the message and the cause stand on one
    // log line.
    write_log_text((refused ? ": " + cause + "\n" : std::string("\n")).c_str());
    close_log_file();
    // Sent, not posted: on_destroy has run and asked the message loop to quit by the time this
    // returns, and the lines after the branch still run.
    send_message(window, WM_DESTROY, 0, 0);
  } else {
    const std::string text = english ? "The NC data does not exist." : "NCデータが存在しません";
    message_box(refused ? text + "\n" + cause : text, NcSelection.path, MB_OK | MB_TOPMOST);
  }
  AppState.dropped_file = 0;
  // The requested run is dropped along with the file it was meant for.
  CommandLineRequest.run_mode = kNoRunRequest;
}

// Line counters and the tool that a plug-in gave for the previous program.
void reset_for_new_program(void* window) {
  // The counters point into the previous file and would be wrong positions in the new one.
  NcSourceState.program_line = 0;
  NcSourceState.search_line = 0;
  NcSourceState.file_line = 0;
  if (CurrentTool.from_plugin) {
    CurrentTool.from_plugin = 0;
    // Entry 0 of both lists is marked unused before the table is loaded again; the tests for empty
    // keep the index valid when a list has no entries.
    if (!ToolTable.arbors.empty()) ToolTable.arbors[0].present = 0;
    if (!ToolTable.lengths.empty()) ToolTable.lengths[0].kind = 0;
    load_tool_table();
    if (SaveSettings.view_t == 1) repaint_tool_window();
  }
  ToolTable.pocket0_from_file = 0;
  CurrentTool.from_plugin_file = 0;
  if (NccomPlugin.module && NccomPlugin.enabled == 1) {
    // Asked after the two marks above are cleared, so that what the plug-in's answer sets for the
    // new file is not wiped out.
    query_tool_plugin_for_file();
    if (WorkModel.state > 0 && DefineSettings.tool_display == 1) tool_refresh(window);
  }
}

// The fitting work: the check, the box, the pitch and the new grid. On a definition that
// ends without a grid the Work items enabled before the check are greyed again.
int define_fitting_work(void* window) {
  set_cursor(GdiResources.wait_cursor);
  enable_work_menu_items();
  int made = 0;
  // Each step needs the one before: no pitch is chosen and no grid allocated unless the box could
  // be sized.
  if (size_fitting_work_box(window)) {
    choose_work_pitch();
    made = allocate_fitting_work(window);
  }
  // A work that existed before is still there when the state is not 0, so its menu items stay
  // enabled.
  if (!made && WorkModel.state == 0) grey_work_menu_items(AppWindows.main_menu);
  return made;
}

void open_in_editor_when_asked(void* window) {
  // Goes back through dispatch_menu_command, where the editor command's own test applies: a file
  // read by a plug-in is not opened.
  if (!AppState.batch_mode && ExecEditorSettings.select_open)
    send_message(window, WM_COMMAND, kCmdEditor, 0);
}

// ---------------------------------------------------------------------------------------
// Setting files

int setting_file_command(void* window, unsigned id) {
  const int kind = id == kCmdToolTable ? 0 : id == kCmdController ? 1 : 4;
  // The path and the folder are references into the records, so the assignments below store the
  // choice for whichever of the three files was asked for.
  std::string& path = id == kCmdToolTable    ? DefinitionFiles.ttl_path
                      : id == kCmdController ? DefinitionFiles.ctl_path
                                             : DefinitionFiles.mtl_path;
  std::string& folder = id == kCmdToolTable    ? TableSettings.ttl_folder
                        : id == kCmdController ? TableSettings.ctl_folder
                                               : TableSettings.mtl_folder;
  if (AppState.dropped_file == 0) {
    // The dialog works on copies, so cancelling it leaves the stored path and folder as they were.
    std::string chosen = path, chosen_folder = folder;
    if (open_setting_file_dialog(window, kind, chosen_folder, chosen) != 1) return 0;
    path = chosen;
    folder = chosen_folder;
  } else {
    // A dropped file's path is already in the record and is loaded as it stands; the window comes
    // to the front because the drop started in another one.
    set_foreground_window(window);
  }
  if (id == kCmdToolTable) {
    load_tool_table();
  } else if (id == kCmdController) {
    load_ctl_file();
  } else {
    read_mtl_file();
    set_current_tool(CurrentTool.number, 1, 0.0);
    set_current_tool(CurrentTool.number, 0, WorkModel.pitch);
    if (SyncPlugin.module) {
      begin_screen_dc(window);
      draw_command_panel();
      end_screen_dc(window);
    }
  }
  // Cleared once the file is read; left set, it would make the next setting command skip its
  // dialog.
  AppState.dropped_file = 0;
  if (id == kCmdToolTable) {
    update_window_title(window);
    if (DefineSettings.sound == 1 && !AppState.batch_mode)
      play_table_sound(SOUND_TOOLCHG, SoundMode::once);
    tool_refresh(window);
  } else if (id == kCmdController) {
    work_set_sound();
    // A controller file repaints the whole window, where the other two kinds refresh the title and
    // the tool.
    invalidate_window(window);
    update_window(window);
  } else {
    update_window_title(window);
    work_set_sound();
    tool_refresh(window);
  }
  return 1;
}

// ---------------------------------------------------------------------------------------
// Small handlers

// The check switches: field, marks and the title (it shows the check letters).
struct CheckItem {
  unsigned id;
  int* field;
  int value;
};

int check_item_command(void* window, unsigned id) {
  // Ids of one group share a field and differ in the value, so an item sets its state outright:
  // kCmdArborCheckStop writes 3 to CheckModes.arbor, and choosing it twice changes nothing more.
  const CheckItem items[] = {
      {kCmdRapidCheckOff, &CheckModes.rapid, 0},
      {kCmdRapidCheckStop, &CheckModes.rapid, 1},
      {kCmdRapidCheckPause, &CheckModes.rapid, 2},
      {kCmdArborCheckOff, &CheckModes.arbor, 0},
      {kCmdArborCheckLength, &CheckModes.arbor, 1},
      {kCmdArborCheckCut, &CheckModes.arbor, 2},
      {kCmdArborCheckStop, &CheckModes.arbor, 3},
      {kCmdArborCheckPause, &CheckModes.arbor, 4},
      {kCmdEdgeCheckOff, &CheckModes.edge_length, 0},
      {kCmdEdgeCheckLength, &CheckModes.edge_length, 1},
      {kCmdEdgeCheckStop, &CheckModes.edge_length, 2},
      {kCmdEdgeCheckPause, &CheckModes.edge_length, 3},
      {kCmdTipCheckOff, &CheckModes.tip, 0},
      {kCmdTipCheckSize, &CheckModes.tip, 1},
      {kCmdTipCheckStop, &CheckModes.tip, 2},
      {kCmdTipCheckPause, &CheckModes.tip, 3},
  };
  for (const CheckItem& item : items) {
    if (item.id != id) continue;
    *item.field = item.value;
    // The field is written first, since the marks and the title's check letters are made from it.
    refresh_menu();
    update_window_title(window);
    return 1;
  }
  // 0 tells general_command that the id is none of these, and it goes on to the next table.
  return 0;
}

// Switches that only flip a setting and refresh the menu.
int switch_item_command(unsigned id) {
  // The field stays null for an id that is not one of the four, and null is how the function knows
  // to decline it.
  int* field = id == kCmdBoundaryBox          ? &DefineSettings.boundary_box
               : id == kCmdPathWhileMachining ? &DefineSettings.path_start
               : id == kCmdPathWithResult     ? &DefineSettings.path_result
               : id == kCmdPathPoints         ? &DefineSettings.construction_point
                                              : nullptr;
  if (!field) return 0;
  *field = *field ? 0 : 1;
  // Nothing is repainted here; the view on the screen stays as it is until something else draws
  // it.
  refresh_menu();
  return 1;
}

// Colour by tool pen or by cutting direction: groups 2 to 4 of the shade brushes again.
void color_mode_command(void* window, int mode) {
  // Choosing the mode already in force costs neither new brushes nor a redraw.
  if (DefineSettings.color_mode == mode) return;
  set_cursor(GdiResources.wait_cursor);
  DefineSettings.color_mode = mode;
  // Row 0 holds the colours of pens 1 to 3 and row 1 those of the three cutting directions; the
  // mode picks the row.
  const ColorIndex sources[2][3] = {{ColorIndex(1), ColorIndex(2), ColorIndex(3)},
                                    {COLOR_UP_CUT, COLOR_DOWN_CUT, COLOR_VERTICAL_CUT}};
  // The groups start 50 apart, so k = 0, 1 and 2 rebuild the brushes from 100, 150 and 200.
  for (int k = 0; k < 3; ++k)
    make_shade_brushes(100 + k * 50, ColorTable[size_t(sources[mode ? 1 : 0][k])]);
  trace_event("shade-groups:", mode);
  if (WorkModel.state > 0) {
    // Painted after the brushes are rebuilt, so the work on the screen takes the new colours.
    full_view_redraw(window);
    set_mode_cursor();
    work_set_sound();
  }
  refresh_menu();
  enable_work_menu_items();
  update_window_title(window);
}

// The companion windows shown and hidden by their menu marks.
void command_menu_window_command(void* window) {
  Rect main;
  get_window_rect(window, main);
  void* panel = AppWindows.command_menu;
  MenuItem item;
  // The menu mark decides the direction, not the window's visibility; an item that cannot be read
  // counts as unmarked, which shows the window.
  const bool marked =
      get_menu_item(AppWindows.main_menu, kCmdCommandMenu, MF_BYCOMMAND, item) &&
      (item.flags & MF_CHECKED);
  if (marked) {
    SaveSettings.view_p = 0;
    // The panel is hidden and its handle kept for the next showing, unlike the tool window, which
    // is destroyed and created anew.
    if (panel) show_window(panel, SW_HIDE);
  } else {
    SaveSettings.view_p = 1;
    if (panel) {
      const int inset = AppWindows.frame_dx - AppWindows.frame_border;
      Rect r;
      get_window_rect(panel, r);
      // The panel sits in the main window's lower right corner. With main.right 1000, a width of
      // 200, frame_dx 8 and frame_border 4 the inset is 4 and x is 804.
      int x = main.right - AppWindows.command_menu_width + inset;
      int y = main.bottom - AppWindows.command_menu_height + inset;
      keep_companion_on_desktop(r.width(), r.height(), x, y);
      move_window(panel, x, y, r.width(), r.height(), 1);
      // SW_SHOWNA shows the panel without activating it, and the set_focus at the end keeps the
      // keys going to the main window.
      show_window(panel, SW_SHOWNA);
    }
  }
  refresh_menu();
  set_focus(window);
}

void tool_dialog_command(void* window) {
  Rect main;
  get_window_rect(window, main);
  MenuItem item;
  const bool marked =
      get_menu_item(AppWindows.main_menu, kCmdToolDisplayDialog, MF_BYCOMMAND, item) &&
      (item.flags & MF_CHECKED);
  if (marked) {
    if (AppWindows.tool_dialog) destroy_window(AppWindows.tool_dialog);
    // The handle is dead after the destroy, so it is cleared at once; the rest of the program
    // tests it before use.
    AppWindows.tool_dialog = nullptr;
    SaveSettings.view_t = 0;
  } else {
    AppWindows.tool_dialog = create_tool_display_window(window);
    if (void* d = AppWindows.tool_dialog) {
      Rect r;
      get_window_rect(d, r);
      // A size of 0 means that no tool window has been measured yet, as when the program started
      // with it switched off; on_create takes the size otherwise.
      if (AppWindows.tool_dialog_width == 0) {
        AppWindows.tool_dialog_width = r.width();
        AppWindows.tool_dialog_height = r.height();
      }
      // Hidden while it is moved, so it does not flash at the place where it was created.
      show_window(d, SW_HIDE);
      const int inset = AppWindows.frame_dx - AppWindows.frame_border;
      // Leaves room for the command panel on its right, shown or not: with main.right 1000, widths
      // 200 and 150 and an inset of 4, x is 654.
      int x = main.right - AppWindows.command_menu_width - AppWindows.tool_dialog_width + inset;
      int y = main.bottom - AppWindows.tool_dialog_height + inset;
      keep_companion_on_desktop(r.width(), r.height(), x, y);
      move_window(d, x, y, r.width(), r.height(), 1);
      show_window(d, SW_SHOWNA);
    }
    SaveSettings.view_t = 1;
  }
  refresh_menu();
}

// The pitch dialog: a changed pitch waits for the next definition while a work exists.
void pitch_command(void* window) {
  if (dialog_box(kDialogPitch, window, pitch_dialog_proc) == IDOK) {
    if (WorkModel.state > 0) {
      // The existing grid was made with WorkModel.pitch, so that value stays; the message appears
      // when the new setting really differs from it.
      if (DefineSettings.work_pitch != WorkModel.pitch)
        message_box(AppState.english_ui ? "Work pitch is reflected, When redefining work."
                                        : "被切削材の精度は、再定義時に反映されます。",
                    "QUARVE2000", MB_OK | MB_TOPMOST);
    } else {
      // Without a grid nothing depends on the old pitch, so it changes at once. Its stored square
      // has to change with it, and the tool is set up again for the new pitch.
      WorkModel.pitch = DefineSettings.work_pitch;
      WorkModel.pitch_squared = WorkModel.pitch * WorkModel.pitch;
      set_current_tool(CurrentTool.number, 0, WorkModel.pitch);
    }
  }
  // Done after OK and after Cancel, since the cell was pressed to open the dialog in both cases.
  redraw_panel_cell(window, kPanelCellPitch);
}

void control_point_command(void* window) {
  // The dialog edits a copy, so Cancel leaves the tool where it was.
  ControlPointEdit = {ToolPosition[0], ToolPosition[1], ToolPosition[2]};
  if (dialog_box(kDialogControlPoint, window, control_point_dialog_proc) == IDOK) {
    set_cursor(GdiResources.wait_cursor);
    ToolPosition[0] = ControlPointEdit.x;
    ToolPosition[1] = ControlPointEdit.y;
    ToolPosition[2] = ControlPointEdit.z;
    begin_screen_dc(window);
    draw_position_cells(1);
    copy_view_to_window();  // the old tool erased
    if (WorkModel.state > 0 && DefineSettings.tool_display == 1) {
      const double p[3] = {ToolPosition[0], ToolPosition[1], ToolPosition[2]};
      // The outline is projected for the new position before it is drawn. It goes onto the window
      // after the copy from the back buffer, which would otherwise erase it again.
      project_tool_outline(p);
      draw_tool(ViewSurface.window_dc);
    }
    // The copy wiped the gizmo as well, so it is drawn again even when no tool is shown.
    draw_axis_gizmo(ViewSurface.window_dc);
    end_screen_dc(window);
  }
  redraw_panel_cell(window, kPanelCellControlPoint);
}

// The right-button tool menu: the left-button tool, its cursor, the stroke buffer.
int popup_tool_command(unsigned id) {
  // Pairs a menu id with the left button's mode and the resource number of that mode's cursor.
  struct Tool {
    unsigned id;
    int mode, cursor;
  };
  static constexpr Tool kTools[] = {
      {kCmdHandProbe, 1, 248},          {kCmdHandWelding, 2, 249},
      {kCmdHandGrinder, 3, 241},        {kCmdHandSandpaper, 4, 246},
      {kCmdHandNcSearch, 5, 240},       {kCmdHandBrush, 6, 240},
      {kCmdHandSpatula, 7, 240},        {kCmdHandWatchFirstCut, 8, 240},
      {kCmdHandWatchEveryCut, 9, 240},  {kCmdHandViewRotation, 11, 247},
      {kCmdHandLightDirection, 14, 257}};
  for (const Tool& t : kTools) {
    if (t.id != id) continue;
    MouseState.mode = t.mode;
    MouseState.popup_open = 0;
    // The two watch items differ in mode, 8 or 9, and in this flag; the other tools leave the flag
    // as it was.
    if (id == kCmdHandWatchFirstCut) MouseState.first_cut_only = 1;
    if (id == kCmdHandWatchEveryCut) MouseState.first_cut_only = 0;
    set_cursor(load_cursor(t.cursor));
    // View rotation (11) and light direction (14) leave the collected points alone. For the modes
    // up to 9 a new tool starts with an empty stroke, unless Ctrl is held to carry the earlier
    // points over.
    if (t.mode <= 9) {
      if (!key_is_down(VK_CONTROL)) StrokeBuffer.count = 0;
      draw_measured_point_cells();
    }
    return 1;
  }
  return 0;
}

void sound_switch_command() {
  DefineSettings.sound = DefineSettings.sound ? 0 : 1;
  // Switching on loads the sounds before one is asked for; switching off also cuts short a sound
  // that is playing.
  if (DefineSettings.sound) load_sounds();
  else sound_stop();
  refresh_menu();
}


void paint_path_output_command(void* window) {
  std::string path = NcOutputState.stroke_nc_path;
  // The dialog works on a copy of the path, so the stored one changes only with a confirmed
  // choice.
  if (save_file_dialog(window, kSaveNcData, NcDataSettings.nc_folder, path) != 1) return;
  // Stored before the write, because write_paint_path_nc is given no path.
  NcOutputState.stroke_nc_path = path;
  set_cursor(GdiResources.wait_cursor);
  write_paint_path_nc();
}

// The general chain: 0 handled, -1 not.
intptr_t general_command(void* window, unsigned id) {
  // Each of the three tables answers 0 for an id it does not hold, so the switch below sees what
  // none of them took.
  if (check_item_command(window, id) || switch_item_command(id) || popup_tool_command(id))
    return 0;
  switch (id) {
    case kCmdExit: close_main_window(window); return 0;
    case kCmdToolTable:
    case kCmdController:
    case kCmdMachine: setting_file_command(window, id); return 0;
    case kCmdDisableNcCommentPlugin:
      NccomPlugin.enabled = NccomPlugin.enabled ? 0 : 1;
      refresh_menu();
      if (NccomPlugin.enabled) {
        // Switched on, the plug-in is asked about the current file; switched off, the tool table
        // is read again in place of what the plug-in gave. Either way the tool is redrawn
        // afterwards.
        query_tool_plugin_for_file();
      } else {
        load_tool_table();
        AppState.dropped_file = 0;
        update_window_title(window);
      }
      tool_refresh(window);
      return 0;
    case kCmdCommandMenu: command_menu_window_command(window); return 0;
    // The menu item acts as the T key, so one piece of code does the switching for both.
    case kCmdToolDisplay: post_message(window, WM_KEYDOWN, uintptr_t('T'), 0); return 0;
    case kCmdToolDisplayDialog: tool_dialog_command(window); return 0;
    case kCmdAxesDisplay:
      if (DefineSettings.basic_axis == 1) {
        DefineSettings.basic_axis = 0;
        // The axes were drawn straight onto the window and are not in the back buffer, so copying
        // the buffer removes them without drawing the work again.
        copy_view_to_screen(window);
      } else {
        DefineSettings.basic_axis = 1;
        begin_screen_dc(window);
        draw_origin_axes_on(ViewSurface.window_dc);
        end_screen_dc(window);
      }
      refresh_menu();
      return 0;
    case kCmdProgressBar:
      DefineSettings.progress_bar = DefineSettings.progress_bar ? 0 : 1;
      // A progress window that is open when the setting goes off is closed now, without waiting
      // for its run to end.
      if (DefineSettings.progress_bar == 0) close_progress_window();
      refresh_menu();
      return 0;
    case kCmdDiscoloration:
      // The template has to be registered before dialog_box asks for it by its id.
      register_color_dialog_templates();
      if (dialog_box(kDialogDiscoloration, window, discoloration_dialog_proc) == IDOK &&
          DefineSettings.discoloration_upper >= DefineSettings.discoloration_lower) {
        full_view_redraw(window);
        set_mode_cursor();
        work_set_sound();
      }
      return 0;
    case kCmdColors:
      register_color_dialog_templates();
      if (dialog_box(kDialogColors, window, color_dialog_proc) == IDOK) {
        full_view_redraw(window);
        set_mode_cursor();
        work_set_sound();
      }
      return 0;
    case kCmdColorByPen: color_mode_command(window, 0); return 0;
    case kCmdColorByDirection: color_mode_command(window, 1); return 0;
    case kCmdDifferenceAlways:
      if (DefineSettings.difference_mode == 0) {
        DefineSettings.difference_mode = 1;
        refresh_menu();
        // Without a basic model on display there is no difference to show, so the setting changes
        // with no redraw.
        if (BasicModel.display_state > 0) full_view_redraw(window);
      }
      return 0;
    case kCmdDifferenceTemporary:
      if (DefineSettings.difference_mode == 1) {
        DefineSettings.difference_mode = 0;
        refresh_menu();
      }
      return 0;
    case kCmdAutoResize: dialog_box(kDialogAutoResize, window, auto_resize_dialog_proc); return 0;
    case kCmdExpandRate: dialog_box(kDialogExpandRate, window, expand_rate_dialog_proc); return 0;
    case kCmdSound: sound_switch_command(); return 0;
    case kCmdPitch: pitch_command(window); return 0;
    case kCmdHandToolParams: dialog_box(kDialogHandToolParams, window, hand_tool_params_dialog_proc); return 0;
    case kCmdInitialCondition: dialog_box(kDialogInitialCondition, window, initial_condition_dialog_proc); return 0;
    case kCmdControlPoint: control_point_command(window); return 0;
    case kCmdRadiusOffsets:
    case kCmdLengthOffsets:
      // One dialog procedure serves both offset tables and reads here which one to show, so this
      // is set before the dialog opens.
      OffsetDialogState.h_mode = id == kCmdLengthOffsets ? 1 : 0;
      dialog_box(kDialogOffsetCodes, window, offset_codes_dialog_proc);
      redraw_panel_cell(window, id == kCmdLengthOffsets ? kPanelCellHCodes : kPanelCellDCodes);
      return 0;
    case kCmdWorkCoordinates:
      dialog_box(kDialogWorkCoordinates, window, work_coordinates_dialog_proc);
      redraw_panel_cell(window, kPanelCellWorkCoordinates);
      return 0;
    case kCmdPaintPathOutput: paint_path_output_command(window); return 0;
    case kCmdHelp: show_help_page(window); return 0;
    case kCmdVersion:
      register_version_dialog_template();
      dialog_box(kDialogVersion, window, version_dialog_proc);
      return 0;
    // Comes back through dispatch_menu_command to on_command, which hands the message to the
    // default procedure.
    default: return -1;
  }
}

}  // namespace

// Takes the NC file from the dialog, the command line or a drop, then either defines a fitting
// work for it or checks the program against the work there is. The result is non-zero only when a
// new work was made: a program accepted for an existing work gives 0, as do a cancelled dialog, a
// missing file and a run in progress.
int select_nc_data(void* window, unsigned id) {
  if (RunState.run_mode > kRunIdle) {
    // A run holds the interpreter and the grid: nothing changes under it.
    AppState.dropped_file = 0;
    return 0;
  }
  const std::string pattern = profile_get_string("NCdata", "Target_NCfile", "*.NC",
                                                 AppPaths.ini_path, 4096);
  int chosen = 0;
  if (!CommandLineRequest.nc_given && !AppState.dropped_file) {
    // The file pattern from the INI file stands in for a path, so the dialog opens as a filter
    // with no file chosen; the selection is stored only after OK.
    std::string folder = NcDataSettings.nc_folder, path = pattern;
    chosen = open_nc_file_dialog(window, folder, path) == 1 ? 1 : 0;
    if (chosen) {
      NcSelection.path = path;
      NcDataSettings.nc_folder = folder;
      NcSelection.reader_slot = reader_slot_of(NcSelection.path);
    }
  } else {
    // Found from the name as given, before the search, because it decides whether find_nc_file may
    // add ".NC".
    NcSelection.reader_slot = reader_slot_of(NcSelection.path);
    if (AppState.dropped_file == 1) {
      // A dropped file's path is taken as it stands; the search below is for a name from the
      // command line.
      set_foreground_window(window);
    } else {
      bool refused = false;
      const std::string found =
          find_nc_file(NcSelection.path, NcSelection.reader_slot < 0, &refused);
      if (found.empty()) {
        report_missing_nc(window, refused);
        // Leaves before the reset, so the line counters and the tool still belong to the earlier
        // program.
        return 0;
      }
      NcSelection.path = found;
    }
  }
  reset_for_new_program(window);
  // Reached with nothing chosen when the dialog was cancelled: the path and the reader are still
  // those from before.
  if (!chosen && !CommandLineRequest.nc_given && !AppState.dropped_file) return 0;

  enable_nc_menu_items(AppWindows.main_menu);
  // 0 becomes 1 with the first program and 2 with each later one; the editor command needs it
  // above 0.
  NcSelection.loaded = NcSelection.loaded == 0 ? 1 : 2;
  AppState.dropped_file = 0;
  if (!AppState.batch_mode) {
    update_window_title(window);
    CommandPanel.nc_strip_mode = 1;
    begin_screen_dc(window);
    draw_nc_info_cells();
    end_screen_dc(window);
  }
  if (SubprogramIndex.enabled) {
    // The time noted for the previous file is forgotten first, so that it cannot stand for the new
    // one.
    SubprogramIndex.file_time = 0;
    preload_nc_file();
  }
  int made = 0;
  // A work that was dropped together with the program is kept, so no fitting work is considered
  // and the program is checked against it.
  if (!AppState.work_dropped_with_nc &&
      decide_fitting_work(window, id) == 1) {
    made = define_fitting_work(window);
    // A definition that failed and a program that did not pass its check both end here without
    // opening the editor.
    if (!made) return 0;
  } else if (!check_program_for_run(window)) {
    return 0;
  }
  open_in_editor_when_asked(window);
  return made;
}

int verify_report_command(void* window, intptr_t argument) {
  // As in select_nc_data, a command that arrives while a run is in progress does nothing, and the
  // dispatcher still counts it as handled.
  if (RunState.run_mode > kRunIdle) return 0;
  return report_with_check(window, argument != 0 ? 1 : 0);
}

// The result says that the id belongs here, not that the work changed: a handler that declined or
// was cancelled still gives 1, and the dispatcher looks no further.
int work_menu_command(void* window, unsigned id, intptr_t argument) {
  switch (id) {
    case kCmdLoadWork:
    case kCmdLoadSwing:
    // The three load commands share one handler, which tells them apart by the id passed on.
    case kCmdLoadReverse: load_work_command(window, id); return 1;
    case kCmdSaveWork: save_work_command(window, int(argument)); return 1;
    case kCmdDefineWorkTwoPoints: define_work_two_points(window); return 1;
    case kCmdDefineWorkFromOrigin: define_work_from_origin(window); return 1;
    case kCmdOffsetWork: offset_work_command(window, argument); return 1;
    case kCmdImageSave: image_save_command(window); return 1;
    case kCmdPrint: print_command(window); return 1;
    case kCmdRotateWork: rotate_work_command(window, argument); return 1;
    case kCmdMoveWork: move_work_command(window, argument); return 1;
    case kCmdXyzCutWork: xyz_cut_command(window); return 1;
    case kCmdPaintAll: paint_all_command(window); return 1;
    case kCmdRemovePaint: remove_paint_command(window); return 1;
    case kCmdRemovePenColor: remove_pen_command(window, argument); return 1;
    case kCmdRemovedVolume: removed_volume_command(window); return 1;
    case kCmdMergeModel: merge_model_command(window, argument); return 1;
    case kCmdThinWork: thin_work_command(window); return 1;
    case kCmdEmphasis: emphasis_command(window, argument); return 1;
    case kCmdChooseBasicModel: choose_basic_model_command(window); return 1;
    case kCmdDifferencePaint: difference_paint_command(window); return 1;
    case kCmdModifierSlot0:
    case kCmdModifierSlot1:
    case kCmdModifierSlot2:
      // A basic model is loaded for the plug-in only when there is a work; the plug-in itself runs
      // in both cases.
      if (WorkModel.state > 0)
        load_basic_model_for_plugin(window, ModPluginTable.get_basic_model,
                                    int(id - kCmdModifierSlot0));
      // The slot is the distance from the first id, so the three ids must stay consecutive and in
      // order: kCmdModifierSlot2 gives 2.
      run_modifier_plugin(window, int(id - kCmdModifierSlot0));
      return 1;
    default: return 0;
  }
}

void show_help_page(void* window) {
  const bool en = AppState.english_ui != 0;
  const std::string& path = AppPaths.help_path;
  // Tested first, so that a missing file gets its own message and show_document's text is left for
  // a file that is there but cannot be shown.
  if (path.empty() || !file_exists(path)) {
    message_box_owned(window, path,
                      en ? "The help file does not exist." : "ヘルプファイルが存在しません",
                      MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
    return;
  }
  // The document goes to the desktop's opener as one argument; no shell.
  show_document(window, path, en,
                en ? "The help file cannot be shown." : "ヘルプファイルを表示できません");
}

intptr_t dispatch_menu_command(void* window, unsigned id, intptr_t argument) {
  trace_event("command:", id);
  // Both sets are registered on every command, ahead of the routing, since handlers in several
  // groups open dialogs by id.
  register_settings_dialog_templates();
  register_work_dialog_templates();
  if (id == kCmdSelectNc || id == kCmdSelectNcAndWork) {
    select_nc_data(window, id);
    // What the selection returned is dropped: for the window procedure the command is handled,
    // whether or not a file was loaded.
    return 0;
  }
  if (id == kCmdVerifyReport) {
    verify_report_command(window, argument);
    return 0;
  }
  if (id == kCmdEditor) {
    // The editor opens a loaded file of the built-in reader; with a plug-in's file the command is
    // taken and does nothing.
    if (NcSelection.loaded > 0 && NcSelection.reader_slot < 0) open_in_editor(window);
    return 0;
  }
  // Smaller ids skip the work commands. A larger one that the switch there does not know gives 0
  // and goes on to the groups below.
  if (id >= kCmdLoadWork && work_menu_command(window, id, argument)) return 0;
  switch (id) {
    case kCmdRealMachining:
    case kCmdSkipMachining:
    case kCmdResultMachining:
    case kCmdToolTipPath:
    case kCmdCommandPointPath:
    case kCmdOptimisedOutput: run_machining(window, id); return 0;
    case kCmdFastSkipMachining:
    case kCmdFastResultMachining: run_fast_machining(window, id); return 0;
    case kCmdSimulatorSlot0:
    case kCmdSimulatorSlot1:
    case kCmdSimulatorSlot2:
      // The slot is noted even without a work, but the plug-in runs only when there is one.
      SimPluginTable.selected = int(id - kCmdSimulatorSlot0);
      if (WorkModel.state > 0) run_simulator_plugin(window);
      return 0;
    default: break;
  }
  // Asked before general_command, whose answer is final: its -1 is the only way this function
  // reports an unknown id.
  if (run_option_command(window, id)) return 0;
  return general_command(window, id);
}
