// Temporary stand-ins; see run_standins.h.
#include "run/run_standins.h"

#include "engine/work_model.h"

CutStepResultRecord CutStepResult;
InterferencePointRecord InterferencePoint;

namespace {
int workers_running = 0;
}

// Neither keeps nor reads the grid pointers.
void set_cut_grid(float*, uint8_t*, int32_t*, int, int, int, int, double) {}

// Starts no thread: it only notes the configured count, which stop_cut_workers sets back to 0.
void start_cut_workers() { workers_running = CutWorkerPool.cut_threads; }

void stop_cut_workers() { workers_running = 0; }

int standin_cut_workers_running() { return workers_running; }

