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
#include <utility>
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

// One control of a headless dialog as a step read it or as the dialog ended.
struct ControlRecord {
  int id = 0;
  int kind = 0;
  std::string text;
  int checked = 0;
  int enabled = 1;
  int visible = 1;
  int selection = -1;
  std::vector<std::string> items;
  int fill = -1;  // a static's fill colour (NO_FILL none)
};

struct DialogRecord {
  int template_id = 0;
  intptr_t result = 0;
  std::string title;  // as it ended
  int topmost = 0;
  std::vector<ControlRecord> controls;  // every control as it ended
  std::vector<ControlRecord> reads;     // what read() steps saw, in order
  // The control of that id as the dialog ended (an empty record, id 0, when none).
  const ControlRecord& control(int id) const;
  // The n-th read() of that id (0 the first).
  const ControlRecord& read(int id, int n = 0) const;
};

// The steps a test queues for one opening of a headless dialog (script_dialog). Each runs
// when the dialog has nothing queued and nothing to paint, so never inside a handler.
constexpr int STEP_SET = 1, STEP_LEAVE = 2, STEP_TYPE = 3, STEP_CLICK = 4, STEP_TAB = 5,
              STEP_SPIN = 6, STEP_PAINT = 7, STEP_MOUSE = 8, STEP_READ = 9, STEP_OK = 10,
              STEP_CANCEL = 11;
struct DialogStep {
  int kind = 0;
  int id = 0;
  std::string text;
  int value = 0;  // tab index, spin delta, mouse message
  int x = 0, y = 0;
  unsigned keys = 0;  // mouse: MK_ flags
};
namespace dialog_script {
// set: the text and EN_CHANGE; leave: EN_KILLFOCUS; type: both.
inline DialogStep set(int id, std::string text) { return {STEP_SET, id, std::move(text)}; }
inline DialogStep leave(int id) { return {STEP_LEAVE, id, {}}; }
inline DialogStep type(int id, std::string text) { return {STEP_TYPE, id, std::move(text)}; }
// click: the auto state, then BN_CLICKED.
inline DialogStep click(int id) { return {STEP_CLICK, id, {}}; }
inline DialogStep tab(int id, int index) { return {STEP_TAB, id, {}, index}; }
inline DialogStep spin(int id, int delta) { return {STEP_SPIN, id, {}, delta}; }
inline DialogStep paint() { return {STEP_PAINT, 0, {}}; }
inline DialogStep mouse(unsigned message, int x, int y, unsigned keys = 0) {
  return {STEP_MOUSE, 0, {}, int(message), x, y, keys};
}
// read: text, check, enabled and shown into DialogRecord.reads.
inline DialogStep read(int id) { return {STEP_READ, id, {}}; }
inline DialogStep ok() { return {STEP_OK, 0, {}}; }
inline DialogStep cancel() { return {STEP_CANCEL, 0, {}}; }
}  // namespace dialog_script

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
  // "spawn:<program>", "dialog:<id>", "invalidate", "update", "title:<text>", ...); with
  // them, where a test binary installs its hook, the steps the program traces
  // (platform/event_trace.h: "command:<id>", "menus:run-disabled", "view:repaint", ...).
  std::vector<std::string> events;

  std::deque<int> scripted_box_answers;         // consumed front first; empty: defaults
  std::deque<intptr_t> scripted_dialog_results;  // consumed front first; empty: IDCANCEL
  // Step lists by template id, one per opening, front first (script_dialog).
  std::map<int, std::deque<std::vector<DialogStep>>> scripted_dialogs;
  // Steps that could not run (a disabled or hidden control, no such control): each is a
  // fault of the test or of the dialog; the dialog ends with IDCANCEL at once.
  std::vector<std::string> dialog_step_failures;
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
  // Older scripting, for a dialog opened without a step list: called once when a modal
  // dialog of a registered template has nothing left to do; it may read and set items and
  // click (click_dlg_item). A dialog still open after it (and after what it queued) ends
  // with the next scripted dialog result, else as after the last step (IDCANCEL).
  std::function<void(void* dialog)> dialog_idle;
  std::deque<std::string> scripted_file_names;  // answers of file_dialog ("" cancels)
  std::deque<int> scripted_filter_indexes;      // the filter chosen with them (empty: kept)
  std::vector<FileDialogRecord> file_dialogs;
  std::deque<uint32_t> scripted_colors;         // answers of choose_color
  // choose_color headless: the custom colours the user leaves in the chooser at each
  // opening (front first; none: kept as given), and what each opening was given.
  std::deque<std::array<uint32_t, 16>> scripted_custom_colors;
  struct ColorChooserRecord {
    uint32_t initial = 0;
    std::array<uint32_t, 16> custom{};
  };
  std::vector<ColorChooserRecord> color_choosers;
  std::deque<unsigned> scripted_popup_choices;  // track_popup_menu: an id, or 0 dismissed
};

extern SideEffectRecord SideEffects;

// Queues the steps of the next opening of that dialog template.
void script_dialog(int template_id, std::vector<DialogStep> steps);
// The record of the last closed dialog of that template (an empty one when none).
const DialogRecord& last_dialog(int template_id);

// Also forgets every window, menu, timer and queued message of the window layer, and the
// watched openers.
void side_effects_reset();
// Index of the first event equal to text at or after from, or -1.
int side_effect_event_index(const std::string& text, int from = 0);
