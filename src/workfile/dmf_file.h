// The work-model file (".DMF"): the writer of the whole work model and its readers. The
// layout is DmfHeader (records/workfile.h), the data section and DmfTrailer:
// - full grid (layout code not 1): ny rows of nx height values, X fastest; then nx * ny
//   cell bytes when the content code is at least 1; then nx * ny int32 line numbers when
//   it is at least 2;
// - uniform layout (layout code 1, an uncut work): one height, then one cell byte and one
//   line number as the content code says, taken by every node.
// Heights are float32, or int32 counts of the unit when the header's unit is not 0.0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "records/workfile.h"

// The content code of a save level (clamped to 1 to 3): 1 gives 0, 2 gives 1, 3 gives 5
// with line numbers kept, else 1.
int dmf_content_code(int save_level, int keep_line_numbers);

// Writes the whole work model to path through a temporary name renamed over it, every
// write and the close checked. Integer heights ("VALUE TYPE" INT) use DmfStream.unit.
// 1 written; -9 the system ran out of memory or buffers (ENOMEM, ENOBUFS); 0 any other
// failure. The old file stays as it was on failure.
int write_dmf(const std::string& path);
// The same file compressed (the container of platform/compress.h): its bytes are streamed
// into the compressor, whose output goes to the temporary name beside path; no plain copy
// is staged anywhere. The results of write_dmf; 0 also when the codec fails.
int write_dmf_compressed(const std::string& path);
// Write count 4-byte or 1-byte items with retries in shrinking chunks; 1 all written, 0
// a write wrote nothing (errno tells why).
int write_words_chunked(const void* data, size_t count, std::FILE* file);
int write_bytes_chunked(const void* data, size_t count, std::FILE* file);

// The pitch a work-model file may give: the range of the pitches the command line and the
// INI accept (kPitchRange, 0.0001 to 1000). A finer one would ask a run for billions of
// sub-steps.
bool dmf_pitch_acceptable(double pitch);
// Every double of the header (orientation, origin, both pitches, unit) is a finite number,
// and so is the unit as float32.
bool dmf_header_finite(const DmfHeader& h);
// The first stored value of a file whose header its readers accept that is not a finite
// number at most the top of the length range (kLengthRange, 99999.999) as the readers take
// it (float32, or the count times the unit in single precision): kDmfValuesUsable
// none; kDmfBottomUnusable the trailer's bottom;
// kDmfValuesUnreadable they cannot be read; else the index of the first such node (row
// times nx plus column; 0 for the one value of a uniform file). all_heights false looks at
// the bottom and a uniform file's one value only. Leaves in at some offset of the file.
constexpr int64_t kDmfValuesUsable = -1, kDmfBottomUnusable = -2, kDmfValuesUnreadable = -3;
int64_t dmf_first_unusable_value(BinaryInput& in, const DmfHeader& h, bool all_heights);

// Opens path for binary reading as DmfStream.file; 1 or 0.
int open_dmf_for_read(const std::string& path);
// Reads and checks the header into DmfStream.header and gives the origin (by the origin
// rule), nx and ny. Refused (result 0, nothing given) when the header cannot be read in
// full, nx or ny is below 2, the content code is not 0, 1 or 5, the pitch is outside
// dmf_pitch_acceptable, a double of the header is not finite (dmf_header_finite), the file
// is shorter than the header, the data the header promises and the trailer, or the bottom
// or a uniform file's one height is not a finite number at most 99999.999. Else returns
// nx, the file at the data.
int read_dmf_header(double origin[3], int* nx, int* ny);
// After read_dmf_header: reads every stored height once and checks that each is a finite
// number at most 99999.999, then goes back to the data so that the header stays ready for the body. 1 or 0
// (a height that is not, or a read failure). A load calls it before it gives up the old
// work; the readers below refuse such a height by themselves too.
int check_dmf_heights();
// After read_dmf_header and alloc_work_grid for its nx and ny: reads the rest into the
// work model (pitch, tool profile, state, layers, top, bottom, WorkBox maximum and bottom)
// and makes the file's orientation block, integer flag and unit those the writer uses.
// 1, or 0 when a read fails or a height is not a finite number.
int read_dmf_body();
// After read_dmf_header: reads only the height grid into heights (nx * ny floats, nx and
// ny those of the header) and the file's pitch. DmfStream's persisting fields stay. 1, or
// 0 when a read fails or a height is not a finite number.
int read_dmf_heights(int nx, int ny, double* pitch, float* heights);
// The same, then the trailer's bottom; uniform is 1 for a file of one value (every node
// holds it). 1 or 0.
int read_dmf_swing_source(int nx, int ny, double* pitch, float* heights, float* bottom,
                          int* uniform);
// After read_dmf_header: count rows from first_row (nx heights each) into heights, the
// rows before it skipped; a uniform file gives its one value everywhere. Leaves the header
// ready for another call. 1, or 0 when a read fails or a height is not a finite number.
int read_dmf_rows(int first_row, int count, float* heights);
void close_dmf();
// Compares a file's grid with the work grid: 0 same grid, 1 cannot be opened or read, 2
// origin X or Y differs by more than 0.001, 3 node counts differ, 4 pitch not bit-equal.
int check_dmf_grid_compatible(const std::string& path);
// Raises every work height below WorkModel.bottom_z (as float32) to it.
void clamp_heights_to_bottom();

// The integer count of a height: height / unit rounded half away from zero through the
// double reciprocal of the float32 unit, saturated to the int32 range.
int32_t dmf_height_count(float height, float unit);
