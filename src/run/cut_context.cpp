// The cut context, filled from the records of the layers above the engine.
#include "run/cut_context.h"

#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "run/limit_report.h"
#include "run/outbound.h"

// Copies values from the run, interpreter, settings and shell records into the one global
// CutContext that the cutting kernels read. Since they are copies, a later change in a source
// record shows only after another build. The position part has its own function, called from here
// too, so that it can be refreshed for each cut without repeating the rest.
void build_cut_context() {
  CutContextRecord& x = CutContext;
  const RunStateRecord& run = RunState;
  x.run_mode = run.run_mode;
  x.fast_run = run.fast_run;
  x.optimise_output = run.optimise_output;
  x.rapid_check = CheckModes.rapid;
  x.arbor_check = CheckModes.arbor;
  x.edge_length_check = CheckModes.edge_length;
  x.tip_check = CheckModes.tip;
  x.tool_clearance = DefineSettings.tool_clearance_mode != 0 ? 1 : 0;
  x.rapid_feedrate = DefineSettings.rapid_feedrate;
  x.keep_line_numbers = DmfDataSettings.keep_line_numbers;
  x.limit_kind = limit_kind_of_pocket(CurrentTool.number);
  x.torque = OptimizeSettings.v_value == 1 ? 1 : 0;

  const NcModalStateRecord& m = NcModalState;
  x.motion = m.motion;
  x.plane = m.plane;
  x.plane_axis_1 = m.plane_axis_1;
  x.plane_axis_2 = m.plane_axis_2;
  x.feed = m.feed;
  const int32_t line =
      SubprogramStack.depth > 0 ? NcSourceState.file_line : NcSourceState.move_line;
  x.line_value = NcMove.comp_inserted ? -line : line;
  x.paint_radius_interference =
      ControllerDef.check_radius_offset[3] && CutterCompState.radius_interference == 1 ? 1 : 0;
  const SubStepStateRecord& s = SubStepState;
  x.peak_armed = s.peak_armed;
  x.peak_length = s.peak_length;
  x.peak_planar_length = s.peak_planar_length;
  x.peak_planar_ratio = s.peak_planar_ratio;
  x.path_start = PathMove.start;
  x.path_end = PathMove.end;
  x.path_centre = PathMove.centre;
  x.start_radius = NcMove.start_radius;
  x.sweep = NcMove.sweep;
  x.start_dir = NcMove.start_dir;
  x.work_offset = WorkOffsets.total;
  x.z_axis = AxisMapping.z_axis_index;
  set_cut_context_position();

  x.watch = AppState.batch_mode ? 0 : 1;
  x.watch_first_cut_only = MouseState.first_cut_only;
  // This is an address, not a copy: changes to the values are seen without another build.
  x.required_lengths = &RequiredLengthFile.values;
  x.sink = cut_node_sink();
}

void set_cut_context_position() {
  CutContextRecord& x = CutContext;
  x.relative_position = SubStepState.relative_position;
  x.previous_point = SubStepState.previous_point;
  x.tool_position = ToolPosition;
}
