// What a read of the controller file sets in the interpreter and the run.
#pragma once

// Right after every read_ctl_file (whatever it returned): the "MEMORY" work offsets with
// the total offset, the block-skip switches, the controller's stop option, scaling and
// "RUN TYPE", a cleared radius-interference state and preloaded NC data, the
// "INITIAL PLANE" as the modal plane, and the plane axes.
void apply_controller_settings();
