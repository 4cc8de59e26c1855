// Records of the view's drawing objects: the shade brushes, the pens and brushes behind the
// GdiResources handles, the cursor ids, the panel font, the polygon batch counts and the
// first-paint flag. Data only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/canvas.h"

// 11 groups of 50 shades, index = group * 50 + shade (0 dark to 49 bright): 0 work colour,
// 1 discoloration colour, 2 to 8 pens 1 to 7 (up-cut, down-cut, vertical-cut, pens 4 to 7
// in cut-direction colour mode), 9 paint colour, 10 pure red.
constexpr int kShadeBrushes = 550;
using ShadeBrushTableRecord = std::array<Brush, kShadeBrushes>;
extern ShadeBrushTableRecord ShadeBrushTable;

// The pens and the background brush that GdiResources hands out by address.
struct ViewPensRecord {
  Pen null_pen;
  Pen red, red_dotted, red_dotted_wide, green, grey, work;
  Pen tool_top, tool_side, arbor, attachment;
  // Solid, dotted and dash-dot for the top path, the control path and the cut path.
  std::array<Pen, 9> path{};
  Pen construction, plus, minus;
  // Read plug-in path pens: style s (solid, dotted, dash-dot), slot k, colour c at
  // [s][k * 10 + c].
  std::array<std::array<Pen, 30>, 3> plugin_path{};
  Brush background;
  int created = 0;
  uint32_t last_serial = 0;  // the creation id of the last pen or brush made
};
extern ViewPensRecord ViewPens;

// Cursor resource ids behind the GdiResources cursor handles (the window layer shows its
// standard shapes for the system's and the registered pictures for the program's own):
// arrow 32512, wait 32514, then the program's own.
struct ViewCursorsRecord {
  int arrow = 32512, wait = 32514;
  std::array<int, 24> program{238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249,
                              250, 251, 252, 253, 254, 255, 257, 258, 265, 266, 0,   0};
};
extern ViewCursorsRecord ViewCursors;

// The font of the command panel and the status cells, and why it could not be made.
struct ViewFontsRecord {
  Font ui_font;
  std::string error_text;
};
extern ViewFontsRecord ViewFonts;

// Point counts of the polygons of one batch of the shaded redraw.
using PolygonCountsRecord = std::array<int, 104>;
extern PolygonCountsRecord PolygonCounts;

struct ViewPaintRecord {
  int painted_once = 0;  // 1 after the first paint of the program
  // Copies of the back buffer (or of the background) over the window's view, or a part of
  // it: each erases there what was drawn over the picture (the path of a result run).
  int64_t view_copies = 0;
};
extern ViewPaintRecord ViewPaint;
