/*
 * Defines the one shared instance of each interpreter record that the header declares, starting
 * from its default values.
 */
#include "nc/nc_state.h"

NcStatusRecord NcStatus;
NcSourceStateRecord NcSourceState;
CutterCompStateRecord CutterCompState;
CheckResultsRecord CheckResults;
CoordTransformStateRecord CoordTransformState;
WorkOffsetsRecord WorkOffsets;
SubprogramIndexRecord SubprogramIndex;
NcMoveRecord NcMove;
PathMoveRecord PathMove;
NcModalStateRecord NcModalState;
