// quarve-dump settings INI: reads the INI file as start-up does (no command-line options)
// and prints every record field the INI reader fills.
#include <cstdio>

#include "app/definition_loads.h"
#include "platform/paths.h"
#include "platform/processors.h"
#include "records/app.h"
#include "records/app_hand_tool.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/run.h"
#include "records/view.h"
#include "records/workfile.h"
#include "dump_common.h"

namespace {

// Puts the four edges into one text value in the order left, top, right, bottom, so a rectangle
// takes one line: edges 10, 20, 110 and 40 print as (10,20,110,40). The numbers are the stored
// edges, and nothing is converted to a width or height.
void print_rect(const std::string& name, const PanelRect& r) {
  print_text(name, "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                       std::to_string(r.right) + "," + std::to_string(r.bottom) + ")");
}

// A template so that rectangle arrays of different lengths share one function. print_each calls
// print_rect with a name and one element at a time, so the elements have to be PanelRect or
// convert to it.
template <class Array>
void print_rects(const std::string& name, const Array& rects) {
  print_each(name, rects, print_rect);
}

// Prints the locations from three records: AppPaths, the folders in TableSettings and the full
// paths in DefinitionFiles. The values are those found after load_ini_settings has returned, so
// ini_name is whatever the load left of the argument that dump_settings stored there.
void print_paths() {
  const AppPathsRecord& a = AppPaths;
  print_text("AppPaths.start_folder", a.start_folder);
  print_text("AppPaths.program_folder", a.program_folder);
  print_text("AppPaths.program_path", a.program_path);
  print_text("AppPaths.ini_name", a.ini_name);
  print_text("AppPaths.ini_path", a.ini_path);
  print_text("AppPaths.help_path", a.help_path);
  // Folders and file paths follow in the same ttl, ctl, mtl order, so each path can be compared
  // with its folder three lines above.
  print_text("TableSettings.ttl_folder", TableSettings.ttl_folder);
  print_text("TableSettings.ctl_folder", TableSettings.ctl_folder);
  print_text("TableSettings.mtl_folder", TableSettings.mtl_folder);
  print_text("DefinitionFiles.ttl_path", DefinitionFiles.ttl_path);
  print_text("DefinitionFiles.ctl_path", DefinitionFiles.ctl_path);
  print_text("DefinitionFiles.mtl_path", DefinitionFiles.mtl_path);
}

// Apart from the strip mode, the fields printed here are rectangles. A single one goes through
// print_rect and an array through print_rects, and the order of the lines is fixed by the calls,
// not by the layout of the record.
void print_command_panel() {
  const CommandPanelRecord& p = CommandPanel;
  print_int("CommandPanel.nc_strip_mode", p.nc_strip_mode);
  print_rect("CommandPanel.background", p.background);
  print_rect("CommandPanel.nc_strip_first", p.nc_strip_first);
  print_rect("CommandPanel.nc_strip_second", p.nc_strip_second);
  print_rect("CommandPanel.controller_name", p.controller_name);
  print_rect("CommandPanel.control_point_caption", p.control_point_caption);
  // The plus and minus jog buttons are separate arrays, as are the axis names and values below.
  // Elements with the same index can be matched across the output, but each array is printed whole
  // before the next begins.
  print_rects("CommandPanel.jog_plus", p.jog_plus);
  print_rects("CommandPanel.jog_minus", p.jog_minus);
  print_rects("CommandPanel.position_axis", p.position_axis);
  print_rects("CommandPanel.position_value", p.position_value);
  print_rect("CommandPanel.radius_offsets", p.radius_offsets);
  print_rect("CommandPanel.length_offsets", p.length_offsets);
  print_rect("CommandPanel.work_coordinates", p.work_coordinates);
  print_rect("CommandPanel.sync_get", p.sync_get);
  print_rect("CommandPanel.sync_put", p.sync_put);
  print_rect("CommandPanel.stop_m01", p.stop_m01);
  print_rect("CommandPanel.single_block", p.single_block);
  print_rect("CommandPanel.defined_stop", p.defined_stop);
  print_rect("CommandPanel.no_stop", p.no_stop);
  print_rect("CommandPanel.go", p.go);
  print_rect("CommandPanel.escape", p.escape);
  print_rect("CommandPanel.measured_caption", p.measured_caption);
  print_rects("CommandPanel.measured_labels", p.measured_labels);
  print_rects("CommandPanel.measured_values", p.measured_values);
  print_rect("CommandPanel.work_caption", p.work_caption);
  print_rect("CommandPanel.pitch", p.pitch);
  print_rects("CommandPanel.work_labels", p.work_labels);
  print_rects("CommandPanel.work_values", p.work_values);
}

// Covers the work data, which the loader spreads over four records: DmfDataSettings, WorkBox,
// BasicModel and NcDataSettings. Each printed name carries its record, so a line leads straight to
// the variable that holds the value.
void print_dmfdata() {
  const DmfDataSettingsRecord& d = DmfDataSettings;
  print_text("DmfDataSettings.work_folder", d.work_folder);
  print_int("DmfDataSettings.save_level", d.save_level);
  print_int("DmfDataSettings.keep_undo_copy", d.keep_undo_copy);
  print_int("DmfDataSettings.keep_line_numbers", d.keep_line_numbers);
  print_int("DmfDataSettings.stl_filter", d.stl_filter);
  print_int("DmfDataSettings.bottom_filter", d.bottom_filter);
  print_int("DmfDataSettings.stl_check", d.stl_check);
  print_int("DmfDataSettings.integer_values", d.integer_values);
  // The lambda takes each element as an int before handing it to print_int, which fixes the
  // conversion here whatever integer type the array stores.
  print_each("DmfDataSettings.initial_size2_side", d.initial_size2_side,
             [](const std::string& n, int v) { print_int(n, v); });
  print_numbers("DmfDataSettings.initial_size2_length", d.initial_size2_length);
  // The offsets form a table of rows, so the row number goes into the name and print_numbers
  // prints the values of that row. The bound of 3 is written out here and has to follow the record
  // if the number of rows changes.
  for (size_t a = 0; a < 3; ++a)
    print_numbers(indexed("DmfDataSettings.initial_size2_offsets", a),
                  d.initial_size2_offsets[a]);
  print_int("DmfDataSettings.basic_model_requested", d.basic_model_requested);
  print_int("DmfDataSettings.share_mode", d.share_mode);
  print_text("DmfDataSettings.share_name", d.share_name);
  print_int("DmfDataSettings.sync_display", d.sync_display);
  // The box is printed as two corners, first the three minimum values and then the three maximum
  // ones. They are shown as stored, without a test that a minimum lies below its maximum.
  print_number("WorkBox.xmin", WorkBox.xmin);
  print_number("WorkBox.ymin", WorkBox.ymin);
  print_number("WorkBox.zmin", WorkBox.zmin);
  print_number("WorkBox.xmax", WorkBox.xmax);
  print_number("WorkBox.ymax", WorkBox.ymax);
  print_number("WorkBox.zmax", WorkBox.zmax);
  print_text("BasicModel.file_name", BasicModel.file_name);
  print_text("NcDataSettings.nc_folder", NcDataSettings.nc_folder);
}

// Prints two records in turn, first where and how the result files are written, then the
// optimisation settings. Folders and suffixes are printed as separate values and are not joined
// into a file name, so no output file is opened or created by this function.
void print_output_and_optimize() {
  const OutputDataSettingsRecord& o = OutputDataSettings;
  print_text("OutputDataSettings.log_folder", o.log_folder);
  print_text("OutputDataSettings.length_folder", o.length_folder);
  print_text("OutputDataSettings.verify_folder", o.verify_folder);
  print_text("OutputDataSettings.verify_suffix", o.verify_suffix);
  print_int("OutputDataSettings.length_append", o.length_append);
  print_int("OutputDataSettings.verify_append", o.verify_append);
  print_int("OutputDataSettings.length_naming", o.length_naming);
  print_int("OutputDataSettings.verify_naming", o.verify_naming);
  print_int("OutputDataSettings.machine_type", o.machine_type);

  const OptimizeSettingsRecord& p = OptimizeSettings;
  // From here on p stands for OptimizeSettings. Switches and modes are printed as plain integers,
  // so a mode with more than two values keeps its number, while the approach speed and escape
  // sizes go through print_number.
  print_int("OptimizeSettings.v_value", p.v_value);
  print_int("OptimizeSettings.opt_cut", p.opt_cut);
  print_int("OptimizeSettings.opt_aircut", p.opt_aircut);
  print_int("OptimizeSettings.cut_data", p.cut_data);
  print_int("OptimizeSettings.cut_data_name_mode", p.cut_data_name_mode);
  print_text("OptimizeSettings.cut_data_suffix_txt", p.cut_data_suffix_txt);
  print_text("OptimizeSettings.cut_data_suffix_bin", p.cut_data_suffix_bin);
  print_int("OptimizeSettings.opt_nc", p.opt_nc);
  print_int("OptimizeSettings.opt_nc_name_mode", p.opt_nc_name_mode);
  print_text("OptimizeSettings.opt_nc_suffix", p.opt_nc_suffix);
  print_number("OptimizeSettings.v_approach", p.v_approach);
  print_number("OptimizeSettings.escape_width", p.escape_width);
  print_number("OptimizeSettings.escape_height", p.escape_height);
  print_text("OptimizeSettings.opt_nc_folder", p.opt_nc_folder);
  print_text("OptimizeSettings.cut_data_folder", p.cut_data_folder);
  print_int("OptimizeSettings.peak_filter", p.peak_filter);
}

// The longest group, because these settings do not all live in DefineSettings: light angles,
// colours, positions, pitches, hand tools, check modes and thread counts have records of their
// own. They are printed between the related DefineSettings fields, so the order here is by subject
// and not by record.
void print_define() {
  const DefineSettingsRecord& d = DefineSettings;
  print_numbers("DefineSettings.light_vector", d.light_vector);
  print_numbers("ViewState.light_angles", ViewState.light_angles);
  print_int("DefineSettings.optimize_drawing", d.optimize_drawing);
  print_number("DefineSettings.optimize_dots", d.optimize_dots);
  print_int("DefineSettings.mesh_mode", d.mesh_mode);
  print_int("DefineSettings.display_guidance", d.display_guidance);
  print_int("DefineSettings.target_area_on", d.target_area_on);
  print_numbers("DefineSettings.target_area", d.target_area);
  print_int("DefineSettings.color_mode", d.color_mode);
  print_int("DefineSettings.tool_top_color_mode", d.tool_top_color_mode);
  // The colour for the tool top in use is left out, but the others keep their real table index, so
  // the output has a gap there. With that constant at 5, for example, the line for index 4 would
  // be followed by the one for index 6.
  for (size_t i = 0; i < ColorTable.size(); ++i)
    if (i != COLOR_TOOL_TOP_IN_USE) print_color(indexed("ColorTable", i), ColorTable[i]);
  print_number("DefineSettings.work_margin_x", d.work_margin_x);
  print_number("DefineSettings.work_margin_y", d.work_margin_y);
  print_number("DefineSettings.work_margin_z", d.work_margin_z);
  // ToolPosition is working state that the moves dump changes after every path move. No NC program
  // runs here, so this line shows the position as the load left it.
  print_numbers("ToolPosition", ToolPosition);
  print_int("DefineSettings.new_control_point_d", d.new_control_point_d);
  print_int("DefineSettings.new_control_point", d.new_control_point);
  // The point is held twice, in DefineSettings and in the global SpecifiedPoint. Both are printed
  // so that a difference between them shows up in the output.
  print_numbers("DefineSettings.specified_point_d", d.specified_point_d);
  print_numbers("SpecifiedPoint", SpecifiedPoint);
  print_int("DefineSettings.tool_base_point", d.tool_base_point);
  print_number("DefineSettings.minimum_work_pitch", d.minimum_work_pitch);
  // WorkModel.pitch and DefineSettings.work_pitch are separate variables and may differ. The
  // profile dump passes the one in WorkModel to set_current_tool for the cutting tool, so a change
  // to just the other does not reach that call.
  print_number("WorkModel.pitch", WorkModel.pitch);
  print_number("DefineSettings.work_pitch", d.work_pitch);
  print_int("DefineSettings.work_pitch_auto", d.work_pitch_auto);
  print_int("DefineSettings.work_node_limit", d.work_node_limit);
  print_int("DefineSettings.memory_limit_mb", d.memory_limit_mb);
  // This is also the step that the moves dump hands to for_each_nurbs_sample, so a different value
  // here changes the samples printed there for a NURBS curve.
  print_number("DefineSettings.move_pitch", d.move_pitch);
  print_int("DefineSettings.move_pitch_auto", d.move_pitch_auto);
  print_number("DefineSettings.move_pitch_factor", d.move_pitch_factor);

  // Width is common to the five hand tools, but the second size is a height for welding and a
  // depth for grinder and paper, and brush and spatula have a width alone. The names are therefore
  // spelled out one by one instead of being built in a loop.
  const HandToolParamsRecord& h = HandToolParams;
  print_number("HandToolParams.welding_height", h.welding_height);
  print_number("HandToolParams.welding_width", h.welding_width);
  print_int("HandToolParams.welding_pen", h.welding_pen);
  print_number("HandToolParams.grinder_depth", h.grinder_depth);
  print_number("HandToolParams.grinder_width", h.grinder_width);
  print_int("HandToolParams.grinder_pen", h.grinder_pen);
  print_number("HandToolParams.paper_depth", h.paper_depth);
  print_number("HandToolParams.paper_width", h.paper_width);
  print_int("HandToolParams.paper_pen", h.paper_pen);
  print_number("HandToolParams.brush_width", h.brush_width);
  print_number("HandToolParams.spatula_width", h.spatula_width);

  const CheckModesRecord& c = CheckModes;
  print_int("CheckModes.rapid", c.rapid);
  print_int("CheckModes.arbor", c.arbor);
  print_int("CheckModes.edge_length", c.edge_length);
  print_int("CheckModes.tip", c.tip);
  print_int("CheckModes.spindle", c.spindle);
  print_int("CheckModes.any_pause", c.any_pause);
  print_int("DefineSettings.length_type", d.length_type);
  print_number("DefineSettings.spindle_speed_min", d.spindle_speed_min);
  print_number("DefineSettings.spindle_speed_max", d.spindle_speed_max);
  print_number("DefineSettings.rapid_feedrate", d.rapid_feedrate);
  print_int("DefineSettings.tool_clearance_mode", d.tool_clearance_mode);
  print_number("DefineSettings.tool_clearance", d.tool_clearance);
  print_int("DefineSettings.arbor_clearance_mode", d.arbor_clearance_mode);
  print_number("DefineSettings.arbor_clearance", d.arbor_clearance);
  print_int("DefineSettings.path_start", d.path_start);
  print_int("DefineSettings.path_result", d.path_result);
  print_int("DefineSettings.tool_display", d.tool_display);
  print_int("DefineSettings.construction_point", d.construction_point);
  print_int("DefineSettings.boundary_box", d.boundary_box);
  print_int("DefineSettings.basic_axis", d.basic_axis);
  print_int("DefineSettings.progress_bar", d.progress_bar);
  print_text("DefineSettings.progress_name", d.progress_name);
  print_int("DefineSettings.update", d.update);
  print_int("DefineSettings.sound", d.sound);
  print_int("DefineSettings.ignore_g00", d.ignore_g00);
  print_int("DefineSettings.difference_mode", d.difference_mode);
  print_int("DefineSettings.cut_thread_slices", d.cut_thread_slices);
  // The thread and band counts are read from CutWorkerPool, not from DefineSettings, so these
  // lines show what the pool record holds after loading. The slice setting just above is a
  // separate value.
  print_int("CutWorkerPool.cut_threads", CutWorkerPool.cut_threads);
  print_int("CutWorkerPool.dilation_bands", CutWorkerPool.dilation_bands);
  print_int("CutWorkerPool.dilation_threads", CutWorkerPool.dilation_threads);
  print_int("DefineSettings.volume_unit_m3", d.volume_unit_m3);
  print_number("DefineSettings.offset_value", d.offset_value);
  print_int("DefineSettings.stop_key", d.stop_key);
  print_int("DefineSettings.escape_key", d.escape_key);
  print_int("DefineSettings.perspective", d.perspective);
  print_int("DefineSettings.discoloration_mode", d.discoloration_mode);
  print_number("DefineSettings.discoloration_upper", d.discoloration_upper);
  print_number("DefineSettings.discoloration_lower", d.discoloration_lower);
  print_int("DefineSettings.difference_area", d.difference_area);
  print_number("DefineSettings.difference_margin", d.difference_margin);
  print_int("DefineSettings.difference_direction", d.difference_direction);
  print_int("DefineSettings.difference_uses_pen", d.difference_uses_pen);
  print_int("DefineSettings.difference_pen", d.difference_pen);
  print_int("DefineSettings.difference_keep_same_color", d.difference_keep_same_color);
  print_number("DefineSettings.difference_offset", d.difference_offset);
  print_int("DefineSettings.ime_version_new", d.ime_version_new);
  // Each view angle has a second field ending in _ini. The two are printed next to each other,
  // since one can be changed without the other following.
  print_number("DefineSettings.view_angle_a", d.view_angle_a);
  print_number("DefineSettings.view_angle_a_ini", d.view_angle_a_ini);
  print_number("DefineSettings.view_angle_b", d.view_angle_b);
  print_number("DefineSettings.view_angle_b_ini", d.view_angle_b_ini);
  print_number("DefineSettings.expand_rate", d.expand_rate);
  print_int("DefineSettings.max_magazine", d.max_magazine);
  print_int("DefineSettings.thin_count", d.thin_count);
  print_int("DefineSettings.thin_x_edge", d.thin_x_edge);
  print_int("DefineSettings.thin_y_edge", d.thin_y_edge);
}

// Collects the small records for editors, mouse, saving and synchronising. Records with several
// fields get a short reference first, while those with few fields are named in full at each call.
void print_remaining_sections() {
  const ExecEditorSettingsRecord& e = ExecEditorSettings;
  print_text("ExecEditorSettings.program", e.program);
  print_text("ExecEditorSettings.option", e.option);
  print_int("ExecEditorSettings.macro_no", e.macro_no);
  print_text("ExecEditorSettings.macro_name", e.macro_name);
  print_int("ExecEditorSettings.select_open", e.select_open);
  print_int("ExecEditorSettings.close_end", e.close_end);
  print_text("ExecEditorSettings.ttl_editor", e.ttl_editor);
  print_text("ExecEditorSettings.ctl_editor", e.ctl_editor);
  print_text("ExecEditorSettings.mtl_editor", e.mtl_editor);
  print_text("ExecEditorSettings.ini_editor", e.ini_editor);
  print_text("ExecEditorSettings.def_editor", e.def_editor);
  print_text("ExecEditorSettings.mon_editor", e.mon_editor);
  print_int("ExecEditorSettings.editor_kind", e.editor_kind);
  print_text("ExecSelfSettings.option", ExecSelfSettings.option);

  print_int("MouseSettings.move_switch", MouseSettings.move_switch);
  print_int("MouseSettings.wheel_zoom_reverse", MouseSettings.wheel_zoom_reverse);

  const SaveSettingsRecord& s = SaveSettings;
  print_int("SaveSettings.display", s.display);
  print_int("SaveSettings.work_colors_saved", s.work_colors_saved);
  print_int("SaveSettings.tool_colors_saved", s.tool_colors_saved);
  print_int("SaveSettings.line_colors_saved", s.line_colors_saved);
  print_int("SaveSettings.background_saved", s.background_saved);
  print_int("SaveSettings.x", s.x);
  print_int("SaveSettings.y", s.y);
  print_int("SaveSettings.height", s.height);
  print_int("SaveSettings.wide", s.wide);
  print_int("SaveSettings.show", s.show);
  print_int("SaveSettings.view_p", s.view_p);
  print_int("SaveSettings.view_t", s.view_t);

  print_int("SyncSettings.sync_mode", SyncSettings.sync_mode);
  print_text("SyncSettings.share_name", SyncSettings.share_name);
  // The total and this number belong together and are printed as read; nothing here tests that
  // sync_no lies within sync_total.
  print_int("SyncSettings.sync_total", SyncSettings.sync_total);
  print_int("SyncSettings.sync_no", SyncSettings.sync_no);
  print_int("SyncSettings.sync_timeout", SyncSettings.sync_timeout);
}

}  // namespace

// The one argument is the INI file. The result is 2 for a wrong argument count, 1 when loading
// fails and 0 after a full listing. The print functions only read the global records, so they
// could change places without changing a value, but the order of the lines would change for anyone
// comparing two listings.
int dump_settings(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: quarve-dump settings INI\n");
    return 2;
  }
  // load_ini_settings takes no arguments, so the file name has to stand in AppPaths before the
  // call.
  AppPaths.ini_name = argv[0];
  // Set before loading so that a setting worked out from the processor count finds the number for
  // this computer and not the initial value of the field.
  AppState.cpu_count = processor_count();
  // A failed load returns before the first print function, so a partly filled set of records is
  // not listed as if it were complete.
  if (!load_ini_settings()) return 1;
  print_paths();
  print_command_panel();
  print_dmfdata();
  print_output_and_optimize();
  print_define();
  print_remaining_sections();
  return 0;
}
