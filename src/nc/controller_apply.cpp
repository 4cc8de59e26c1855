#include "nc/controller_apply.h"

#include "nc/modal_state.h"
#include "nc/subprograms.h"
#include "records/app_command_line.h"
#include "records/config_codes.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/run.h"

namespace {

// The "MEMORY" work offsets, a cleared local table, the starting entry and the total offset
// from program to machine coordinates (the standard controller adds the external offset).
void apply_work_offsets(const ControllerDefRecord& c) {
  WorkOffsets.table = c.work_offsets;
  for (auto& e : WorkOffsets.local) e = {};
  WorkOffsets.index = c.work_offset_index;
  const auto& own = WorkOffsets.table[size_t(WorkOffsets.index)];
  const auto& external = WorkOffsets.table[0];
  for (size_t k = 0; k < 3; ++k)
    WorkOffsets.total[k] = own[k] + (c.controller_type == kStandardController ? external[k] : 0.0);
}

}  // namespace

void apply_controller_settings() {
  const ControllerDefRecord& c = ControllerDef;
  apply_work_offsets(c);
  BlockSkipSwitches.switch_on = c.block_skip_on;
  BlockSkipSwitches.any_set = c.block_skip_any;
  RunState.stop_position_mode = c.stop_option;
  CoordTransformState.axis_scaling_enabled = c.axis_scaling_enabled;
  CoordTransformState.axis_factors = c.axis_factors;
  CoordTransformState.scaling_centre = {};
  SubprogramIndex.enabled = c.run_type_memory;
  CutterCompState.radius_interference = 0;
  free_preloaded_nc();
  if (c.initial_plane_read) NcModalState.plane = c.initial_plane;
  set_plane_axes();
}
