// Readers of the definition files (tool table with arbor files, controller, machine) and
// the writers of the controller file's "MEMORY" lines. Each reader starts from its reset
// state, records the file's last-write time and load state in DefinitionFiles, and shows
// no message for a missing file (the callers and the reload check report it).
#pragma once
#include <cstdint>
#include <string>

#include "records/config_tools.h"

// The last-write time (ns) and size of a definition file as the reload check compares
// them; both -1 when the file does not exist.
void record_definition_stamp(const std::string& path, int64_t& time, int64_t& size);

// Controller file (DefinitionFiles.ctl_path): resets every controller setting, reads the
// file, deletes stale wait files and derives the axis mapping. Returns 1, or -1 when the
// file is missing (the settings are then at their reset values, with the mapping derived
// from them). apply_controller_settings follows every read and hands over the work offsets
// and the block-skip switches (load_ctl_file, app/definition_loads.h).
int read_ctl_file();
// Releases every REPLACE rule.
void free_replace_rules();
// AxisMapping.plane_codes and the axis indices from the axis letters, codes and directions.
void derive_axis_mapping();

// Rewrite the controller file's D (which 0) or H (which 1) offset lines, or its WK and G5
// work-offset lines, from the tables; every other byte stays. The file is replaced only by
// a completely written copy with its mode and owner, the old one kept as "<file>.bak"; a
// link is written through to the file it names, and a file the user may not write is not
// replaced. Returns 1, or 0 when anything failed: the file is then as it was and the
// "Write protect" box has been shown.
int write_tool_offset_memory(int which);
int write_work_offset_memory();

// Machine file (DefinitionFiles.mtl_path). Returns 1, or -1 when it is missing (then only
// the tool-changer fields are reset).
int read_mtl_file();

// Tool table (DefinitionFiles.ttl_path) with its arbor files. Returns 1, or -1 when the
// tool table is missing (the pockets are then reset). After a read that returned 1,
// apply_tool_table adjusts the shifts and makes the initial tool current (load_tool_table,
// app/definition_loads.h).
int read_tool_table();
// Reads the first arbor list of an arbor file into `arbor`. A name without "/" is taken
// from the tool table's folder and rewritten to that path. For ToolTable.default_arbor the
// state and last-write time go to DefinitionFiles.atl_state and atl_time. Returns 1, or -1
// when the file cannot be opened (the record is then cleared).
int read_arbor_file(std::string& name, ArborRecord& arbor);

// Clamps a taper limit (a diameter) between the tool's shape bounds; the result is always a
// finite float (bounds that are not finite leave the limit as it was).
void tool_shape_limit(double diameter, double radius, double bottom_angle, double side_angle,
                      double edge_length, float& limit);
// Diameter of a taper ball from its corner radius and side angle (degrees).
double taper_ball_diameter(double radius, double side_angle);
// Horizontal offset of a radius mill's corner-arc centre.
double radius_mill_corner_offset(double diameter, double radius, double corner_height);
// value := value per cent of the cross-section area pi * D^2 / 4.
void percent_of_tool_area(float& value, double diameter);
// 1 when the text holds a "%" and a comma and the first "%" comes before the first comma.
int has_percent_before_comma(const char* text);
