// Small services of the view: the tool's display name, the command panel's "Work" cell
// and the view area cleared to the background. The projection is in projection.cpp, the
// shaded drawing in work_drawing.cpp, the resources in gdi_resources.cpp.
#include "view/view_services.h"

#include <cmath>
#include <string>

#include "engine/outbound.h"
#include "nc/outbound.h"
#include "platform/canvas.h"
#include "platform/event_trace.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "run/outbound.h"
#include "records/app.h"
#include "view/command_panel.h"
#include "view/gdi_resources.h"

// The name is settled in order: an undefined tool gives the "No Tool" text even if it carries a
// name, then the tool's own non-empty name wins, and only then does the type number choose a
// built-in one. The tool's own name is copied as it stands in either language.
void tool_type_name(ToolRecord tool, std::string& out) {
  const bool en = AppState.english_ui != 0;
  if (tool.defined == 0) {
    out = en ? "No Tool" : "工具無し";
    return;
  }
  if (tool.name && !tool.name->empty()) {
    out = *tool.name;
    return;
  }
  const char* name;
  switch (tool.type) {
    case 1: name = en ? "Ball End mill" : "ボールエンドミル"; break;
    case 2: name = en ? "Flat End mill" : "フラットエンドミル"; break;
    case 3: name = en ? "Bull End mill" : "ブルエンドミル"; break;
    case 4: name = en ? "Taper Ball End mill" : "テーパーボールエンドミル"; break;
    case 5: name = en ? "Vertical Mill" : "バーティカルミル"; break;
    case 6:
      // Type 6 splits at half the diameter: with diameter 10 a corner_offset of 6 gives "Oval-R
      // Mill", while exactly 5 still gives "Oval Mill".
      if (tool.corner_offset > tool.diameter * 0.5f) name = en ? "Oval-R Mill" : "複合楕円ミル";
      else name = en ? "Oval Mill" : "オーバルミル";
      break;
    case 7: name = en ? "T-Throw" : "Tスロー"; break;
    case 9: name = en ? "Radius Mill" : "ラジアスミル"; break;
    case 99: name = en ? "Kegaki Tool" : "ケガキ工具"; break;
    default: name = en ? "Other Tool" : "その他の工具"; break;
  }
  out = name;
}

void draw_work_cell(void* window) {
  trace_event("view:work-cell");
  if (AppState.batch_mode) return;
  // A context already in use belongs to the caller's paint, so only one begun here is ended here.
  const bool own = ViewSurface.window_dc == nullptr;
  if (own) begin_screen_dc(window);
  draw_panel_button_cell(kPanelCellWorkCaption);
  if (own) end_screen_dc(window);
}

void fill_view_background() {
  auto* s = static_cast<Surface*>(ViewSurface.window_dc);
  if (AppState.batch_mode || !s) return;
  // The fill replaces the whole view rectangle, so it counts as a view copy just as
  // copy_view_to_window does.
  ++ViewPaint.view_copies;
  const PanelRect& r = ViewSurface.view_rect;
  fill_rect(*s, r.left, r.top, r.right, r.bottom, ViewPens.background.pixel);
  show_screen_rect(r.left, r.top, r.right, r.bottom);
}
