// What the command line asked for, and the NC file selected with its block-skip switches.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "records/run_codes.h"

// What the command line asked for. The file names of the INI, the definition files, the
// NC data and the basic model go straight into AppPaths, DefinitionFiles, NcSelection and
// BasicModel; the *_given flags make the INI reader keep them.
struct CommandLineRequestRecord {
  int run_mode = kNoRunRequest;  // RunRequest; above 4 makes a starting run a logging run
  int fast = 0;
  int simulator = 0;
  int no_open_results = 0;  // keep the required-length file and the report unopened
  int no_open_logs = 0;     // keep the limit files and interference reports unopened
  int exit_after_run = 0;
  int report_mode = 0;
  int report_after_run = 0;
  // The run request whose report and save wait for its run, left parked for the user, to
  // end (replay_after_parked_run); 0 none.
  int run_after_park = 0;
  int output_type = 0;
  std::string output_file;
  // The -O option as written and its name before an extension was added: a name that turns
  // out to be a folder once the INI file has named the work folder is refused with them.
  std::string output_option;
  std::string output_written;
  int offset_kind = 0;
  int merge_keep = 0;
  std::string merge_file;
  int move_mode = 0;
  int rotate_mode = 0;
  int paint_mode = 0;
  int pen_to_remove = 0;
  int modifier_slot = 0;  // slot plus 1; -1 a modifier named whose library was not taken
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
  // The -K option as written: a basic model that is not there once the INI file has named
  // the work folder is refused with it.
  std::string basic_model_option;
  // The file look-ups the bare names took (the opens of NC names and the folder scans of
  // their joins with the following words).
  int name_lookups = 0;
  // The first value out of its range or request that cannot be carried out, as "option:
  // what is wrong"; "" none. A command line with one is not carried out.
  std::string refused;
};
extern CommandLineRequestRecord CommandLineRequest;

struct NcSelectionRecord {
  std::string path;     // full path of the selected NC file
  int reader_slot = -1;  // -1 the built-in reader, 0 to 2 a read plug-in
  int loaded = 0;        // 1 after the first selection, 2 after a later one
};
extern NcSelectionRecord NcSelection;

struct BlockSkipSwitchesRecord {
  std::array<uint8_t, 10> switch_on{};
  int any_set = 0;
};
extern BlockSkipSwitchesRecord BlockSkipSwitches;
