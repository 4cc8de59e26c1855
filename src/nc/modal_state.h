// The interpreter's start state, the plane mapping through the controller's axis mapping,
// the start-of-run work offset, and the scaling and mirror helpers of points and arcs.
#pragma once
#include <array>

// Puts every interpreter record into its start state before a run or a check. The I, J, K
// words, the arc centre mode, the scaling factors, centre and enables, the work offset and
// tool offset tables, the sub-program stack and the programmed motion are kept.
void reset_interpreter_state();
// Maps NcModalState.plane (17, 18, anything else as 19) through AxisMapping.plane_codes
// and sets the plane and normal axis indices. Call it only on an unmapped plane number.
void set_plane_axes();
// WorkOffsets.index and total at the start of a run: G54 plus the external offset on the
// default dialect, the external offset alone on the others.
void select_initial_work_offset();
// Scales one axis value about the scaling centre when that axis's scaling is enabled (the
// caller decides whether scaling is on).
void scale_axis_value(int axis, double& value);
// out = the point's components on axes a0 and a1, scaled while scaling is on outside a
// G92 block, and its a2 component unscaled.
void apply_axis_scaling(const std::array<int, 3>& axes, const std::array<double, 3>& point,
                        std::array<double, 3>& out);
// 1 when the programmable mirror reverses arcs in the current plane.
int mirror_reverses_arc();
