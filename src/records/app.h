// Records of the application shell: its state, window handles, timers, mouse mode, editor
// link, the message pump's clock and the open log.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct AppStateRecord {
  int batch_mode = 0;    // 1: no drawing, questions, sounds, re-projection or Esc polling
  int english_ui = 0;    // 1 once the message file switched the interface to English
  int pump_enabled = 0;  // 1: long loops may hand messages to the window procedure
  int exit_code = 0;     // -1 when a run that was to end the program was stopped
  int cpu_count = 0;     // processors found at start-up
  int os_code = 0;       // never 1 here (1 changes the default of "MOVE SWITCH")
  int dropped_file = 0;  // 1: the work load serves a dropped file (no dialog)
};
extern AppStateRecord AppState;

// Window handles of the shell; null until the windows exist.
struct AppWindowsRecord {
  void* instance = nullptr;
  void* main_window = nullptr;
  void* main_menu = nullptr;
  void* tool_dialog = nullptr;
  void* panel_window = nullptr;
};
extern AppWindowsRecord AppWindows;

struct MainTimersRecord {
  uintptr_t timer5 = 0;
  uintptr_t timer2 = 0;
  uintptr_t timer3 = 0;
};
extern MainTimersRecord MainTimers;

struct MouseStateRecord {
  int mode = 0;  // the left-button tool; 11 view rotation
  int watch_first_cut_only = 0;  // the watch node fires only while it keeps its pick height
};
extern MouseStateRecord MouseState;

struct EditorLinkRecord {
  int linked = 0;  // 1 while the link to the external editor stands
  int can_jump = 0;  // 1 when the editor can be sent to a line
};
extern EditorLinkRecord EditorLink;

struct PumpStateRecord {
  int64_t last_tick = 0;  // clock_ms at the last pump that ran
};
extern PumpStateRecord PumpState;

struct LogFileRecord {
  std::FILE* stream = nullptr;  // the open log, or none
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
