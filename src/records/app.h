// Records of the application shell: its state, window handles, timers, mouse mode, editor
// link, the message pump's clock and the open log.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/window.h"

struct AppStateRecord {
  int batch_mode = 0;    // 1: no drawing, questions, sounds, re-projection or Esc polling
  int english_ui = 0;    // 1 once the message file switched the interface to English
  int pump_enabled = 0;  // 1: long loops may hand messages to the window procedure
  int exit_code = 0;     // -1 when a run that was to end the program was stopped
  int replay_done = 0;     // the command-line replay has returned
  int main_destroyed = 0;  // WM_DESTROY reached the main window: the replay sends no more
  int cpu_count = 0;     // processors found at start-up
  int os_code = 0;       // never 1 here (1 changes the default of "MOVE SWITCH")
  int dropped_file = 0;  // 1 while commands for dropped files are being sent (no dialog)
  int os_build = 0;      // the system's build number
  int build_bits = 0;    // the program's bit width, set at start-up
  std::string os_name;   // the two description texts of the system
  std::string os_detail;
  int wheel_mode = 0;          // 0 none, 1 a wheel driver (its message below), 2 system wheel
  unsigned wheel_message = 0;  // the driver's registered message while wheel_mode is 1
  int composition_capable = 0;
  int composition_enabled = 0;
  int work_dropped_with_nc = 0;  // 1 while a dropped work is loaded with dropped NC data
};
extern AppStateRecord AppState;

// Window handles of the shell; null until the windows exist.
struct AppWindowsRecord {
  void* instance = nullptr;
  void* main_window = nullptr;
  void* main_menu = nullptr;
  void* tool_dialog = nullptr;
  void* panel_window = nullptr;
  void* popup_menu = nullptr;    // the right-button tool menu
  void* command_menu = nullptr;  // the modeless command-menu window
  void* ui_font = nullptr;
  std::string class_name;        // string 109, at most 10 bytes
  int frame_border = 0;          // (window width - client width) / 2
  int frame_dx = 0, frame_dy = 0;
  int command_menu_width = 0, command_menu_height = 0;
  int tool_dialog_width = 0, tool_dialog_height = 0;
};
extern AppWindowsRecord AppWindows;

struct MainTimersRecord {
  uintptr_t timer5 = 0;
  uintptr_t timer2 = 0;
  uintptr_t timer3 = 0;
  uintptr_t spin = 0;  // the one id of the view and light spins (timers 2 and 3)
  uintptr_t timer6 = 0;  // the deferred repaint after a resize
  uintptr_t timer7 = 0;  // the one-shot start of the command-line requests
  uintptr_t timer1 = 0, timer4 = 0;
  int timer5_busy = 0;  // set while the timer-5 tick runs: a nested tick does nothing
};
extern MainTimersRecord MainTimers;

struct MouseStateRecord {
  int mode = 11;  // the left-button tool; 11 view rotation
  int first_cut_only = 0;  // the watch node fires only while it keeps its pick height
  int cursor_override = 0;  // 1 while a tool cursor other than the class cursor is shown
  int wheel_zoom = 0;           // 1 from the first wheel step to the end of the zoom
  int64_t wheel_last_tick = 0;  // clock of the last wheel step, 0 when idle
  int view_drag = 0;            // 1 while a view drag is in progress
  int popup_open = 0;  // 1 while the right button's tool menu is up: a left click only clears it
  int light_drag = 0;           // 1 while a light drag is in progress
  int ctrl_down = 0;            // 1 between a Ctrl key-down and its key-up
  // The left button is down with that tool (probe, hand tools, brush, spatula).
  int probe_drag = 0, welding_drag = 0, grinder_drag = 0, paper_drag = 0;
  int brush_drag = 0, spatula_drag = 0;
  int watch_kind = 0;  // 0 none, 1 first cut, 2 every cut, while picking a watch node
  int right_down = 0;  // between a right-button down and up
  int measure_held = 0;  // the left button is down in the probe mode
  void* basis_point_dialog = nullptr;  // dialog 225 while the right button is held near zero
  int basis_point_open = 0;
};
extern MouseStateRecord MouseState;

// The zoom box of the mouse: while active every key is ignored.
struct ZoomBoxRecord {
  int active = 0;
  int anchored = 0;  // the first corner is set
  int start_x = 0, start_y = 0, current_x = 0, current_y = 0;  // client pixels
  Rect clip_rect;  // the view rectangle in desktop pixels
};
extern ZoomBoxRecord ZoomBox;

// The auto-repeat of the command panel's jog cells (timer 1).
struct PanelRepeatRecord {
  int cell = 0;       // 0 idle, 1 X-, 2 X+, 3 Y-, 4 Y+, 5 Z-, 6 Z+, -1 released or left
  double step = 0.0;  // counts of the least input increment added per tick
};
extern PanelRepeatRecord PanelRepeat;

struct EditorLinkRecord {
  int linked = 0;  // 1 while the link to the external editor stands
  int can_jump = 0;  // 1 when the editor can be sent to a line
  int window = 0;    // 1 while an editor holds the link open
  int link_fd = -1;  // the write end of the link (a FIFO), -1 when none
  std::string link_path;    // the FIFO of the last start, "" when none
  int pid = 0;              // the process of the last start
  std::string opened_path;  // the NC path the linked editor was started on
  int quote_at_end = 0;     // the program is MIW
  int macro_command = 0;    // the jump macro's command id (kind 1)
  int link_count = 0;       // FIFOs made so far, for their names
};
extern EditorLinkRecord EditorLink;

struct PumpStateRecord {
  int64_t last_tick = 0;  // clock_ms at the last pump that ran
  WindowMessage message;  // the message the pump took last
};
extern PumpStateRecord PumpState;

// The log and the record being written to it: from a time-stamped line to its line end,
// without the stamp. A finished record that says more than a run's NC path is also said on
// stderr, so a failure is told even where the log cannot be written.
struct LogFileRecord {
  std::FILE* stream = nullptr;  // the open log, or none
  int asked = 0;         // open_log_file was called and close_log_file not yet: writes count
  int record_open = 0;   // a record is being written
  std::string record;    // its text so far, without the stamp
  int records_said = 0;  // records said on stderr since the start
  int open_failure_said = 0;  // the log could not be opened or written; stderr has said so
};
extern LogFileRecord LogFile;

// The work-file dialogs the load and save commands open (unset: they answer Cancel).
struct WorkFileDialogHooksRecord {
  // Opens in folder; on OK fills path (full path) and returns 1; 0 on Cancel.
  int (*open)(void* owner, const std::string& folder, std::string& path) = nullptr;
  // Opens in folder proposing name; on OK fills name (full path) and output_type (1 to 9
  // by the chosen filter) and returns 1; 0 on Cancel.
  int (*save)(void* owner, const std::string& folder, std::string& name,
              int& output_type) = nullptr;
};
extern WorkFileDialogHooksRecord WorkFileDialogHooks;

// What the file dialogs keep between openings: the filter index last chosen (1-based) per
// open kind 0 to 5, per save kind 1 to 3 and of the NC dialog (0: the first entry), the
// custom filters typed, the name prefilled by the save dialog without composition, and the
// kinds the work and basic-model opens and the saves hand on.
struct FileDialogStateRecord {
  std::array<int, 6> open_index{1, 1, 3, 1, 1, 3};
  std::array<int, 4> save_index{1, 1, 1, 1};
  int nc_index = 0;
  std::array<std::string, 6> open_custom{};
  std::array<std::string, 4> save_custom{};
  std::string nc_custom;
  std::string prefill;
  int prefill_pending = 0;
  int work_file_kind = 0;
  int basic_model_kind = 0;
  int output_type = 0;
};
extern FileDialogStateRecord FileDialogState;

// The settings dialogs that keep something between openings: the offset dialogs' mode and
// page and whether they rewrite the controller file (1, shared by the D/H and the work
// coordinate dialogs); the control point the control-point dialog edits.
struct OffsetDialogStateRecord {
  int h_mode = 0;           // 0 D codes, 1 H codes
  int page = 0;             // the tab shown
  int modify_ctl_file = 1;  // 1: OK writes changed offsets into the controller file
};
extern OffsetDialogStateRecord OffsetDialogState;

struct ControlPointEditRecord {
  double x = 0.0, y = 0.0, z = 0.0;
};
extern ControlPointEditRecord ControlPointEdit;

// The themed-dialog library: -1 not tried yet, 1 loaded, 0 not available (always 0 here).
struct ThemeLibraryRecord {
  int state = -1;
};
extern ThemeLibraryRecord ThemeLibrary;

// The colour chooser's 16 custom colours (COLORREF), white until the user keeps others;
// they stay from one chooser to the next.
using CustomColorsRecord = std::array<uint32_t, 16>;
extern CustomColorsRecord CustomColors;
inline CustomColorsRecord white_custom_colors() {
  CustomColorsRecord c;
  c.fill(0x00FFFFFFu);
  return c;
}
