// The cut context of the runs (CutContext): what the cutting kernels read from the run, the
// interpreter, the settings and the shell, gathered in one record before the run cuts, with
// the view's sink for the nodes a cut changes.
#pragma once

// The whole context from the records: the run's mode and checks, the current move (its
// motion, plane, feed, line, radius interference, peak filter and path), the tool position
// of the sub-step, the watched node, the required lengths and the view's sink. Before a
// move is cut, once it is divided.
void build_cut_context();
// The tool position of the sub-step alone (SubStepState.relative_position and
// previous_point, ToolPosition), before each cut of a move.
void set_cut_context_position();
