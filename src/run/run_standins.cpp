// Temporary stand-ins; see run_standins.h.
#include "run/run_standins.h"

#include "config/definitions.h"
#include "engine/work_model.h"
#include "nc/block_parser.h"
#include "nc/line_source.h"
#include "nc/nc_state.h"
#include "app/app_state.h"
#include "plugin/plugin_tables.h"

CutStepResultRecord CutStepResult;
InterferencePointRecord InterferencePoint;

namespace {
int workers_running = 0;
}

void set_cut_grid(float*, uint8_t*, int32_t*, int, int, int, int, double) {}

void start_cut_workers() { workers_running = CutWorkerPool.cut_threads; }

void stop_cut_workers() { workers_running = 0; }

int standin_cut_workers_running() { return workers_running; }

void next_motion() {
  NcBlockWords.g_code = 0;
  NcBlockWords.m_code = -1;
  NcStatus.record_mark = 0;
  if (!fetch_nc_block()) return;
  if (NcSelection.reader_slot >= 0) {
    NcMove.start = NcMove.end;
    NcMove.end = {ReadPluginPath.end[0], ReadPluginPath.end[1], ReadPluginPath.end[2]};
    NcModalState.motion = ReadPluginPath.motion;
    return;
  }
  const char* line = NcSourceState.line_buffer.data();
  if (ControllerDef.eor_char != ' ' && line[0] == ControllerDef.eor_char) {
    if (!NcStatus.record_start) {
      NcStatus.record_start = 1;
      NcStatus.record_mark = 1;
    } else {
      NcStatus.end_state = 2;
    }
    return;
  }
  if (!NcStatus.record_start) return;
  NcMove.start = NcMove.end;
  parse_nc_block(line);
}

void make_path_move() {
  PathMove.start = PathMove.end;
  PathMove.end = NcMove.end;
}

void noop_hook(int, int) {}
