/*
 * Copies the controller definition's stop, scaling and sub-program options into the run and
 * interpreter records, and clears the interference flag and preloaded NC data.
 */
#include "nc/controller_apply.h"

#include "nc/modal_state.h"
#include "nc/subprograms.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/run.h"

void apply_controller_settings() {
  const ControllerDefRecord& c = ControllerDef;
  RunState.stop_position_mode = c.stop_option;
  CoordTransformState.axis_scaling_enabled = c.axis_scaling_enabled;
  CoordTransformState.axis_factors = c.axis_factors;
  CoordTransformState.scaling_centre = {};
  SubprogramIndex.enabled = c.run_type_memory;
  CutterCompState.radius_interference = 0;
  free_preloaded_nc();
  // Without an initial plane in the definition the modal plane stays as it was; it is settled
  // before the axes are set.
  if (c.initial_plane_read) NcModalState.plane = c.initial_plane;
  set_plane_axes();
}
