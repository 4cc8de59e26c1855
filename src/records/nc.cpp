// The single instances of the records in nc.h.
#include "records/nc.h"

// Holds the interpreter's state in static storage, so values persist from one block to the next
// until overwritten.
NcStatusRecord NcStatus;
NcSourceStateRecord NcSourceState;
CutterCompStateRecord CutterCompState;
CoordTransformStateRecord CoordTransformState;
WorkOffsetsRecord WorkOffsets;
SubprogramIndexRecord SubprogramIndex;
SubprogramStackRecord SubprogramStack;
NcBlockWordsRecord NcBlockWords;
NcModalStateRecord NcModalState;
NcMoveRecord NcMove;
PathMoveRecord PathMove;
CannedCycleStateRecord CannedCycleState;
// Static storage keeps its 1000 cycle points, 24000 bytes of doubles, off the stack.
MoveQueueRecord MoveQueue;
BlockSnapshotsRecord BlockSnapshots;
