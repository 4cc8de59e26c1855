// Resets every record of the NC interpreter to its start state, for test fixtures.
#pragma once
#include "nc/nc_state.h"
#include "records/nurbs.h"

inline void reset_interpreter_records() {
  NcStatus = {};
  NcSourceState = {};
  NcBlockWords = {};
  NcModalState = {};
  NcMove = {};
  PathMove = {};
  CannedCycleState = {};
  CutterCompState = {};
  CoordTransformState = {};
  WorkOffsets = {};
  SubprogramIndex = {};
  SubprogramStack = {};
  MoveQueue = {};
  BlockSnapshots = {};
  NurbsCurve = {};
}
