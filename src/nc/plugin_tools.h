// Tools defined by plug-ins: the NC-comment plug-in (per NC line or per NC file) and the
// read plug-in that delivers the NC data. Such a tool goes to pocket 0 of ToolTable and
// becomes the current tool with the number 0. Every answer is contained before it reaches
// pocket 0: the name is cut at 259 bytes, a pen above 7 becomes 7 (a negative pen keeps
// the current one), the arbor count is held to 0..10.
#pragma once
#include <cstdint>

#include "records/config_tools.h"

// Completes a record whose type code, diameter, corner offset and height and edge length a
// plug-in wrote (code 1000 or 1100: general tool with a bottom limit, 1100 and 100 + t:
// with a taper limit; 7: a T-slot cutter, held as type 1, 2 or 3).
void store_tool_result(ToolRecord& tool, const float radius_pair[2], const float bottom_pair[2],
                       const float side_pair[2], const float tip_pair[2]);
// values[5] := extra[0]; for kind 3 also values[3] := extra[1], values[4] := extra[2].
void store_tool_length_result(ToolLength& length, const float extra[3]);
// The inverse conversions, for handing a tool to a plug-in: the type code (type + 100 with
// a taper limit), radius_pair[0], side_pair (angle, taper limit) and tip_pair[0]; the
// second values of the radius and tip pairs are not written.
void get_tool_record_fields(const ToolRecord& tool, int32_t& type_code, float radius_pair[2],
                            float side_pair[2], float tip_pair[2]);
void get_tool_length_fields(const ToolLength& length, float extra[3]);
// The dimensions a plug-in does not give, by tool type.
void derive_tool_dimensions(ToolRecord& tool);

// Offers the current NC line (NcSourceState.line_buffer) to the NC-comment plug-in.
void query_tool_plugin_for_line();
// Offers the NC file (NcSelection.path) to the NC-comment plug-in; a tool taken becomes the
// whole-file tool. Returns 1 when a tool was taken, else 0.
int query_tool_plugin_for_file();
// Opens the NC data through the selected read plug-in and takes its tool and start point.
// Returns the start-point entry's result, else 0; without an open entry the tool and the
// start point are still asked.
int open_with_read_plugin();
