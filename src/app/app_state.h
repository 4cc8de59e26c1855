// Records of the application shell that the other subsystems read or fill.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound.h"

struct AppStateRecord {
  int batch_mode = 0;    // 1: no drawing, questions, sounds, re-projection or Esc polling
  int english_ui = 0;    // 1 once the message file switched the interface to English
  int pump_enabled = 0;  // 1: long loops may hand messages to the window procedure
  int exit_code = 0;     // -1 when a run that was to end the program was stopped
  int cpu_count = 0;     // processors found at start-up
  int os_code = 0;       // never 1 here (1 changes the default of "MOVE SWITCH")
  int os_build = 0;      // the system's build number
  int build_bits = 0;    // 32, set at start-up
  std::string os_name;   // the two description texts of the system
  std::string os_detail;
  int wheel_mode = 0;          // 0 none, 1 a wheel driver (its message below), 2 system wheel
  unsigned wheel_message = 0;  // the driver's registered message while wheel_mode is 1
  int composition_capable = 0;
  int composition_enabled = 0;
  int dropped_file = 0;         // 1 while commands for dropped files are being sent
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

// What the command line asked for. The file names of the INI, the definition files, the
// NC data and the basic model go straight into AppPaths, DefinitionFiles, NcSelection and
// BasicModel; the *_given flags make the INI reader keep them.
struct CommandLineRequestRecord {
  int run_mode = -1;  // -1 none, 0 to 7; above 4 makes a starting run a logging run
  int fast = 0;
  int simulator = 0;
  int no_open_results = 0;  // keep the required-length file and the report unopened
  int no_open_logs = 0;     // keep the limit files and interference reports unopened
  int exit_after_run = 0;
  int report_mode = 0;
  int report_after_run = 0;
  int output_type = 0;
  std::string output_file;
  int offset_kind = 0;
  int merge_keep = 0;
  std::string merge_file;
  int move_mode = 0;
  int rotate_mode = 0;
  int paint_mode = 0;
  int pen_to_remove = 0;
  int modifier_slot = 0;
  int difference = 0;
  int nc_given = 0, work_given = 0;
  int work_box_given = 0, control_point_given = 0, placement_given = 0;
  int ini_given = 0, color_file_given = 0, ttl_given = 0, ctl_given = 0, mtl_given = 0;
  int initial_tool = 0;
  std::string work_file;
  std::string color_file;
  int ideal_processor = -1;
  int font_height = 0;
  int pending = 0;
};
extern CommandLineRequestRecord CommandLineRequest;

struct NcSelectionRecord {
  std::string path;     // full path of the selected NC file
  int reader_slot = -1;  // -1 the built-in reader, 0 to 2 a read plug-in
  int loaded = 0;        // 1 after the first selection, 2 after a later one
};
extern NcSelectionRecord NcSelection;

// The wave images, in their fixed order ("aircut1" to "workset").
struct SoundTableRecord {
  std::array<WaveImage, 20> images;
};
extern SoundTableRecord SoundTable;

// "SPECIFIED POINT" of [Define]; also written by the work dialogs.
using SpecifiedPointRecord = std::array<double, 3>;
extern SpecifiedPointRecord SpecifiedPoint;

// The recorded hand-tool stroke: three floats per point, a marker byte per point
// (1 while the stroke goes on, 0 on its last point).
struct StrokeBufferRecord {
  int count = 0;  // at most 10000
  std::vector<float> points;
  std::vector<uint8_t> markers;
};
extern StrokeBufferRecord StrokeBuffer;

struct SyncBlock;
struct PositionExchangeBlock;
// The shared memory of the synchronisation modes, viewed as one of the two blocks.
struct SyncMappingRecord {
  SyncBlock* sync_block = nullptr;
  PositionExchangeBlock* exchange_block = nullptr;
};
extern SyncMappingRecord SyncMapping;

struct MainTimersRecord {
  uintptr_t timer5 = 0;
  uintptr_t timer2 = 0;
  uintptr_t timer3 = 0;
  uintptr_t spin = 0;  // the one id of the view and light spins (timers 2 and 3)
};
extern MainTimersRecord MainTimers;

struct MouseStateRecord {
  int mode = 0;  // the left-button tool; 11 view rotation
  int watch_first_cut_only = 0;  // the watch node fires only while it keeps its pick height
  int cursor_override = 0;  // 1 while a tool cursor other than the class cursor is shown
};
extern MouseStateRecord MouseState;

struct BlockSkipSwitchesRecord {
  std::array<uint8_t, 10> switch_on{};
  int any_set = 0;
};
extern BlockSkipSwitchesRecord BlockSkipSwitches;

struct EditorLinkRecord {
  int linked = 0;  // 1 while the link to the external editor stands
  int can_jump = 0;  // 1 when the editor can be sent to a line
};
extern EditorLinkRecord EditorLink;
