// Interfaces of the view still to be built: they draw nothing yet; three record their
// calls, and the tool's display name is plain text. The projection is in projection.cpp,
// the shaded drawing in work_drawing.cpp, the resources in gdi_resources.cpp.
#include "view/view_services.h"

#include <cmath>
#include <string>

#include "engine/outbound.h"
#include "nc/outbound.h"
#include "platform/side_effects.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/view.h"
#include "run/outbound.h"
#include "records/app.h"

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
void draw_work_cell(void*) { SideEffects.events.push_back("view:work-cell"); }
