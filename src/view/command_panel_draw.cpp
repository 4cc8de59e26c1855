// The command panel's cells drawn on the window: controller, control point with the jog
// cells, the offset and work-coordinate buttons, the stop mode, the measured data, the
// work extents and the NC information strip. Drawn directly on ViewSurface.window_dc;
// nothing without it or in batch mode.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/canvas.h"
#include "platform/event_trace.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_hand_tool.h"
#include "records/config_defs.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "run/outbound.h"
#include "view/command_panel.h"
#include "view/gdi_resources.h"

namespace {

// Null means that nothing is to be drawn. The drawing functions test it before they use the
// surface, which is how batch mode passes through them without output.
Surface* panel_surface() {
  if (AppState.batch_mode) return nullptr;
  return static_cast<Surface*>(ViewSurface.window_dc);
}

CanvasRect canvas(const PanelRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A cell drawn on the screen outside a paint (a run's position cells) is shown with the
// next event processing.
void cell(Surface& s, const PanelRect& r, const std::string& text, int border) {
  draw_status_cell(s, canvas(r), text, border);
  // Compares addresses: only a cell drawn on the window's own surface is passed on to the screen.
  if (&s == ViewSurface.window_dc) show_screen_rect(r.left, r.top, r.right, r.bottom);
}

bool en() { return AppState.english_ui != 0; }
const char* pick(const char* english, const char* japanese) { return en() ? english : japanese; }

// A value in the format of the controller's least input increment.
std::string unit_text(double v) {
  // A count of 1000 per unit shows three decimals, 100 shows two, and any other count four: 12.5
  // becomes 12.500, 12.50 or 12.5000.
  const char* format = ControllerDef.unit_count == 1000  ? "\t\t%9.3f"
                       : ControllerDef.unit_count == 100 ? "\t\t%8.2f"
                                                         : "\t\t%10.4f";
  char buffer[256];
  // A value too long for the buffer is cut off at its end rather than written past it.
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

std::string letter(int i) { return std::string("\t") + AxisMapping.axis_letters[size_t(i)]; }

}  // namespace

void draw_position_axis_cells() {
  Surface* s = panel_surface();
  if (!s) return;
  for (int i = 0; i < 3; ++i) {
    // The label is kept without the "m", which is added only to the drawn text.
    CommandPanel.axis_labels[size_t(i)] = letter(i);
    cell(*s, CommandPanel.position_axis[size_t(i)],
         letter(i) + (CommandPanel.position_mode == 0 ? "m" : ""), CELL_SUNKEN);
  }
}

void draw_measure_axis_cells() {
  Surface* s = panel_surface();
  if (!s) return;
  // The "w" needs both a measure mode other than 0 and a selected work offset; with index 0 the
  // labels stay "m".
  const bool work = CommandPanel.measure_mode != 0 && WorkOffsets.index != 0;
  // Row 0 of the measured data is the point count, so the three axes take rows 1 to 3.
  for (int i = 0; i < 3; ++i)
    cell(*s, CommandPanel.measured_labels[size_t(i + 1)], letter(i) + (work ? "w" : "m"),
         CELL_SUNKEN);
}

void draw_position_cells(int force) {
  // Traced before the surface is tested, so the call is recorded in batch mode too.
  trace_event("view:position:", force);
  Surface* s = panel_surface();
  if (!s) return;
  for (int i = 0; i < 3; ++i) {
    const size_t k = size_t(i);
    // Without force only the axes that the current move changes are redrawn: a move along X alone
    // touches one cell. A full panel drawing passes 1, because it has just painted over all three.
    if (!force && PathMove.start[k] == PathMove.end[k]) continue;
    // Position mode 0 adds the total offset: a tool at 10 with an offset of -250 shows -240, and
    // in the other modes 10.
    const double v = ToolPosition[k] + (CommandPanel.position_mode == 0 ? WorkOffsets.total[k] : 0.0);
    cell(*s, CommandPanel.position_value[k], unit_text(v), CELL_SUNKEN);
  }
}

void draw_stop_mode_cells() {
  Surface* s = panel_surface();
  if (!s) return;
  const CommandPanelRecord& p = CommandPanel;
  // At most one of the four cells is sunken. A mode other than 0, 2, 3 or 4 leaves them all
  // raised.
  const int mode = RunState.stop_position_mode;
  cell(*s, p.stop_m01, "\tM01", mode == 2 ? CELL_SUNKEN : CELL_RAISED);
  cell(*s, p.single_block, pick("\tSingle", "\tｼﾝｸﾞﾙ"), mode == 3 ? CELL_SUNKEN : CELL_RAISED);
  cell(*s, p.defined_stop, pick("\tDefine", "\t指定"), mode == 4 ? CELL_SUNKEN : CELL_RAISED);
  cell(*s, p.no_stop, pick("\tNone", "\tﾉﾝｽﾄｯﾌﾟ"), mode == 0 ? CELL_SUNKEN : CELL_RAISED);
  if (RunState.resumable) {
    if (RunState.external_wait) return;  // the run waits for the outside: left as it is
    // The labels blink through repeated calls while pause_blink changes: 1 shows them, any other
    // value blanks them, and the cells stay raised either way.
    const bool on = RunState.pause_blink == 1;
    cell(*s, p.go, on ? "\tGO" : "\t", CELL_RAISED);
    cell(*s, p.escape, on ? "\tESC" : "\t", CELL_RAISED);
    return;
  }
  // Blank and sunken (read right to left, which a blank does not show).
  cell(*s, p.go, "\t ", CELL_SUNKEN);
  cell(*s, p.escape, "\t ", CELL_SUNKEN);
}

void draw_jog_cells() {
  trace_event("view:jog-cells");
  Surface* s = panel_surface();
  if (!s) return;
  for (size_t i = 0; i < 3; ++i) {
    cell(*s, CommandPanel.jog_plus[i], "\t+", CELL_RAISED);
    cell(*s, CommandPanel.jog_minus[i], "\t-", CELL_RAISED);
  }
}

void draw_pressed_run_cell(int escape) {
  Surface* s = panel_surface();
  if (!s) return;
  if (escape) cell(*s, CommandPanel.escape, "\tESC", CELL_SUNKEN);
  else cell(*s, CommandPanel.go, "\tGO", CELL_SUNKEN);
}

void draw_measured_point_cells() {
  Surface* s = panel_surface();
  if (!s) return;
  const CommandPanelRecord& p = CommandPanel;
  const StrokeBufferRecord& b = StrokeBuffer;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "\t\t%5ld", long(b.count));
  cell(*s, p.measured_values[0], buffer, CELL_SUNKEN);
  // In mouse mode 5 coordinates are shown even before a point is counted; they are then read from
  // the first slot.
  const bool shown = b.count > 0 || MouseState.mode == 5;
  // Points lie as x, y, z in one array: with 4 points the last one starts at index 9.
  const size_t last = b.count > 0 ? size_t(b.count - 1) * 3 : 0;
  for (int i = 0; i < 3; ++i) {
    std::string text = "\t-";
    if (shown) {
      // The index is checked against the array, and a coordinate that is not there counts as 0.
      const double stored = last + size_t(i) < b.points.size() ? b.points[last + size_t(i)] : 0.0;
      // Measure mode 0 adds the total offset to the stored point, as position mode 0 does for the
      // tool.
      text = unit_text(stored + (p.measure_mode == 0 ? WorkOffsets.total[size_t(i)] : 0.0));
    }
    cell(*s, p.measured_values[size_t(i + 1)], text, CELL_SUNKEN);
  }
}

void draw_measured_result_cells() {
  Surface* s = panel_surface();
  if (!s) return;
  const CommandPanelRecord& p = CommandPanel;
  const MeasureResultRecord& m = MeasureResult;
  std::string texts[7];
  // Without a point the stored results are not read at all; the seven cells show a dash.
  if (StrokeBuffer.count == 0) {
    for (auto& t : texts) t = "\t-";
  } else {
    texts[0] = unit_text(m.delta_x), texts[1] = unit_text(m.delta_y);
    texts[2] = unit_text(m.delta_z), texts[3] = unit_text(m.distance);
    // A radius of 10000 or more in either direction is shown as flat: 9999.5 is printed, -10000
    // reads *PLANE*.
    texts[4] = std::fabs(m.radius_x) >= 10000.0 ? "\t*PLANE*" : unit_text(m.radius_x);
    texts[5] = std::fabs(m.radius_y) >= 10000.0 ? "\t*PLANE*" : unit_text(m.radius_y);
    // Here 0 stands for no three-point radius and gives a dash, while a very large one reads
    // *LINE*.
    texts[6] = std::fabs(m.radius_3pt) >= 10000.0 ? "\t*LINE*"
               : m.radius_3pt == 0.0              ? "\t-"
                                                  : unit_text(m.radius_3pt);
  }
  // The texts go to rows 4 to 10, in the order of the labels from Delta-X to R(3PT).
  for (int k = 0; k < 7; ++k) cell(*s, p.measured_values[size_t(k + 4)], texts[k], CELL_SUNKEN);
}

void draw_difference_cells(int mode, float first, float second) {
  Surface* s = panel_surface();
  if (!s || mode < 0 || mode > 2) return;
  std::string a, b;
  if (mode == 0) {
    auto text = [](float v) {
      char buffer[64];
      // 5e-06 is half of the last printed digit. A smaller value would print as zero anyway, and
      // -0.000003 would keep its minus sign, so a plain 0 is printed instead.
      std::snprintf(buffer, sizeof buffer, "\t\t%10.5f", std::fabs(v) < 5e-06f ? 0.0 : double(v));
      return std::string(buffer);
    };
    a = text(first), b = text(second);
  } else {
    a = b = mode == 1 ? "\t-" : "\tnone";
  }
  // These two rows also hold Delta-Z and the distance, so whichever function draws last determines
  // what they show.
  cell(*s, CommandPanel.measured_values[6], a, CELL_SUNKEN);
  cell(*s, CommandPanel.measured_values[7], b, CELL_SUNKEN);
}

void draw_work_extent_cells() {
  Surface* s = panel_surface();
  if (!s) return;
  const WorkModelRecord& w = WorkModel;
  // The order must match the work labels: the three maxima, then the three minima.
  const double values[6] = {w.max_x, w.max_y, w.top_z, w.origin_x, w.origin_y, w.bottom_z};
  for (int k = 0; k < 6; ++k)
    cell(*s, CommandPanel.work_values[size_t(k)],
         w.state == 0 ? "\tundefined" : unit_text(values[k]), CELL_SUNKEN);
}

void draw_command_panel() {
  Surface* s = panel_surface();
  if (!s) return;
  CommandPanelRecord& p = CommandPanel;
  // The font is selected only when it has a height; otherwise the surface keeps the one it has.
  if (ViewFonts.ui_font.cell_height > 0) s->font = &ViewFonts.ui_font;
  const int client_right = ViewSurface.client_rect.right;
  // Both edges that follow the window take the client size, or the surface's own size while the
  // client rectangle is still empty.
  p.nc_strip_second.right = client_right > 0 ? client_right : s->width;
  p.background.bottom = ViewSurface.client_rect.bottom > 0 ? ViewSurface.client_rect.bottom : s->height;
  // The background comes first, because the cells below are drawn on top of it.
  cell(*s, p.background, "", CELL_RAISED);
  // The controller's name, centred, in its own colours.
  {
    const auto& c = ControllerDef.name_colors;
    // The name changes the colours and the background mode of the shared surface. They are saved
    // here and restored after the text, or the following cells would be drawn with them.
    const int saved_mode = s->bk_mode;
    const uint32_t saved_bk = s->bk_pixel, saved_text = s->text_pixel;
    s->bk_mode = OPAQUE;
    s->text_pixel = make_pixel(c[0], c[1], c[2]);
    s->bk_pixel = make_pixel(c[3], c[4], c[5]);
    const CanvasRect r = canvas(p.controller_name);
    // Filled over the whole cell, so the controller's colour reaches the edges and appears even
    // without a font.
    fill_rect(*s, r.left, r.top, r.right, r.bottom, s->bk_pixel);
    if (s->font) draw_text_in_rect(*s, r, ControllerDef.name, TEXT_CENTER);
    s->bk_mode = saved_mode, s->bk_pixel = saved_bk, s->text_pixel = saved_text;
  }
  draw_panel_button_cell(kPanelCellControlPoint);
  draw_jog_cells();
  draw_position_axis_cells();
  draw_position_cells(1);
  draw_panel_button_cell(kPanelCellDCodes);
  draw_panel_button_cell(kPanelCellHCodes);
  draw_panel_button_cell(kPanelCellWorkCoordinates);
  // The plug-in must be enabled and also provide the function; otherwise the place stays
  // background.
  if (SyncPlugin.enabled && SyncPlugin.get) draw_panel_button_cell(kPanelCellSyncGet);
  if (SyncPlugin.enabled && SyncPlugin.put) draw_panel_button_cell(kPanelCellSyncPut);
  draw_stop_mode_cells();
  draw_measure_axis_cells();
  cell(*s, p.measured_caption, pick("\tMeasured Data", "\t計測位置のデータ"), CELL_NO_BORDER);
  // Rows 1 to 3 are empty because draw_measure_axis_cells writes the axis letters there; the loop
  // below skips them.
  static const char* const en_labels[11] = {"\tCount", "", "", "", "\tDelta-X", "\tDelta-Y",
                                            "\tDelta-Z", "\tDis", "\tR(X)", "\tR(Y)", "\tR(3PT)"};
  static const char* const ja_labels[11] = {"\t点数", "", "", "", "\tX増分", "\tY増分",
                                            "\tZ増分", "\t距離", "\tR値(X)", "\tR値(Y)", "\tR値(3PT)"};
  for (int k = 0; k < 11; ++k)
    if (k < 1 || k > 3) cell(*s, p.measured_labels[size_t(k)], en() ? en_labels[k] : ja_labels[k], CELL_SUNKEN);
  draw_measure_axis_cells();
  draw_measured_point_cells();
  draw_measured_result_cells();
  draw_panel_button_cell(kPanelCellWorkCaption);
  static const char* const en_work[6] = {"\tMax-X", "\tMax-Y", "\tMax-Z", "\tMin-X", "\tMin-Y", "\tMin-Z"};
  static const char* const ja_work[6] = {"\t最大Ｘ値", "\t最大Ｙ値", "\t最大Ｚ値",
                                         "\t最小Ｘ値", "\t最小Ｙ値", "\t最小Ｚ値"};
  for (int k = 0; k < 6; ++k) cell(*s, p.work_labels[size_t(k)], en() ? en_work[k] : ja_work[k], CELL_SUNKEN);
  draw_panel_button_cell(kPanelCellPitch);
  draw_work_extent_cells();
  // In strip mode 1 this also puts the program line back to 1, so a full drawing of the panel
  // changes the NC source state.
  draw_nc_info_cells();
}

namespace {

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf only measures and uses up its argument list, so the second pass needs its
  // own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(n > 0 ? size_t(n) : 0, '\0');
  // The extra byte is for the terminating zero, which falls on the string's own terminator. A
  // format error gives n below 0 and an empty string.
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

// A read plug-in's block as the strip shows it: its kind, the end point and the feed.
std::string plugin_move_text(int motion, const double end[3], double feed) {
  const char* kind = motion == kMotionRapid              ? "RAPID:"
                     : motion == kMotionLine             ? "LINE:"
                     : motion == kMotionClockwise        ? "ARC(CW):"
                     : motion == kMotionCounterClockwise ? "ARC(CCW):"
                                                         : "OTHER:";
  return formatted("%s X%9.3f Y%9.3f Z%9.3f F%9.3f", kind, end[0], end[1], end[2], feed);
}

// The line shown with its number: the NC text, or with a read plug-in its block (the one
// being run, else the one the preview read).
std::string strip_line_text(bool in_run) {
  // A negative reader slot means that no read plug-in supplies the NC data, and the program text
  // itself is shown.
  if (NcSelection.reader_slot < 0) return CommandPanel.line_text;
  if (in_run)
    return plugin_move_text(ReadPluginPath.motion, ReadPluginPath.end, ReadPluginPath.feed);
  // The motion and the end point come from the preview, but the feed is still taken from
  // ReadPluginPath.
  return plugin_move_text(NcSourceState.preview_motion, NcSourceState.preview_end.data(),
                          ReadPluginPath.feed);
}

}  // namespace

void draw_nc_info_cells() {
  const int mode = CommandPanel.nc_strip_mode;
  // What the strip's mode resets whether or not it is drawn.
  if (mode == 1) {
    NcSourceState.program_line = 1;
    NcSourceState.search_line = 0;
  } else if (mode == 2 || mode == 4) {
    NcSourceState.search_line = 0;
  }
  Surface* s = panel_surface();
  if (!s) return;
  // The caption for the modes that show no line number; modes 2 and 6 replace it with the number.
  std::string first = pick("\tNcdata\t", "\tNCﾃﾞｰﾀ\t"), second;
  switch (mode) {
    case 0: second = pick("- Not Selected -", "- 未選択 -"); break;
    case 1: second = NcSelection.path; break;
    case 2:
      first = formatted("\t%d", NcSourceState.program_line);
      // A stopped run that can be resumed counts as running, so the strip keeps showing its
      // current block.
      second = strip_line_text(RunState.run_mode > kRunIdle || RunState.resumable != 0);
      break;
    case 3: second = pick("Not Cut", "そこは選択中のNCデータで切削されていません"); break;
    case 4: second = "-"; break;
    case 6: {
      const long long line = NcSourceState.search_line;
      // The search line may be negative, and only its size is shown: -120 reads 120.
      first = formatted("\t%lld", line < 0 ? -line : line);
      second = strip_line_text(false);
      break;
    }
    default: first.clear(); break;  // 5 and anything else: the strip blanked
  }
  cell(*s, CommandPanel.nc_strip_first, first, CELL_SUNKEN);
  cell(*s, CommandPanel.nc_strip_second, second, CELL_SUNKEN);
}

namespace {

// A dialog, sync or work cell with its label in the current language, in the given style.
void panel_button_cell(int which, int border) {
  Surface* s = panel_surface();
  if (!s) return;
  const CommandPanelRecord& p = CommandPanel;
  // Raised and pressed cells share these labels, so a click changes only the border. A number
  // outside the eight cells draws nothing.
  switch (which) {
    case kPanelCellPitch:
      cell(*s, p.pitch, formatted(en() ? "\tPitch:%5.3f\t" : "\t精度:%5.3f\t", WorkModel.pitch),
           border);
      break;
    case kPanelCellControlPoint:
      cell(*s, p.control_point_caption, pick("\tControl Point", "\t制御点座標値"), border);
      break;
    case kPanelCellDCodes:
      cell(*s, p.radius_offsets, pick("\tD-Code", "\t径補正値"), border);
      break;
    case kPanelCellHCodes:
      cell(*s, p.length_offsets, pick("\tH-Code", "\t長補正値"), border);
      break;
    case kPanelCellWorkCoordinates:
      cell(*s, p.work_coordinates, pick("\tWorkpiece", "\tﾜｰｸ座標"), border);
      break;
    case kPanelCellWorkCaption:
      cell(*s, p.work_caption, pick("\tWork\t", "\t被切削材\t"), border);
      break;
    case kPanelCellSyncGet: cell(*s, p.sync_get, "\tGET", border); break;
    case kPanelCellSyncPut: cell(*s, p.sync_put, "\tPUT", border); break;
    default: break;
  }
}

}  // namespace

void draw_panel_button_cell(int which) { panel_button_cell(which, CELL_RAISED); }

void draw_pressed_panel_cell(int which) { panel_button_cell(which, CELL_SUNKEN); }

void draw_pressed_jog_cell(int jog) {
  Surface* s = panel_surface();
  if (!s || jog < 1 || jog > 6) return;
  // Each axis has two numbers, the odd one for minus: 3 gives row 1 and "-", 4 gives row 1 and
  // "+", both for Y.
  const size_t row = size_t((jog - 1) / 2);
  if (jog % 2 == 0) cell(*s, CommandPanel.jog_plus[row], "\t+", CELL_SUNKEN);
  else cell(*s, CommandPanel.jog_minus[row], "\t-", CELL_SUNKEN);
}
