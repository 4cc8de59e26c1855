// Protocol numbers of the run records and the predicates over them. Data only.
#pragma once
#include <cstdint>

// RunState.run_mode, also CutJob.run_mode and the kernels' run_mode argument.
enum RunMode : int32_t {
  kRunIdle = 0,
  kRunReal = 1,              // real machining
  kRunSkip = 2,              // skip machining
  kRunResult = 3,            // machining with result display; also the optimised-output
                             // and plug-in runs; no node is re-projected
  kRunToolTipPath = 4,       // tool-tip path display
  kRunCommandPointPath = 5,  // command-point path display
};

// The run modes that cut the work: real, skip and result display.
constexpr bool is_cutting_mode(int mode) { return mode >= kRunReal && mode <= kRunResult; }
// The cutting modes that draw the cut as it goes: real and skip.
constexpr bool is_drawing_mode(int mode) { return mode == kRunReal || mode == kRunSkip; }
// The path displays: tool tip and command point.
constexpr bool is_path_mode(int mode) {
  return mode == kRunToolTipPath || mode == kRunCommandPointPath;
}

// CommandLineRequest.run_mode, the "-X" run request of the command line: none, or a
// request; one above kLastUnloggedRunRequest makes the starting run a logging run, and
// the program ends after it.
enum RunRequest : int32_t {
  kNoRunRequest = -1,
  kSelectNcRequest = 0,       // the NC data selected only
  kSelectFittingRequest = 1,  // selected, and a work fitted to them without a question
  kRealRunRequest = 2,
  kSkipRunRequest = 3,
  kResultRunRequest = 4,
  kLoggedRunRequest = 5,      // a result run, logged
  kBatchRunRequest = 6,       // a logged result run in batch mode
  kOptimisedOutputRequest = 7,
  kFirstRunRequest = kRealRunRequest,  // 0 and 1 only select the NC data
  kLastUnloggedRunRequest = kResultRunRequest,
};

// Why a run parked at a block (RunState.park_reason): a pause asked for before the block
// (a pausing check, a watch point, the pause key, a wait or a synchronisation pause), else
// the stop position mode's block.
enum ParkReason : int32_t {
  kParkNone = 0,
  kParkRequested = 1,
  kParkAtM00 = 2,
  kParkAtM01 = 3,
  kParkSingleBlock = 4,
  kParkListedBlock = 5,  // a block holding one of the controller's stop patterns
};

// Why a run ended (RunState.end_reason); 100 + n is interpreter alarm n.
enum EndReason : int {
  END_NORMAL = 0,
  END_G00 = 1,
  END_ARBOR = 2,
  END_EDGE_LENGTH = 3,
  END_TIP_WIDTH = 4,
  END_TOOL_SIDE = 5,
  END_RAPID_FEED = 6,
  END_LIMIT = 7,
  END_ATTACHMENT = 8,
  END_SPINDLE_STOP = 9,
  END_SPINDLE_SPEED = 10,
  END_ALARM_BASE = 100
};
// The end reason of a run that interpreter alarm `alarm` (NcAlarm) ended.
constexpr int end_reason_of_alarm(int alarm) { return END_ALARM_BASE + alarm; }
