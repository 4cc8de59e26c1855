// The simulator plug-in run (the entry tables are in records/plugin.h).
#pragma once

// The run of simulator slot SimPluginTable.selected (kCmdSimulatorSlot0 and on): with a work
// model and a held slot, the NC data interpreted and every move handed to QVSIMCUTWORK,
// whole or in sub-steps; the plug-in cuts the work's own layers. A negative CUTWORK result
// ends the run on an alarm (RunState.end_reason the reason, at most INT_MAX); a plug-in
// that declines in its parameter entry, GETWORK or START leaves the run unstarted
// (NcRequestOutcome.run_refused).
void run_simulator_plugin(void* main_window);
// Sub-steps of a move: trunc(length / pitch + offset), or with plus_one
// trunc(length / pitch) + 1, in double; a pitch not above 0 or not finite counts as 1.0,
// the count is held to INT_MAX (below 1: 0, with plus_one 1).
int simulator_sub_step_count(double length, double pitch, double offset, bool plus_one);
