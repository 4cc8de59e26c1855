// The single instances of the records in view_draw.h.
#include "records/view_draw.h"

ShadeBrushTableRecord ShadeBrushTable;
ViewPensRecord ViewPens;
ViewCursorsRecord ViewCursors;
ViewFontsRecord ViewFonts;
PolygonCountsRecord PolygonCounts;
ViewPaintRecord ViewPaint;
