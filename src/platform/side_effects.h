// The headless backend's record of side effects (boxes, dialogs, sounds, spawns, timers,
// titles, menus, cursors, repaints) and what a test scripts for it (box answers, dialog
// results, keys held down, the foreground flag). Tests read and clear it; the program
// itself never reads it.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct BoxRecord {
  std::string caption;
  std::string text;
  unsigned type = 0;
  int answer = 0;
};

struct SoundRecord {
  std::string what;  // "play", "stop", "SystemHand"
  std::string name;
  int mode = 0;      // 0 once, 1 loop, 2 wait
  bool empty = false;
};

struct SpawnRecord {
  std::string program;            // "" for a document open
  std::vector<std::string> args;  // the document path for an open
};

struct DialogRecord {
  int template_id = 0;
  intptr_t result = 0;
};

struct TimerRecord {
  uintptr_t id = 0;
  unsigned elapse_ms = 0;  // 0 for a kill
  bool kill = false;
};

// What a file dialog was asked to show.
struct FileDialogRecord {
  int save = 0;
  std::string title, folder, name, accept_label;
  std::vector<std::string> filters;
  int filter_index = 0;
};

struct MenuItemState {
  int greyed = -1;   // -1 never set
  int checked = -1;
};

struct SideEffectRecord {
  std::vector<BoxRecord> boxes;
  std::vector<SoundRecord> sounds;
  std::vector<SpawnRecord> spawns;
  std::vector<DialogRecord> dialogs;
  std::vector<TimerRecord> timers;
  std::vector<std::string> titles;
  std::vector<void*> cursors;
  std::map<unsigned, MenuItemState> menu_items;
  int foreground_requests = 0;
  int focus_requests = 0;
  int invalidations = 0;
  int updates = 0;
  int menu_bar_draws = 0;
  int scheduled_presents = 0;  // schedule_window_present calls
  // Every recorded effect in order, as a short word and its detail ("box:<caption>",
  // "sound:play:<name>", "sound:stop", "sound:SystemHand", "open:<path>",
  // "spawn:<program>", "dialog:<id>", "invalidate", "update", "title:<text>", ...).
  std::vector<std::string> events;

  std::deque<int> scripted_box_answers;         // consumed front first; empty: defaults
  std::deque<intptr_t> scripted_dialog_results;  // consumed front first; empty: 1
  std::array<uint8_t, 256> keys_down{};          // 1 while a virtual key is held down
  // A tap: the key reads down at exactly its n-th read (counted from 1 in key_reads since
  // the last reset; 0 none), so a test can press a key at a chosen poll of a long loop.
  std::array<int, 256> key_tap_at_read{};
  std::array<int, 256> key_reads{};  // reads of each key by get_async_key_state
  bool foreground = false;                       // the main window is the foreground
  // The cursor's desktop position get_cursor_pos reports without a display.
  bool cursor_scripted = false;
  int cursor_x = 0, cursor_y = 0;
  bool boxes_to_stderr = true;
  // A headless box stays open this long (clock ms) and runs its modal loop meanwhile.
  int64_t box_open_ms = 0;
  // Called once when a modal dialog of a registered template has nothing left to do; it may
  // read and set items and click (click_dlg_item). A dialog still open after it (and after
  // what it queued) ends with the next scripted dialog result.
  std::function<void(void* dialog)> dialog_idle;
  std::deque<std::string> scripted_file_names;  // answers of file_dialog ("" cancels)
  std::deque<int> scripted_filter_indexes;      // the filter chosen with them (empty: kept)
  std::vector<FileDialogRecord> file_dialogs;
  std::deque<uint32_t> scripted_colors;         // answers of choose_color
};

extern SideEffectRecord SideEffects;

// Also forgets every window, menu, timer and queued message of the window layer.
void side_effects_reset();
// Index of the first event equal to text at or after from, or -1.
int side_effect_event_index(const std::string& text, int from = 0);
