// The work model as a closed solid (top surface, four walls, bottom) in STL text (type 2),
// binary little-endian (3) or big-endian (4), or VRML 2.0 "IndexedFaceSet" (5); its
// heights as a VRML 2.0 "ElevationGrid" (6). The top merges runs of level or evenly sloped
// cells into rectangles and the walls merge runs of equal edge heights; every facet edge
// is split at the vertices of other facets lying on it, so the solid is one closed part.
// Every output goes through a temporary name renamed over the target; every write, seek
// and the close are checked. Numbers are written the same under any locale.
#pragma once
#include <string>

// 1 written; 0 a write error (the old target stays, no file is left); -9 the system ran
// out of memory or buffers, or the used-cell map cannot be had (also when it would exceed
// the work grid's memory ceiling).
int write_stl_vrml(const std::string& path, int output_type);
int write_vrml_elevation_grid(const std::string& path);

// The binary header's 80 bytes: the title (at most 80 bytes, cut on a UTF-8 character
// boundary, no NUL) followed by blanks.
void stl_header_title(const std::string& title, char out[80]);
