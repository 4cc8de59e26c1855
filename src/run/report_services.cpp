/*
 * Turns the recorded strokes into an NC program of rapid, descent and feed moves. Coordinates are
 * scaled by ControllerDef.unit_count and cut to whole numbers, and a zero marker on a point ends
 * its stroke, so the next point starts with a retract and a new approach. The text collects in a
 * TempOutput that replaces the old program only when the writes and the commit have succeeded.
 */
#include "run/report_services.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/files.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_hand_tool.h"
#include "records/config_defs.h"
#include "records/nc_output.h"
#include "records/run.h"
#include "run/output_files.h"

namespace {

// The fraction dropped toward zero; beyond the 64-bit range (or not a number) the value is
// held at the range's end so the conversion stays defined.
long long units(double v) {
  if (!(v == v)) return 0;
  // The limits lie just inside 2^63, about 9.223e18, so what passes both tests fits a long long.
  // 12.7 becomes 12 and -12.7 becomes -12.
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<long long>(std::trunc(v));
}

// A point coordinate times the unit count in single precision.
long long point_units(float coordinate, float unit) { return units(double(coordinate * unit)); }

void write_protect(const std::string& path) {
  message_box(write_protect_text(), path, MB_OK | MB_TOPMOST);
}

}  // namespace

int write_paint_path_nc() {
  const StrokeBufferRecord& s = StrokeBuffer;
  int count = s.count;
  if (count <= 0) return 0;
  // Never past the recorded arrays.
  if (size_t(count) * 3 > s.points.size()) count = int(s.points.size() / 3);
  // A point takes three floats, so a count of 10 with 24 floats has become 8 above; the markers
  // can lower it again, even to zero.
  if (size_t(count) > s.markers.size()) count = int(s.markers.size());
  if (count <= 0) return 0;
  const std::string& path = NcOutputState.stroke_nc_path;
  TempOutput out;
  if (!temp_output_open(out, path)) {
    write_protect(path);
    return 0;
  }
  const int u = ControllerDef.unit_count;
  const float uf = float(u);
  const long long zs = units(double(u) * ToolPosition[2]);
  const char eor = ControllerDef.eor_char;
  std::FILE* f = out.file;
  // In the lines below the print stands left of &&, so it runs even after a failure, and ok stays
  // false once one has failed.
  bool ok = true;
  if (eor != ' ') ok = std::fprintf(f, "%c\n", eor) >= 0 && ok;
  ok = std::fprintf(f, "G92X0Y0Z%lld\n", zs) >= 0 && ok;
  for (int i = 0; i < count; ++i) {
    const long long x = point_units(s.points[size_t(i) * 3], uf);
    const long long y = point_units(s.points[size_t(i) * 3 + 1], uf);
    const long long z = point_units(s.points[size_t(i) * 3 + 2], uf);
    // With 1000 units per mm and z at -2500 the approach height is 5000 - 2500 = 2500.
    const long long approach = units(double(u) * 5.0 + double(z));
    if (i == 0) {
      // G01 is left without a line end on purpose: the coordinates printed after the branches
      // complete it, and later points of the stroke need no G word of their own.
      ok = std::fprintf(f, "G00X%lldY%lld\nZ%lld\nG01", x, y, approach) >= 0 && ok;
    } else if (s.markers[size_t(i) - 1] == 0) {
      ok = std::fprintf(f, "G00Z%lld\nX%lldY%lld\nZ%lld\nG01", zs, x, y, approach) >= 0 && ok;
    }
    ok = std::fprintf(f, "X%lldY%lldZ%lld\n", x, y, z) >= 0 && ok;
  }
  ok = std::fprintf(f, "G00Z%lld\nX0Y0\n", zs) >= 0 && ok;
  if (eor != ' ') ok = std::fprintf(f, "%c\n", eor) >= 0 && ok;
  if (!ok) {
    temp_output_abandon(out);
    write_protect(path);
    return 0;
  }
  if (!temp_output_commit(out)) {
    write_protect(path);
    return 0;
  }
  return 1;
}
