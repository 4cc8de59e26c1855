// Interpreter operations the controller reader calls.
#pragma once

// Releases the pre-loaded NC program and its sub-program index and empties the call stack.
void free_preloaded_nc();
// Maps NcModalState.plane through AxisMapping.plane_codes and sets the plane's axis indices.
void set_plane_axes();
