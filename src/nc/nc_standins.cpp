// Interim forms of two interpreter operations, until the interpreter is built: there is no
// pre-loaded program yet, and the plane mapping follows the controller's plane codes.
#include "nc/nc_standins.h"

#include "config/definitions.h"
#include "nc/nc_state.h"

void free_preloaded_nc() {}

void set_plane_axes() {
  int p = NcModalState.plane;
  if (p != 17 && p != 18) p = 19;
  const std::array<int, 3>& codes = AxisMapping.plane_codes;
  struct Choice {
    int plane, axis_1, axis_2, normal;
  };
  Choice c{-19, 1, 2, 0};
  if (codes[0] == p)
    c = {17, 0, 1, 2};
  else if (codes[0] == -p)
    c = {-17, 0, 1, 2};
  else if (codes[1] == p)
    c = {18, 2, 0, 1};
  else if (codes[1] == -p)
    c = {-18, 2, 0, 1};
  else if (codes[2] == p)
    c = {19, 1, 2, 0};
  NcModalState.plane = c.plane;
  NcModalState.plane_axis_1 = c.axis_1;
  NcModalState.plane_axis_2 = c.axis_2;
  NcModalState.normal_axis = c.normal;
}
