// Records of the main window's start-up, message pump and window utilities.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/print.h"
#include "platform/shared_memory.h"
#include "platform/window.h"

// The shared memory of the synchronisation modes while it is mapped: the 9-byte block of
// "SYNC" or the 120-byte block of "MAPFILE" (SyncMapping points into it).
struct SyncMemoryRecord {
  SharedMemory block;
};
extern SyncMemoryRecord SyncMemory;

// Messages the pump took during long work that must not run inside it (a close would
// destroy the window, a drop would replace the grid under a running cut); the main loop
// posts them again once the work has returned.
struct DeferredMessagesRecord {
  std::vector<WindowMessage> kept;
  int keep_commands = 0;  // > 0 while the grid offset runs: WM_COMMAND is kept too
  int keep_input = 0;     // > 0 during a simulator plug-in run: keys and mouse buttons too
};
extern DeferredMessagesRecord DeferredMessages;

// The interface font of the main window (height and internal leading in pixels).
struct UiFontRecord {
  int height = 0;
  int internal_leading = 0;
};
extern UiFontRecord UiFont;

// The cursor position in client pixels as the mouse handling last saw it.
struct CursorPoint {
  int x = 0, y = 0;
};
struct PickStateRecord {
  CursorPoint cursor;
  CursorPoint previous_cursor;  // before the last pick
  int picked_col = -1, picked_row = 0;  // the node the last pick found; col -1 none
  double view_plane_point[3] = {0.0, 0.0, 0.0};  // under the cursor at the last pick
  int skip_next_pick = 0;  // the next pick finds nothing and clears it
};
extern PickStateRecord PickState;

// The print dialog's choices, kept from the first print to exit; the default printer is
// fetched once.
struct PrintSetupRecord {
  PrintSettings settings;
  int fetched = 0;
};
extern PrintSetupRecord PrintSetup;
