// Protocol numbers of the run records. Data only.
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

// CommandLineRequest.run_mode, the "-X" run request of the command line: none, or a
// request; one above kLastUnloggedRunRequest makes the starting run a logging run.
constexpr int32_t kNoRunRequest = -1;
constexpr int32_t kFirstRunRequest = 2;  // 0 and 1 only select the NC data
constexpr int32_t kLastUnloggedRunRequest = 4;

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
