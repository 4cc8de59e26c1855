// Title, text and paint of a window: its invalid area, its own surface and what of it the
// display shows.
#pragma once
#include <string>

#include "platform/canvas.h"
#include "platform/window_types.h"

void set_window_title(void* window, const std::string& title);
std::string get_window_title(void* window);
// The whole client area is to be repainted; update paints what is invalid at once.
void invalidate_window(void* window);
// Adds the rectangle (null: the whole client) to the invalid area.
void invalidate_rect(void* window, const Rect* rect);
void validate_window(void* window);
void update_window(void* window);
// The invalid area, or 0 when none.
int get_update_rect(void* window, Rect& out);

// The window's own 32-bit surface, client-sized (resized with the client, kept otherwise).
Surface* get_window_surface(void* window);
// Between begin and end paint the surface may be drawn; end_paint validates the window and
// hands the painted rectangle to the display.
struct PaintInfo {
  Surface* surface = nullptr;
  Rect paint_rect;  // the invalid area when the paint began
};
Surface* begin_paint(void* window, PaintInfo& paint);
void end_paint(void* window, const PaintInfo& paint);
// Shows a rectangle of the window surface now, outside a paint.
void present_window_rect(void* window, const Rect& rect);
// Asks for a rectangle of the window surface to be shown with the next processing of the
// toolkit's events (a key poll of a long run processes them): drawing outside a paint
// during a run reaches the screen without a synchronous repaint each time.
void schedule_window_present(void* window, const Rect& rect);
