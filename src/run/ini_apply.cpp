/*
 * Copies the check switches and a given control point from the settings record into the check
 * modes and tool position, with conditions on the last three.
 */
#include "run/ini_apply.h"

#include "records/config_settings.h"
#include "records/run.h"

void apply_ini_run_settings() {
  const DefineChecks& c = DefineSettings.checks;
  CheckModesRecord& m = CheckModes;
  m.rapid = c.rapid;
  m.arbor = c.arbor;
  m.edge_length = c.edge_length;
  m.tip = c.tip;
  m.spindle = c.spindle;
  if (c.spindle_range_set >= 0) m.spindle_range_set = c.spindle_range_set;
  if (c.any_pause) m.any_pause = 1;
  if (DefineSettings.control_point_read) ToolPosition = DefineSettings.control_point;
}
