/*
 * Turns raw bytes into one work load through the program's own command and aborts on a broken
 * result. The request goes in through CommandLineRequest, refusals are read from the boxes in
 * SideEffects, and the grid from WorkModel. These records are global, so loads must run one at a
 * time.
 */
#include "fuzz/load_entry.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "app/work_commands.h"
#include "engine/work_grid.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "records/workfile.h"
#include "workfile/dmf_file.h"
#include "workfile/dmfz_file.h"
#include "workfile/plugin_work.h"

void abort_unless_numbers_in_work() {
  const WorkModelRecord& w = WorkModel;
  if (!w.heights || w.node_count <= 0) return;
  if (!dmf_pitch_acceptable(w.pitch) || !std::isfinite(w.top_z) ||
      !std::isfinite(w.bottom_z) || !heights_finite(w.heights, size_t(w.node_count)))
    std::abort();
}

int fuzz_load_work_bytes(const uint8_t* data, size_t size, bool release) {
  const std::string folder = private_temp_folder();
  if (folder.empty()) std::abort();
  const std::string path = folder + "fuzz.DMF";
  // A call with release false leaves its file here, which would make the exclusive write fail.
  remove_file(path);
  if (!write_file_exclusive(path, data, size)) std::abort();

  AppState.batch_mode = 1;
  SideEffects.boxes_to_stderr = false;
  // A box left from an earlier load would count as a refusal below.
  SideEffects.boxes.clear();
  SideEffects.events.clear();
  set_work_grid_memory_ceiling(uint64_t(64) << 20);
  CommandLineRequest.work_file = path;
  CommandLineRequest.work_given = 1;
  load_work_command(nullptr, kCmdLoadWork);
  const int loaded = SideEffects.boxes.empty() ? 1 : 0;
  if (file_exists(temp_dmf_path())) std::abort();
  const WorkModelRecord& w = WorkModel;
  // Widened before multiplying: 70,000 x 70,000 nodes give 4,900,000,000, too many for 32 bits.
  if (loaded && (w.nx < 2 || w.ny < 2 || int64_t(w.nx) * w.ny > w.layer_capacity))
    std::abort();
  if (loaded) abort_unless_numbers_in_work();
  if (!release) return loaded;
  remove_file(path);
  // Runs while WorkModel still describes the grid, before the reset.
  free_work_grid();
  WorkModel = {};
  set_work_grid_memory_ceiling(0);
  return loaded;
}
