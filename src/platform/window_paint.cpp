// Title, text and paint: the invalid area of a window, its surface and what the display shows.
#include "platform/window_paint.h"

#include <algorithm>

#include "platform/side_effects.h"
#include "platform/window_internal.h"

// Tracks one invalid rectangle for each window and carries drawing from the window's surface to
// the display. Invalidating marks an area, update_window sends WM_PAINT for it, begin_paint takes
// the area over and clears the mark, and end_paint presents it with whatever else was drawn. The
// two present functions at the end bypass that cycle. Several calls are also counted or logged in
// SideEffects, even for a handle that is no window.
void set_window_title(void* window, const std::string& title) {
  SideEffects.titles.push_back(title);
  SideEffects.events.push_back("title:" + title);
  if (Win* w = as_win(window)) {
    w->title = title;
    notify(w, w->kind == WINDOW_CONTROL ? WINDOW_CHANGED_CONTROL : WINDOW_CHANGED_TITLE);
  }
}

std::string get_window_title(void* window) {
  Win* w = as_win(window);
  return w ? w->title : std::string();
}

void invalidate_window(void* window) {
  ++SideEffects.invalidations;
  SideEffects.events.push_back("invalidate");
  if (Win* w = as_win(window)) invalidate_whole(w);
}

void invalidate_rect(void* window, const Rect* rect) {
  Win* w = as_win(window);
  if (!w) return;
  if (!rect) {
    invalidate_whole(w);
    return;
  }
  // Clipped to the client area, so a rectangle wholly outside leaves the window valid. In a client
  // 100 wide, -5 to 120 becomes 0 to 100.
  Rect r{std::max(0, rect->left), std::max(0, rect->top), std::min(w->client_w, rect->right),
         std::min(w->client_h, rect->bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return;
  // A valid window may still hold an old rectangle, so the first one replaces it instead of
  // joining it.
  if (!w->invalid) {
    w->invalid = 1;
    w->invalid_rect = r;
    return;
  }
  // The area grows to the bounding box: 0,0,10,10 and 20,20,30,30 give 0,0,30,30, including the
  // gap.
  Rect& u = w->invalid_rect;
  u = Rect{std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
           std::max(u.bottom, r.bottom)};
}

void validate_window(void* window) {
  if (Win* w = as_win(window)) w->invalid = 0;
}

void update_window(void* window) {
  ++SideEffects.updates;
  SideEffects.events.push_back("update");
  Win* w = as_win(window);
  // A hidden or minimised window gets no WM_PAINT and keeps its invalid area for later.
  if (w && w->invalid && w->visible && !w->minimised) send_message(w, WM_PAINT, 0, 0);
}

int get_update_rect(void* window, Rect& out) {
  Win* w = as_win(window);
  if (!w || !w->invalid) return 0;
  out = w->invalid_rect;
  return 1;
}

Surface* get_window_surface(void* window) {
  Win* w = as_win(window);
  if (!w) return nullptr;
  resize_surface(w);
  return &w->surface;
}

Surface* begin_paint(void* window, PaintInfo& paint) {
  Win* w = as_win(window);
  paint = PaintInfo{};
  if (!w) return nullptr;
  resize_surface(w);
  paint.surface = &w->surface;
  // Copied before the mark is cleared, because end_paint needs it. A paint with nothing invalid
  // gets an empty rectangle.
  paint.paint_rect = w->invalid ? w->invalid_rect : Rect{};
  w->invalid = 0;
  return paint.surface;
}

void end_paint(void* window, const PaintInfo& paint) {
  Win* w = as_win(window);
  if (!w) return;
  // An area invalidated between begin_paint and end_paint is dropped here too.
  w->invalid = 0;
  // The painted rectangle and whatever else was drawn on the surface meanwhile.
  Rect shown = paint.paint_rect;
  const CanvasRect d = take_surface_damage(w->surface);
  if (d.right > d.left && d.bottom > d.top) {
    // An empty paint rectangle is replaced by the damage, since joining it would stretch the
    // result to its corner.
    if (shown.width() <= 0 || shown.height() <= 0) {
      shown = Rect{d.left, d.top, d.right, d.bottom};
    } else {
      shown.left = std::min(shown.left, d.left);
      shown.top = std::min(shown.top, d.top);
      shown.right = std::max(shown.right, d.right);
      shown.bottom = std::max(shown.bottom, d.bottom);
    }
  }
  if (g_backend->present && shown.width() > 0 && shown.height() > 0)
    g_backend->present(w, shown);
}

void present_window_rect(void* window, const Rect& rect) {
  Win* w = as_win(window);
  if (w && g_backend->present) g_backend->present(w, rect);
}

void schedule_window_present(void* window, const Rect& rect) {
  Win* w = as_win(window);
  if (!w || rect.right <= rect.left || rect.bottom <= rect.top) return;
  // Counted only for a real window and a rectangle with some area, whether or not the backend can
  // schedule.
  ++SideEffects.scheduled_presents;
  if (g_backend->schedule_present) g_backend->schedule_present(w, rect);
}
