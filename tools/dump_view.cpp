// quarve-dump view INI NC XMIN YMIN ZMIN XMAX YMAX ZMAX PITCH OUT [--size W H]
// [--angles A B] [--colors FILE]: the work of `cut` (NC "-" leaves it uncut), then the view as the window
// shows it: batch mode off, a client of W x H (800 x 600), the view rectangle of the panel
// layout and its centre, the drawing objects, the work shown (centred, eye distance), the
// rotation (angles A and B when given), the fit, the grid projection and a full paint. OUT
// is a PNG of the window's view rectangle. Prints mesh_step=, octant=, scale= and last
// end_reason=. Exit code 0, or 1 with a line on standard error.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "config/settings.h"
#include "dump_common.h"
#include "engine/work_state.h"
#include "platform/canvas.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_codes.h"
#include "view/gdi_resources.h"
#include "view/projection.h"
#include "view/view_services.h"
#include "records/view.h"
#include "view/work_drawing.h"
#include "run/outbound.h"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "quarve-dump view: %s\n", message.c_str());
  return 1;
}

bool parse_number(const char* text, double& value) {
  const char* end = text + std::strlen(text);
  auto r = std::from_chars(text, end, value);
  return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

int dump_view(int argc, char** argv) {
  const char* usage =
      "usage: quarve-dump view INI NC XMIN YMIN ZMIN XMAX YMAX ZMAX PITCH OUT [--size W H] "
      "[--angles A B] [--colors FILE]";
  if (argc < 10) return fail(usage);
  double size[2] = {800, 600}, angles[2] = {0, 0};
  bool angles_given = false;
  for (int i = 10; i < argc; i += 3) {
    if (std::strcmp(argv[i], "--colors") == 0 && i + 1 < argc) {
      // The colour file as "-IC" names it, read with the INI.
      CommandLineRequest.color_file = argv[i + 1];
      CommandLineRequest.color_file_given = 1;
      --i;
      continue;
    }
    const bool is_size = std::strcmp(argv[i], "--size") == 0;
    const bool is_angles = std::strcmp(argv[i], "--angles") == 0;
    if ((!is_size && !is_angles) || i + 2 >= argc) return fail(usage);
    double* target = is_size ? size : angles;
    if (!parse_number(argv[i + 1], target[0]) || !parse_number(argv[i + 2], target[1]))
      return fail(std::string("not a number behind ") + argv[i]);
    angles_given = angles_given || is_angles;
  }
  if (!(size[0] >= 1 && size[0] <= 16384 && size[1] >= 1 && size[1] <= 16384))
    return fail("the size must be 1 to 16384 pixels each way");
  const std::string out = argv[9];
  std::string error;
  if (!run_cut_job("view", argv, error)) return fail(error);

  // Only the projection runs in batch mode: the view needs it off.
  AppState.batch_mode = 0;
  const int w = int(size[0]), h = int(size[1]);
  set_view_rect_from_client(w, h);
  create_gdi_resources(nullptr);
  create_view_back_buffer(w, h);
  if (angles_given) {
    DefineSettings.view_angle_a = float(angles[0]);
    DefineSettings.view_angle_b = float(angles[1]);
  }
  init_work_model_view();
  update_view_rotation();
  fit_view_to_work();
  project_work_grid();
  ViewState.redraw_all = 1;
  Surface window;
  create_surface(window, w, h, 0xFFFFFFFFu);
  paint_main_view(nullptr, &window);
  const PanelRect& r = ViewSurface.view_rect;
  const int written = save_surface_png(window, r.left, r.top, r.right, r.bottom, out);

  print_int("mesh_step", GridView.mesh_step);
  print_int("octant", ViewState.octant);
  print_number("scale", ViewState.scale);
  print_int("end_reason", RunState.end_reason);
  std::fflush(stdout);
  delete_gdi_resources();
  release_cut_job();
  if (!written) return fail("the image cannot be written to " + out);
  return 0;
}
