// Dropped files: the paths and point of a drop, kept under its handle until drag_finish.
#include "platform/window_drops.h"

#include <map>
#include <utility>

#include "platform/window_internal.h"

namespace {

// Holds each drop from drop_files until drag_finish erases it. drop_files stores the paths and the
// point before it queues WM_DROPFILES with the handle in wparam, so the window's procedure can
// pass that handle straight to the query calls. For a handle unknown or already finished, these
// report no paths and leave x and y as they were.
struct Drop {
  std::vector<std::string> paths;
  int x = 0, y = 0;
  int inside = 1;
};

// The drops not finished yet by their handle, and the next handle.
struct DropsState {
  std::map<uintptr_t, Drop> drops;
  uintptr_t next_drop = 1;
};
DropsState g_drops;

}  // namespace

void drag_accept_files(void* window, int accept) {
  if (Win* w = as_win(window)) w->accept_files = accept ? 1 : 0;
}

int drag_query_file_count(uintptr_t drop) {
  auto it = g_drops.drops.find(drop);
  return it == g_drops.drops.end() ? 0 : int(it->second.paths.size());
}

std::string drag_query_file(uintptr_t drop, int index) {
  auto it = g_drops.drops.find(drop);
  if (it == g_drops.drops.end() || index < 0 ||
      size_t(index) >= it->second.paths.size())
    return std::string();
  return it->second.paths[size_t(index)];
}

int drag_query_point(uintptr_t drop, int& x, int& y) {
  auto it = g_drops.drops.find(drop);
  if (it == g_drops.drops.end()) return 0;
  x = it->second.x;
  y = it->second.y;
  return it->second.inside;
}

void drag_finish(uintptr_t drop) { g_drops.drops.erase(drop); }

int drop_files(void* window, const std::vector<std::string>& paths, int x, int y) {
  Win* w = as_win(window);
  if (!w || !w->accept_files || paths.empty()) return 0;
  // Handles count up, so finishing a drop does not free its number for the next one;
  // reset_drops_state starts again at 1.
  const uintptr_t handle = g_drops.next_drop++;
  Drop d;
  d.paths = paths;
  d.x = x;
  d.y = y;
  // Right and bottom are excluded: in a client 200 wide, x = 199 is inside and x = 200 is not.
  d.inside = x >= 0 && y >= 0 && x < w->client_w && y < w->client_h ? 1 : 0;
  g_drops.drops[handle] = std::move(d);
  WindowMessage m;
  m.window = w;
  m.message = WM_DROPFILES;
  m.wparam = handle;
  post_input_message(m);
  return 1;
}

void reset_drops_state() { g_drops = DropsState{}; }
