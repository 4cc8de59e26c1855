#include "app/start_up.h"

#include <string>

#include "app/definition_loads.h"
#include "app/log_file.h"
#include "app/sync_mapping.h"
#include "config/definition_files.h"
#include "config/tokens.h"
#include "config/tool_table.h"
#include "engine/outbound.h"
#include "nc/subprograms.h"
#include "platform/processors.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "run/outbound.h"

int win_main(int argc, char** argv) {
  // No window yet: every start is a batch start.
  AppState.batch_mode = 1;

  // The command line, as far as it goes for now: the first bare argument ending in ".ini"
  // (any case) names the INI file. Options ("-...") are left for the command-line parser.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    if (arg.empty() || arg[0] == '-') continue;
    if (ends_with_nocase(arg, ".ini") && !CommandLineRequest.ini_given) {
      AppPaths.ini_name = arg;
      CommandLineRequest.ini_given = 1;
    }
  }

  AppState.cpu_count = processor_count();
  if (!load_ini_settings()) return 1;
  // The definition files after the settings that name them; a missing one is reported by
  // the reload check once the window exists.
  load_tool_table();
  load_ctl_file();
  read_mtl_file();
  // Without its block a synchronisation mode does nothing; the reason is shown.
  std::string sync_error;
  if (!map_sync_memory(&sync_error))
    message_box(sync_error, "SHARE NAME " + SyncSettings.share_name, MB_OK);

  open_log_file();
  write_log_line((AppPaths.ini_path + " - Settings read.\n").c_str());
  close_log_file();

  unmap_sync_memory();
  free_tool_table();
  free_preloaded_nc();
  return AppState.exit_code;
}
