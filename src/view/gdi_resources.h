// The view's pens, brushes, shade brushes, cursors and panel font, the screen drawing
// context taken outside the window paint, and the question before a full-detail redraw.
#pragma once
#include <cstdint>

struct Surface;

// Cursor ids, every pen (fixed, tool, path, read plug-in path), the 550 shade brushes and
// the background brush from ColorTable, ReadPluginTable and the colour modes; the
// GdiResources handles point at them. Start-up calls it once after the settings and the
// definition files are read.
void create_gdi_resources(void* instance);
// Frees the back buffer, drops the clip, the brushes, the pens and the panel font; the
// handles become null. Called once at exit.
void delete_gdi_resources();
// Deletes and recreates the tool-top pen (solid, width 1) in ColorTable's tool-top colour
// in use.
void recreate_tool_top_pen();
// Makes again the pens and brushes made from ColorTable entry color (a ColorIndex) after
// its value changed: the work pen and shade group 0; a pen colour's shade group (pens 1 to
// 3 only in pen colour mode, pens 4 to 7 in both); the cut directions' groups 2 to 4 only
// in cut-direction mode; paint group 9; discoloration group 1; the tool-top pen (entry
// COLOR_TOOL_TOP_IN_USE); the tool side, arbor, attachment, construction, plus and minus
// pens; the three pens of a path kind; the background brush. Nothing else is touched.
void renew_color_objects(int color);
// The 50 shades of colorref (COLORREF) at ShadeBrushTable[first .. first + 49].
void make_shade_brushes(int first, uint32_t colorref);
// The panel font (ViewFonts.ui_font): command_line_height above 0 is used as it is; else
// 13, and 13 + internal leading / 2 when the font of 13 has an internal leading. Returns
// 1, or 0 with ViewFonts.error_text set (the font file is missing).
int create_ui_font(int command_line_height);
// The back buffer: a surface of the desktop's size, its view rectangle filled with the
// background brush; ViewSurface.memory_dc points at it. 1, or 0 without memory.
int create_view_back_buffer(int desktop_width, int desktop_height);
// What was drawn on the screen context outside a paint is shown with the next event
// processing (the key poll of a run).
void show_screen_rect(int left, int top, int right, int bottom);
// Whether a thinned display may be redrawn in full detail ("DISPLAY GUIDANCE").
int confirm_detail_display(void* owner);
// The window surface begin_screen_dc takes for a window; the window layer sets it.
extern Surface* (*ScreenSurfaceOf)(void* window);
