// quarve-dump work INI IN [OUT [TYPE]]: the start-up of a batch run (processor count, INI
// settings and definition files, worker arrays), then the work load of the command line
// (CommandLineRequest.work_file := IN, "" a fresh work from the INI's work box, work_given
// := 1, kCmdLoadWork) and, with OUT, the save of the command line (output_file := OUT,
// kCmdSaveWork with TYPE, default 1).
//
// Standard output: WorkFileNames.test_opened, the WorkModel fields, WorkBox and
// ToolPosition after the load, "message=<caption>" for every message box, and with OUT
// "WorkSave.result=<result>" after the save. Exit code 0; 1 with a line on standard error
// when the arguments or the set-up fail, the work file is not found or refused (the load
// not carried out), or the save fails.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "app/work_commands.h"
#include "config/tool_table.h"
#include "dump_common.h"
#include "engine/cut_workers.h"
#include "engine/work_grid.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "nc/subprograms.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "records/workfile.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_codes.h"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "quarve-dump work: %s\n", message.c_str());
  return 1;
}

void release_everything() {
  free_worker_arrays();
  free_preloaded_nc();
  free_tool_table();
  free_work_grid();
}

}  // namespace

int dump_work(int argc, char** argv) {
  if (argc < 2 || argc > 4) return fail("usage: quarve-dump work INI IN [OUT [TYPE]]");
  const std::string ini = argv[0];
  int type = 1;
  if (argc == 4) {
    const char* end = argv[3] + std::strlen(argv[3]);
    auto r = std::from_chars(argv[3], end, type);
    if (r.ec != std::errc() || r.ptr != end || type < 1 || type > 9)
      return fail(std::string("not an output type: ") + argv[3]);
  }
  if (!file_exists(ini)) return fail("the INI file " + ini + " does not exist");
  if (!read_definitions_from_ini(ini.c_str())) return fail("the settings cannot be read");
  if (!alloc_worker_arrays()) {
    release_everything();
    return fail("the cutting worker arrays cannot be had");
  }

  size_t boxes = 0;
  CommandLineRequest.work_file = argv[1];
  CommandLineRequest.work_given = 1;
  load_work_command(AppWindows.main_window, kCmdLoadWork);
  print_work();
  print_new_box_captions(boxes);
  std::string failure;
  if (!CommandLineRequest.work_file.empty() && !WorkFileNames.test_opened)
    failure = "the work file " + std::string(argv[1]) + " was not found";
  else if (WorkFileNames.load_refused)
    failure = "the work file " + std::string(argv[1]) + " was refused";
  if (argc >= 3) {
    CommandLineRequest.output_file = argv[2];
    save_work_command(AppWindows.main_window, type);
    print_new_box_captions(boxes);
    print_int("WorkSave.result", WorkSave.result);
    if (WorkSave.result != 1 && failure.empty())
      failure = "the work was not saved to " + std::string(argv[2]);
  }
  std::fflush(stdout);
  release_everything();
  return failure.empty() ? 0 : fail(failure);
}
