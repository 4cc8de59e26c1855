// The single instances of the records in app_hand_tool.h.
#include "records/app_hand_tool.h"

SpecifiedPointRecord SpecifiedPoint{};
ToolPositionAlternateRecord ToolPositionAlternate{};
StrokeBufferRecord StrokeBuffer;
