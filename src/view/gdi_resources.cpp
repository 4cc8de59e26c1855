// The drawing objects of the view made from the colour settings, the screen drawing
// context, the cursor wrappers and the full-detail question.
#include "view/gdi_resources.h"

#include <algorithm>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "config/settings.h"
#include "config/tool_table.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "records/view_draw.h"
#include "view/view_services.h"
#include "records/view.h"
#include "records/plugin.h"
#include "run/outbound.h"

// Null until the window layer sets it; begin_screen_dc tests it and then leaves both the context
// and the window null.
Surface* (*ScreenSurfaceOf)(void* window) = nullptr;

namespace {

// The serial comes from the counter in ViewPens that the brushes also draw on, so an object made
// again, even in the same colour, carries a number different from the one before.
Pen make_pen(int style, int width, uint32_t colorref) {
  return {style, width, pixel_from_colorref(colorref), ++ViewPens.last_serial};
}

Pen solid(uint32_t colorref) { return make_pen(PS_SOLID, 1, colorref); }

// Reads the in-use entry and not COLOR_TOOL_TOP, so a caller must write that entry first. The pen
// is replaced where it stands and the handle keeps its address.
void make_tool_top_pen() {
  ViewPens.tool_top = solid(ColorTable[COLOR_TOOL_TOP_IN_USE]);
  GdiResources.tool_top_pen = &ViewPens.tool_top;
}

}  // namespace

// A group that would not fit whole into the table is refused before anything is written. Brushes 0
// to 24 darken the colour, brush 25 is the colour itself, and brushes 26 to 49 lighten it towards
// white.
void make_shade_brushes(int first, uint32_t colorref) {
  if (first < 0 || first + 50 > kShadeBrushes) return;
  // A COLORREF keeps red in its lowest byte, then green, then blue.
  const double rgb[3] = {double(colorref & 0xFF), double((colorref >> 8) & 0xFF),
                         double((colorref >> 16) & 0xFF)};
  for (int s = 0; s < 50; ++s) {
    int out[3];
    for (int k = 0; k < 3; ++k) {
      const double c = rgb[k];
      double v;
      if (s < 25) {
        const double f = s * 0.02 * 1.2;
        // The factor runs from 0.4 at s = 0 to 0.976 at s = 24: a channel of 200 goes from 80 to
        // 195.
        v = c * f + c * 0.4;
      } else {
        // t runs from 0 at s = 25 to 1 at s = 49. A channel of 200 gives 200 at s = 25, 227 at s =
        // 37 (227.5 cut down) and 255 at s = 49.
        const double t = (s - 25) * 0.041666666666666664;
        v = (255.0 - c) * t + c;
      }
      out[k] = std::clamp(int(v), 0, 255);
    }
    ShadeBrushTable[size_t(first + s)] = {BS_SOLID, make_pixel(out[0], out[1], out[2]),
                                          ++ViewPens.last_serial};
  }
}

// The objects themselves live in ViewPens and GdiResources only gets their addresses. That is why
// a later remake can overwrite an object in place while the handles stay good. ColorTable must
// hold its final colours by now, because they are copied into the pens and brushes.
void create_gdi_resources(void*) {
  ViewPensRecord& p = ViewPens;
  GdiResourcesRecord& g = GdiResources;
  const auto& c = ColorTable;
  g.arrow_cursor = &ViewCursors.arrow;
  g.wait_cursor = &ViewCursors.wait;
  // A program cursor whose entry is 0 gets a null handle, not the address of a zero.
  for (size_t i = 0; i < g.cursors.size(); ++i)
    g.cursors[i] = ViewCursors.program[i] != 0 ? &ViewCursors.program[i] : nullptr;

  // Built without make_pen, so it takes no number from the serial counter.
  p.null_pen = Pen{PS_NULL, 1, 0xFF000000u};
  p.red = solid(make_color(255, 0, 0));
  p.red_dotted = make_pen(PS_DOT, 1, make_color(255, 0, 0));
  p.red_dotted_wide = make_pen(PS_DOT, 2, make_color(255, 0, 0));
  p.green = solid(make_color(0, 255, 0));
  p.grey = solid(make_color(191, 191, 191));
  p.work = solid(c[COLOR_WORK]);
  g.fixed_pen = &p.red;

  // The tool top: the pen colour of the current tool, or its own colour.
  const int pen = std::clamp(int(CurrentTool.pen), 0, 7);
  // This entry has to be written before make_tool_top_pen reads it. In mode 0 a tool with pen 3
  // takes ColorTable[3], and a pen number of 12 is held to 7.
  ColorTable[COLOR_TOOL_TOP_IN_USE] =
      DefineSettings.tool_top_color_mode == 0 ? c[size_t(pen)] : c[COLOR_TOOL_TOP];
  make_tool_top_pen();
  p.tool_side = solid(c[COLOR_TOOL_SIDE]);
  p.arbor = solid(c[COLOR_ARBOR]);
  p.attachment = solid(c[COLOR_ATTACHMENT]);

  const int styles[3] = {PS_SOLID, PS_DOT, PS_DASHDOT};
  const int path_colors[3] = {COLOR_TOP_PATH, COLOR_CONTROL_PATH, COLOR_CUT_PATH};
  for (int k = 0; k < 3; ++k)
    for (int s = 0; s < 3; ++s) {
      // The index is kind * 3 + style, so the dotted control path pen is 1 * 3 + 1 = 4.
      // renew_color_objects relies on the same layout and the same order of styles.
      p.path[size_t(k * 3 + s)] = make_pen(styles[s], 1, c[size_t(path_colors[k])]);
      g.path_pens[size_t(k * 3 + s)] = &p.path[size_t(k * 3 + s)];
    }
  p.construction = solid(c[COLOR_CONSTRUCTION]);
  g.path_pens[kConstructionPathPen] = &p.construction;
  p.plus = solid(c[COLOR_PLUS]);
  p.minus = solid(c[COLOR_MINUS]);

  // Cleared first, so that slots without colours, and places past a slot's colour count, stay
  // null.
  for (auto& table : g.plugin_path_pens) table.fill(nullptr);
  for (int slot = 0; slot < kPluginSlots; ++slot) {
    // Each slot owns ten places in the table (slot 2, colour 3 is place 23), so a count above 10
    // would run into the next slot's places.
    const int count = std::clamp(ReadPluginTable.color_counts[size_t(slot)], 0, 10);
    for (int k = 0; k < count; ++k) {
      const size_t i = size_t(slot) * 10 + size_t(k);
      for (int s = 0; s < 3; ++s) {
        p.plugin_path[size_t(s)][i] =
            make_pen(styles[s], 1, ReadPluginTable.path_colors[size_t(slot)][size_t(k)]);
        g.plugin_path_pens[size_t(s)][i] = &p.plugin_path[size_t(s)][i];
      }
    }
  }

  // Shade groups: work, discoloration, pens 1 to 7 (or the three cut directions and pens 4
  // to 7), paint, alarm red.
  const bool by_direction = DefineSettings.color_mode != 0;
  uint32_t groups[11] = {c[COLOR_WORK], c[COLOR_WORK2]};
  // Pen k has group k + 1, so pen 4 fills brushes 250 to 299. renew_color_objects repeats this
  // formula, and the two must change together.
  for (int k = 1; k <= 7; ++k) groups[k + 1] = c[size_t(k)];
  if (by_direction) {
    groups[2] = c[COLOR_UP_CUT];
    groups[3] = c[COLOR_DOWN_CUT];
    groups[4] = c[COLOR_VERTICAL_CUT];
  }
  groups[9] = c[COLOR_RADIUS_INTERFERENCE];
  groups[10] = make_color(255, 0, 0);
  for (int k = 0; k < 11; ++k) make_shade_brushes(k * 50, groups[k]);

  p.background = {BS_SOLID, pixel_from_colorref(c[COLOR_BACKGROUND]), ++p.last_serial};
  g.background_brush = &p.background;
  p.created = 1;
}

// The pointers and handles are cleared along with the objects they point at, so none is left
// dangling. ViewSurface.window_dc is not touched here; end_screen_dc clears it.
void delete_gdi_resources() {
  ViewSurfaceRecord& vs = ViewSurface;
  vs.memory_dc = nullptr;
  vs.back_buffer = Surface{};
  GdiResources = GdiResourcesRecord{};
  ShadeBrushTable = ShadeBrushTableRecord{};
  ViewPens = ViewPensRecord{};
  ViewFonts.ui_font = Font{};
}

void recreate_tool_top_pen() { make_tool_top_pen(); }

// Call it after the new value is in ColorTable. A changed pen colour does not reach the tool-top
// pen by itself: the in-use entry must be written and this called again with that index. The
// plug-in path pens and the alarm red group do not come from ColorTable, so no index remakes them.
void renew_color_objects(int color) {
  ViewPensRecord& p = ViewPens;
  const auto& c = ColorTable;
  const bool by_direction = DefineSettings.color_mode != 0;
  const int styles[3] = {PS_SOLID, PS_DOT, PS_DASHDOT};
  // first is the place of a path kind's solid pen: 0, 3 or 6.
  auto three = [&](int first) {
    for (int s = 0; s < 3; ++s)
      p.path[size_t(first + s)] = make_pen(styles[s], 1, c[size_t(color)]);
  };
  switch (color) {
    case COLOR_WORK:
      p.work = solid(c[COLOR_WORK]);
      make_shade_brushes(0, c[COLOR_WORK]);
      break;
    case 1: case 2: case 3:
      // Groups 2 to 4 hold the cut directions in that mode: the pen's group is kept.
      if (!by_direction) make_shade_brushes((color + 1) * 50, c[size_t(color)]);
      break;
    case 4: case 5: case 6: case 7:
      // Groups 5 to 8 hold pens 4 to 7 in both modes.
      make_shade_brushes((color + 1) * 50, c[size_t(color)]);
      break;
    case COLOR_UP_CUT:
      if (by_direction) make_shade_brushes(2 * 50, c[COLOR_UP_CUT]);
      break;
    case COLOR_DOWN_CUT:
      if (by_direction) make_shade_brushes(3 * 50, c[COLOR_DOWN_CUT]);
      break;
    case COLOR_VERTICAL_CUT:
      if (by_direction) make_shade_brushes(4 * 50, c[COLOR_VERTICAL_CUT]);
      break;
    case COLOR_RADIUS_INTERFERENCE: make_shade_brushes(9 * 50, c[COLOR_RADIUS_INTERFERENCE]); break;
    case COLOR_WORK2: make_shade_brushes(1 * 50, c[COLOR_WORK2]); break;
    case COLOR_TOOL_TOP_IN_USE: make_tool_top_pen(); break;
    case COLOR_TOOL_SIDE: p.tool_side = solid(c[COLOR_TOOL_SIDE]); break;
    case COLOR_ARBOR: p.arbor = solid(c[COLOR_ARBOR]); break;
    case COLOR_ATTACHMENT: p.attachment = solid(c[COLOR_ATTACHMENT]); break;
    case COLOR_TOP_PATH: three(0); break;
    case COLOR_CONTROL_PATH: three(3); break;
    case COLOR_CUT_PATH: three(6); break;
    case COLOR_CONSTRUCTION: p.construction = solid(c[COLOR_CONSTRUCTION]); break;
    case COLOR_PLUS: p.plus = solid(c[COLOR_PLUS]); break;
    case COLOR_MINUS: p.minus = solid(c[COLOR_MINUS]); break;
    case COLOR_BACKGROUND:
      p.background = {BS_SOLID, pixel_from_colorref(c[COLOR_BACKGROUND]), ++p.last_serial};
      GdiResources.background_brush = &p.background;
      break;
    default: break;  // the tool-top colour itself has no object; its pen follows the one in use
  }
}

// The font of 13 is made first because its internal leading is known only afterwards. A leading of
// 3 leads to a second font of 13 + 1 = 14, which replaces the first.
int create_ui_font(int command_line_height) {
  Font& font = ViewFonts.ui_font;
  std::string& why = ViewFonts.error_text;
  if (command_line_height > 0) return create_font(font, command_line_height, &why);
  if (!create_font(font, 13, &why)) return 0;
  if (font.internal_leading > 0) return create_font(font, 13 + font.internal_leading / 2, &why);
  return 1;
}

// The fill colour is read from ViewPens.background, so create_gdi_resources has to run first. On
// failure memory_dc is null, so it never points at a surface that was not made.
int create_view_back_buffer(int desktop_width, int desktop_height) {
  ViewSurfaceRecord& vs = ViewSurface;
  if (!create_surface(vs.back_buffer, desktop_width, desktop_height, ViewPens.background.pixel)) {
    vs.memory_dc = nullptr;
    return 0;
  }
  vs.memory_dc = &vs.back_buffer;
  return 1;
}

// A context still held is ended first. window_dc and screen_window are set together or are both
// null, which show_screen_rect relies on.
void begin_screen_dc(void* main_window) {
  ViewSurfaceRecord& vs = ViewSurface;
  if (vs.window_dc) end_screen_dc(main_window);
  Surface* s = ScreenSurfaceOf ? ScreenSurfaceOf(main_window) : nullptr;
  vs.window_dc = s;
  vs.screen_window = s ? main_window : nullptr;
  if (!s) return;
  vs.client_rect = {0, 0, s->width, s->height};
  CommandPanel.nc_strip_second.right = s->width;
  s->bk_pixel = ViewPens.background.pixel;
  s->bk_mode = OPAQUE;
  // A font without glyphs is not selected; the surface gets null instead.
  s->font = ViewFonts.ui_font.glyphs ? &ViewFonts.ui_font : nullptr;
  s->pen = ViewPens.null_pen;
}

void end_screen_dc(void*) {
  ViewSurface.window_dc = nullptr;
  ViewSurface.screen_window = nullptr;
}

// Without a window taken by begin_screen_dc the request is dropped.
void show_screen_rect(int left, int top, int right, int bottom) {
  if (ViewSurface.screen_window)
    schedule_window_present(ViewSurface.screen_window, Rect{left, top, right, bottom});
}

void set_cursor(void* cursor) { set_window_cursor(cursor); }

// The arrow: the cursor override of the mouse modes comes with the mouse handling.
void set_mode_cursor() { set_window_cursor(GdiResources.arrow_cursor); }

// Guidance 0 refuses and any value other than 0 and 1 agrees, both without asking. Only 1 shows
// the question, and any answer but Yes counts as no.
int confirm_detail_display(void* owner) {
  (void)owner;
  const int guidance = DefineSettings.display_guidance;
  if (guidance == 0) return 0;
  if (guidance != 1) return 1;
  const bool en = AppState.english_ui != 0;
  const int answer =
      message_box(en ? "Detail Display?" : "精度を上げても良いですか？",
                  en ? "Skip Displaying" : "現在表示が間引かれています",
                  MB_YESNO | MB_ICONQUESTION | MB_TOPMOST);
  return answer == IDYES ? 1 : 0;
}
