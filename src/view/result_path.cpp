// The path of a result run kept off the window, so that the run's end can draw it over the
// result it has redrawn.
#include "view/result_path.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/canvas.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "run/outbound.h"

namespace {

// What the projection of a point depends on.
struct Projection {
  std::array<double, 3> center{};
  double scale = 0.0, turn = 0.0, tilt = 0.0, eye_distance = 0.0;
  int perspective = 0;
  std::array<double, 2> screen_center{};
  bool operator==(const Projection&) const = default;
};

Projection current_projection() {
  const ViewStateRecord& v = ViewState;
  return {v.center, v.scale, v.turn, v.tilt, v.eye_distance, DefineSettings.perspective,
          ViewSurface.center};
}

// A pixel no drawing writes.
constexpr uint32_t kNothingDrawn = 0;

// The path of the current run, or of the last one: file-local working state, begun anew
// by every run.
struct KeptPath {
  Surface surface;
  Projection projection;
  bool kept = false;
  int64_t drawn_at = -1;  // ViewPaint.view_copies when it was last drawn on the window
};
KeptPath g_path;

}  // namespace

Surface* result_path_surface() {
  if (AppState.batch_mode || RunState.run_mode != kRunResult) return nullptr;
  const Surface& back = ViewSurface.back_buffer;
  if (back.width <= 0 || back.height <= 0) return nullptr;
  const Projection now = current_projection();
  Surface& s = g_path.surface;
  if (!g_path.kept || g_path.projection != now || s.width != back.width ||
      s.height != back.height) {
    g_path.kept = create_surface(s, back.width, back.height, kNothingDrawn) == 1;
    g_path.projection = now;
    if (!g_path.kept) return nullptr;  // no memory for it: the path shows during the run only
  }
  return &s;
}

void draw_result_path() {
  Surface* window = static_cast<Surface*>(ViewSurface.window_dc);
  if (AppState.batch_mode || !window || !g_path.kept || g_path.projection != current_projection())
    return;
  const Surface& kept = g_path.surface;
  const PanelRect& v = ViewSurface.view_rect;
  const int left = std::max(v.left, 0), top = std::max(v.top, 0);
  const int right = std::min({v.right, kept.width, window->width});
  const int bottom = std::min({v.bottom, kept.height, window->height});
  set_clip_rect(*window, v.left, v.top, v.right, v.bottom);
  for (int y = top; y < bottom; ++y) {
    const uint32_t* row = kept.pixels.data() + size_t(y) * size_t(kept.width);
    for (int x = left; x < right; ++x)
      if (row[x] != kNothingDrawn) set_pixel(*window, x, y, row[x]);
  }
  clear_clip(*window);
  g_path.drawn_at = ViewPaint.view_copies;
}

bool result_path_shown() {
  return !AppState.batch_mode && g_path.kept && g_path.drawn_at >= 0 &&
         g_path.drawn_at == ViewPaint.view_copies && g_path.projection == current_projection();
}

void forget_result_path() { g_path = KeptPath{}; }
