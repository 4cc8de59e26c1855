/*
 * Writes the work model to a file and reads it back: a header, the heights, optional cell bytes
 * and line numbers, and a trailer holding the bottom. A uniform work is stored as a single node.
 * Reading goes through the shared DmfStream in a fixed order: open_dmf_for_read, read_dmf_header,
 * then a reader of the data, which refuses to run unless header_ready is set. Both writers share
 * one path that sends the bytes through a DmfSink into a temporary output, committed only when
 * everything was written.
 */
#include "workfile/dmf_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

#include "config/settings.h"
#include "config/value_ranges.h"
#include "config/tool_table.h"
#include "records/config_tools.h"
#include "engine/tool_profile.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "platform/compress.h"
#include "platform/files.h"
#include "records/workfile.h"

static_assert(std::endian::native == std::endian::little, "the file layout is little-endian");

namespace {

constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The comparison is exact: an orientation off in its last bit is not the identity, and the origin
// is then looked for in other places of the block.
bool is_identity(const double* m) {
  for (int i = 0; i < 9; ++i)
    if (m[i] != kIdentity[i]) return false;
  return true;
}

// The origin by the origin rule from the twelve doubles at offset 16.
void origin_of_block(const double* block, double origin[3]) {
  // With the identity the origin is the three doubles after the nine of the orientation. Otherwise
  // the twelve are taken as three rows of four, and the last column (3, 7, 11) holds it.
  if (is_identity(block)) {
    origin[0] = block[9];
    origin[1] = block[10];
    origin[2] = block[11];
  } else {
    origin[0] = block[3];
    origin[1] = block[7];
    origin[2] = block[11];
  }
}

// Converting a double outside the int range is undefined in C++, so the limits are tested first;
// NaN, the one value unequal to itself, becomes 0.
int32_t saturate(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

// saturate truncates toward zero, so the half is added away from it: 2.5 gives 3 and -2.5 gives
// -3.
int32_t round_half_away(double v) { return saturate(v > 0.0 ? v + 0.5 : v - 0.5); }

uint32_t float_bits(float f) { return std::bit_cast<uint32_t>(f); }

// A stored 4-byte value as a height: float32 bits, or a count times the unit in single
// precision.
float stored_height(uint32_t word, bool integer, float unit) {
  // With a unit of 0.001 the count 1500 stands for 1.5. The word is taken as signed, so heights
  // below zero work too.
  if (!integer) return std::bit_cast<float>(word);
  return float(int32_t(word)) * unit;
}

// A stored height or bottom a reader takes: a finite number no higher than the top of the
// length range as a float holds it (one taller node would make every move below it reach
// the work). Deeper ones stay: a run cuts nodes as deep as its tool goes, and its saved
// work must load.
bool usable_height(float v) { return std::isfinite(v) && v <= float(kLengthRange.hi); }

// Whether a file's heights are counts, and of which unit (float heights keep the unit of
// the last integer file, which they do not use).
bool integer_of(const DmfHeader& h) { return h.unit != 0.0; }
float unit_of(const DmfHeader& h) { return integer_of(h) ? float(h.unit) : DmfStream.unit; }

// Tries everything in one write, then goes on from where a short write stopped, in chunks of the
// size that got through. With 1000 items and 300 accepted at first, the chunks are 300 and 300,
// then the last 100. first_chunk serves only when the first write took nothing.
int write_chunked(const void* data, size_t item, size_t count, std::FILE* f,
                  size_t first_chunk) {
  const char* p = static_cast<const char*>(data);
  size_t done = write_items(f, p, item, count);
  if (done == count) return 1;
  size_t chunk = done ? done : first_chunk;
  for (;;) {
    const size_t rest = count - done;
    if (chunk < rest) {
      const size_t w = write_items(f, p + done * item, item, chunk);
      // No progress at all ends the loop as a failure; every other pass moves done forward, so the
      // loop must end.
      if (w == 0) return 0;
      done += w;
      // The chunk only shrinks, to the amount last accepted, and stays at least 1 because w is not
      // 0 here.
      if (w < chunk) chunk = w;
    } else {
      const size_t w = write_items(f, p + done * item, item, rest);
      if (w == 0) return 0;
      done += w;
      if (w == rest) return 1;
    }
  }
}

// Bytes of the data section a header promises; false when it cannot be had.
bool data_bytes(const DmfHeader& h, uint64_t* bytes) {
  // Content code 0 gives 4 bytes a node, 1 gives 5 with the cell byte, and 5 gives 9 with the line
  // number as well.
  const uint64_t per_node = 4 + (h.content_code >= 1 ? 1 : 0) + (h.content_code >= 2 ? 4 : 0);
  if (h.layout_code == 1) {
    *bytes = per_node;
    return true;
  }
  const uint64_t n = uint64_t(h.nx) * uint64_t(h.ny);  // below 2^62
  // Tested by division because the product itself could wrap: nearly 2^62 nodes of 9 bytes exceed
  // 64 bits.
  if (n > std::numeric_limits<uint64_t>::max() / per_node) return false;
  *bytes = n * per_node;
  return true;
}

bool header_acceptable(const DmfHeader& h, int64_t file_size) {
  // Must come before data_bytes, which turns the counts into unsigned numbers; a negative one
  // would become huge.
  if (h.nx < 2 || h.ny < 2) return false;
  if (h.content_code != 0 && h.content_code != 1 && h.content_code != 5) return false;
  if (!dmf_pitch_acceptable(h.pitch_repeat)) return false;
  if (!dmf_header_finite(h)) return false;
  uint64_t bytes = 0;
  if (!data_bytes(h, &bytes)) return false;
  // The file must be long enough for everything the header promises: 100 by 100 nodes with content
  // code 5 need 90000 bytes between header and trailer. Bytes after the trailer are accepted.
  const uint64_t need = sizeof(DmfHeader) + bytes;
  return need <= std::numeric_limits<uint64_t>::max() - sizeof(DmfTrailer) &&
         uint64_t(file_size) >= need + sizeof(DmfTrailer);
}

// Reads ny rows of nx stored values and hands each to put(row, values, integer, unit),
// which answers false for a height that is not a finite number; false then, or when a
// read fails.
template <class Put>
bool read_rows(int nx, int ny, bool integer, float unit, Put put) {
  // The row buffer is shared with the writer and only grows, so it may be longer than nx; just its
  // first nx values belong to the current row.
  std::vector<int32_t>& row = WorkModel.row_buffer;
  if (row.size() < size_t(nx)) {
    try {
      row.resize(size_t(nx));
    } catch (const std::exception&) {
      return false;
    }
  }
  for (int i = 0; i < ny; ++i) {
    if (!binary_read(DmfStream.file, row.data(), size_t(nx) * 4)) return false;
    // Rows handed over before a failure stay written in the caller's array, so after false its
    // contents must not be used.
    if (!put(i, row.data(), integer, unit)) return false;
  }
  return true;
}

// The offset of the trailer of a file whose header was accepted.
int64_t trailer_offset(const DmfHeader& h) {
  uint64_t bytes = 0;
  data_bytes(h, &bytes);
  return int64_t(sizeof(DmfHeader) + bytes);
}

bool skip_bytes(uint64_t n) {
  BinaryInput& in = DmfStream.file;
  // The remaining length is compared with n first, so the position is never moved beyond the end
  // of the file.
  const int64_t at = binary_tell(in);
  return at >= 0 && uint64_t(in.size - at) >= n && binary_seek(in, at + int64_t(n));
}

}  // namespace

bool dmf_pitch_acceptable(double pitch) { return value_in_range(pitch, kPitchRange); }

bool dmf_header_finite(const DmfHeader& h) {
  for (double v : h.orientation)
    if (!std::isfinite(v)) return false;
  for (double v : h.origin)
    if (!std::isfinite(v)) return false;
  // The unit is tested as a float too, since heights are computed in single precision: 1e300 is
  // finite as a double but infinite as a float.
  return std::isfinite(h.pitch) && std::isfinite(h.pitch_repeat) && std::isfinite(h.unit) &&
         std::isfinite(float(h.unit));
}

// Returns kDmfValuesUsable, the index of the first unusable height, or a code for the bottom or a
// failed read. h must have passed header_acceptable. The read position is left wherever the check
// ended, so a caller that goes on reading must seek back.
int64_t dmf_first_unusable_value(BinaryInput& in, const DmfHeader& h, bool all_heights) {
  const bool integer = integer_of(h);
  const float unit = unit_of(h);
  DmfTrailer t{};
  if (!binary_seek(in, trailer_offset(h)) || !binary_read(in, &t, sizeof t))
    return kDmfValuesUnreadable;
  if (!usable_height(stored_height(t.bottom, integer, unit))) return kDmfBottomUnusable;
  if (!binary_seek(in, int64_t(sizeof(DmfHeader)))) return kDmfValuesUnreadable;
  // A uniform file has one stored height, so an unusable one is reported as node 0.
  if (h.layout_code == 1) {
    uint32_t word = 0;
    if (!binary_read(in, &word, 4)) return kDmfValuesUnreadable;
    return usable_height(stored_height(word, integer, unit)) ? kDmfValuesUsable : 0;
  }
  // Without all_heights a full grid's heights are not looked at here; the readers test each one as
  // they convert it.
  if (!all_heights) return kDmfValuesUsable;
  // In pieces of a few rows, so that a large grid needs no second copy.
  const uint64_t n = uint64_t(h.nx) * uint64_t(h.ny);
  // At most 65536 words, 256 KiB, are held at once; a smaller grid gets a buffer of its own size.
  std::vector<uint32_t> words(size_t(std::min<uint64_t>(n, 1 << 16)));
  for (uint64_t done = 0; done < n;) {
    const size_t m = size_t(std::min<uint64_t>(n - done, words.size()));
    if (!binary_read(in, words.data(), m * 4)) return kDmfValuesUnreadable;
    // The index counts nodes row by row over the grid: k = 10 in the second piece is node 65546,
    // which with nx = 1000 is column 546 of row 65.
    for (size_t k = 0; k < m; ++k)
      if (!usable_height(stored_height(words[k], integer, unit))) return int64_t(done + k);
    done += m;
  }
  return kDmfValuesUsable;
}

// Height 1.5 with unit 0.001 gives 1500. The reciprocal is taken in double, and a height too large
// for the unit ends at the int limit instead of wrapping.
int32_t dmf_height_count(float height, float unit) {
  const double reciprocal = 1.0 / double(unit);
  return round_half_away(double(height) * reciprocal);
}

int dmf_content_code(int save_level, int keep_line_numbers) {
  // Levels outside 1 to 3 are pulled to the nearest, so 0 acts as 1 and 7 as 3. The codes returned
  // are the three that header_acceptable takes.
  const int level = std::clamp(save_level, 1, 3);
  if (level == 1) return 0;
  if (level == 2) return 1;
  return keep_line_numbers ? 5 : 1;
}

// The 100 items of 4 bytes here and the 400 single bytes below make the same 400-byte first chunk.
int write_words_chunked(const void* data, size_t count, std::FILE* file) {
  return write_chunked(data, 4, count, file, 100);
}

int write_bytes_chunked(const void* data, size_t count, std::FILE* file) {
  return write_chunked(data, 1, count, file, 400);
}

namespace {

// Where the bytes of a work-model file go: straight to a file, in chunks with retries, or
// into the compressor of a compressed file.
struct DmfSink {
  // When packer is set it takes all the bytes and file is not written by put; the compressor was
  // opened on that same file.
  std::FILE* file = nullptr;
  CompressStream* packer = nullptr;
  // count items of item bytes (4 or 1); false on a failure, errno telling why.
  bool put(const void* data, size_t item, size_t count) const {
    if (packer) return compress_stream_put(*packer, data, item * count) == 1;
    return write_chunked(data, item, count, file, item == 4 ? 100 : 400) == 1;
  }
};

// The header of the work model as the writer gives it; false when the model cannot be
// written (no layers, a grid larger than its layers).
bool work_header(DmfHeader& h) {
  const WorkModelRecord& w = WorkModel;
  if (!w.heights || !w.cells || w.nx < 2 || w.ny < 2 ||
      int64_t(w.nx) * w.ny > w.layer_capacity)
    return false;
  h = DmfHeader{};
  std::memcpy(h.magic, "QUARVE          ", 16);
  // The orientation of the last body read is written again, so a work loaded and saved keeps it.
  // Only the origin is replaced, where origin_of_block will look for it.
  std::array<double, 12> block = DmfStream.orientation_block;
  if (is_identity(block.data())) {
    block[9] = w.origin_x;
    block[10] = w.origin_y;
    block[11] = 0.0;
  } else {
    // Where the origin rule looks for it in a file with this orientation.
    block[3] = w.origin_x;
    block[7] = w.origin_y;
    block[11] = 0.0;
  }
  std::memcpy(h.orientation, block.data(), sizeof h.orientation);
  std::memcpy(h.origin, block.data() + 9, sizeof h.origin);
  h.nx = w.nx;
  h.ny = w.ny;
  h.reserved = 2;
  // Both pitch fields get the same value; the readers here take pitch_repeat.
  h.pitch = h.pitch_repeat = w.pitch;
  const bool integer = DmfDataSettings.integer_values != 0;
  // A unit of 0 is what tells a reader that the heights are floats, as integer_of tests.
  h.unit = integer ? double(DmfStream.unit) : 0.0;
  h.content_code = dmf_content_code(DmfDataSettings.save_level,
                                    DmfDataSettings.keep_line_numbers);
  // State 1, a uniform work, gives layout 1, and state 2 gives 0, the full grid.
  h.layout_code = 2 - w.state;
  return true;
}

// The bytes of the whole file the header describes: header, data and trailer.
uint64_t dmf_file_bytes(const DmfHeader& h) {
  // The compressor is told this total before the first byte, so it must agree with what
  // put_work_model puts out.
  uint64_t bytes = 0;
  data_bytes(h, &bytes);
  return sizeof(DmfHeader) + bytes + sizeof(DmfTrailer);
}

// The work model's file, header first, into the sink. 1, -9 no memory for a row, 0 a
// failed write (errno tells why).
int put_work_model(const DmfHeader& h, const DmfSink& sink) {
  const WorkModelRecord& w = WorkModel;
  const bool integer = DmfDataSettings.integer_values != 0;
  const float unit = DmfStream.unit;
  const int content = h.content_code;
  auto value_of = [&](float height) {
    return integer ? uint32_t(dmf_height_count(height, unit)) : float_bits(height);
  };
  const size_t n = size_t(w.nx) * size_t(w.ny);
  bool ok = sink.put(&h, 1, sizeof h);
  // In a uniform work node 0 stands for all the others, so one height, one cell byte and one line
  // number are enough.
  if (ok && h.layout_code == 1) {
    const uint32_t value = value_of(w.heights[0]);
    const int32_t line = w.line_numbers ? w.line_numbers[0] : 0;
    ok = sink.put(&value, 4, 1);
    if (ok && content >= 1) ok = sink.put(w.cells, 1, 1);
    if (ok && content >= 2) ok = sink.put(&line, 4, 1);
  } else if (ok) {
    std::vector<int32_t>& row = WorkModel.row_buffer;
    // The buffer is needed only for heights converted to counts or for zero line numbers; float
    // heights go out straight from the layer.
    if ((integer || (content >= 2 && !w.line_numbers)) && row.size() < size_t(w.nx)) {
      try {
        row.resize(size_t(w.nx));
      } catch (const std::exception&) {
        return -9;
      }
    }
    if (!integer) {
      ok = sink.put(w.heights, 4, n);
    } else {
      for (int i = 0; ok && i < w.ny; ++i) {
        const float* src = w.heights + size_t(i) * size_t(w.nx);
        for (int j = 0; j < w.nx; ++j) row[size_t(j)] = int32_t(value_of(src[j]));
        ok = sink.put(row.data(), 4, size_t(w.nx));
      }
    }
    // The sections follow one another whole: all heights, all cell bytes, then all line numbers.
    // read_dmf_body depends on this order.
    if (ok && content >= 1) ok = sink.put(w.cells, 1, n);
    if (ok && content >= 2) {
      if (w.line_numbers) {
        ok = sink.put(w.line_numbers, 4, n);
      } else {
        // The content code promises line numbers even when the work has none, so one row of zeros
        // is put out ny times to keep the trailer at its offset.
        std::fill(row.begin(), row.end(), 0);
        for (int i = 0; ok && i < w.ny; ++i) ok = sink.put(row.data(), 4, size_t(w.nx));
      }
    }
  }
  if (ok) {
    // The bottom is stored in the same form as the heights, a count or float bits, because the
    // reader decodes both with stored_height.
    const float low = float(w.low_z);
    const DmfTrailer t{0, 1,
                       integer ? uint32_t(round_half_away(w.low_z / double(unit)))
                               : float_bits(low)};
    ok = sink.put(&t, 1, sizeof t);
  }
  return ok ? 1 : 0;
}

// The result of a failed step whose errno says why: -9 out of memory or buffers, else 0.
int failure_of(int error) { return (error == ENOMEM || error == ENOBUFS) ? -9 : 0; }

// The work model written through a temporary name beside path, compressed or plain.
int save_work_model(const std::string& path, bool compressed) {
  DmfHeader h;
  if (!work_header(h)) return 0;
  TempOutput out;
  if (!temp_output_open(out, path)) return failure_of(errno);
  CompressStream packer;
  DmfSink sink{out.file, nullptr};
  int result = 1;
  if (compressed) {
    // errno is cleared so that an ENOMEM left by some earlier call is not taken for the reason of
    // a compressor failure.
    sink.packer = &packer;
    errno = 0;
    if (compress_stream_open(packer, out.file, dmf_file_bytes(h)) != 1) result = 0;
  }
  if (result == 1) result = put_work_model(h, sink);
  // The compressor has to be finished before the commit, or the committed file could lack its last
  // bytes.
  if (result == 1 && compressed) {
    errno = 0;
    if (compress_stream_finish(packer) != 1) result = 0;
  }
  if (result != 1) {
    // Kept before the abandon, whose own file calls may change errno.
    const int error = errno;
    temp_output_abandon(out);
    // A -9 from put_work_model comes from an exception, so errno may not show it and it is passed
    // on as it is.
    return result == -9 ? -9 : failure_of(error);
  }
  if (!temp_output_commit(out)) return failure_of(errno);
  return 1;
}

}  // namespace

int write_dmf(const std::string& path) { return save_work_model(path, false); }

int write_dmf_compressed(const std::string& path) { return save_work_model(path, true); }

int open_dmf_for_read(const std::string& path) {
  // Releases a file left open by an earlier read and drops its header_ready, so the old header
  // cannot be used with the new file.
  close_dmf();
  return binary_input_open(DmfStream.file, path);
}

// The file must just have been opened, since the header is read from the current position. On
// success the position is at the first height, where the body readers start.
int read_dmf_header(double origin[3], int* nx, int* ny) {
  // Cleared first and set only at the end, so any failure between leaves the body readers refusing
  // to run.
  DmfStream.header_ready = 0;
  DmfHeader h{};
  if (!binary_read(DmfStream.file, &h, sizeof h)) return 0;
  if (!header_acceptable(h, DmfStream.file.size)) return 0;
  // The bottom and a uniform file's one height: a few bytes, read by every reader.
  if (dmf_first_unusable_value(DmfStream.file, h, false) != kDmfValuesUsable ||
      !binary_seek(DmfStream.file, int64_t(sizeof h)))
    return 0;
  double block[12];
  std::memcpy(block, h.orientation, sizeof h.orientation);
  std::memcpy(block + 9, h.origin, sizeof h.origin);
  origin_of_block(block, origin);
  DmfStream.header = h;
  DmfStream.header_ready = 1;
  *nx = h.nx;
  *ny = h.ny;
  // An accepted header has nx of at least 2, so the count also serves as a nonzero success.
  return h.nx;
}

// Tests every height while the work is still untouched, then returns to the first height so that
// read_dmf_body can follow. A failure drops header_ready, which stops that reader.
int check_dmf_heights() {
  if (!DmfStream.header_ready) return 0;
  const int64_t found = dmf_first_unusable_value(DmfStream.file, DmfStream.header, true);
  if (found != kDmfValuesUsable || !binary_seek(DmfStream.file, int64_t(sizeof(DmfHeader)))) {
    DmfStream.header_ready = 0;
    return 0;
  }
  return 1;
}

// Needs the work's nx and ny already equal to the header's and its origin already set: neither is
// taken from the file here. A failure during the data leaves the work partly overwritten.
int read_dmf_body() {
  if (!DmfStream.header_ready) return 0;
  // One header serves one body read, since the file position moves on; another read needs
  // read_dmf_header again.
  DmfStream.header_ready = 0;
  const DmfHeader& h = DmfStream.header;
  WorkModelRecord& w = WorkModel;
  if (w.nx != h.nx || w.ny != h.ny || !w.heights_main || !w.cells_main ||
      int64_t(w.nx) * w.ny > w.layer_capacity)
    return 0;
  // The main layers are made current again, so the file's data goes there whichever layers were in
  // use.
  w.heights = w.heights_main;
  w.cells = w.cells_main;

  w.pitch = h.pitch_repeat;
  // The coordinate table covers the longer side but never more than its own size.
  const size_t m = std::min<size_t>(size_t(std::max(w.nx, w.ny)), w.coord_table.size());
  for (size_t k = 0; k < m; ++k) w.coord_table[k] = double(k) * w.pitch;
  w.pitch_squared = w.pitch * w.pitch;
  // Comes after the new pitch is set, because the pitch is handed over for the tool.
  set_current_tool(CurrentTool.number, 0, w.pitch);

  // The file's orientation, integer flag and unit are the ones the writer uses from now.
  std::memcpy(DmfStream.orientation_block.data(), h.orientation, sizeof h.orientation);
  std::memcpy(DmfStream.orientation_block.data() + 9, h.origin, sizeof h.origin);
  const bool integer = h.unit != 0.0;
  DmfStream.integer_heights = integer ? 1 : 0;
  // A float file leaves the unit of the last integer file in place, so a later integer save still
  // has one.
  if (integer) DmfStream.unit = float(h.unit);
  const float unit = DmfStream.unit;

  // In share mode a uniform file also gives state 2, so a later save stores every node.
  w.state = DmfDataSettings.share_mode ? 2 : (h.layout_code == 1 ? 1 : 2);
  w.top_z = -99999.0;
  // The far edge lies nx - 1 steps from the origin, not nx: origin 10 with 201 nodes at pitch 0.5
  // ends at 110.
  w.max_x = w.origin_x + (w.nx - 1) * w.pitch;
  w.max_y = w.origin_y + (w.ny - 1) * w.pitch;

  const size_t n = size_t(w.nx) * size_t(w.ny);
  const bool cells = h.content_code >= 1, lines = h.content_code >= 2;
  const bool keep_lines = DmfDataSettings.keep_line_numbers && w.line_numbers;
  BinaryInput& in = DmfStream.file;
  if (h.layout_code == 1) {
    uint32_t word = 0;
    uint8_t cell = 0;
    int32_t line = 0;
    // Each value the header promises is read even when it is not kept, such as the line number, so
    // that the trailer comes next.
    if (!binary_read(in, &word, 4)) return 0;
    if (cells && !binary_read(in, &cell, 1)) return 0;
    if (lines && !binary_read(in, &line, 4)) return 0;
    const float height = stored_height(word, integer, unit);
    if (!usable_height(height)) return 0;
    std::fill_n(w.heights, n, height);
    std::memset(w.cells, cell, n);
    if (keep_lines) std::fill_n(w.line_numbers, n, line);
    w.top_z = height;
  } else {
    double top = w.top_z;
    const bool ok = read_rows(w.nx, w.ny, integer, unit,
                              [&](int i, const int32_t* row, bool in_counts, float u) {
                                float* dst = w.heights + size_t(i) * size_t(w.nx);
                                bool finite = true;
                                for (int j = 0; j < w.nx; ++j) {
                                  dst[j] = stored_height(uint32_t(row[j]), in_counts, u);
                                  // The row is converted to its end even after a bad height; the
                                  // combined result then makes read_rows stop.
                                  finite = finite && usable_height(dst[j]);
                                  if (dst[j] > top) top = dst[j];
                                }
                                return finite;
                              });
    if (!ok) return 0;
    w.top_z = top;
    if (cells) {
      if (!binary_read(in, w.cells, n)) return 0;
    } else {
      std::memset(w.cells, 0, n);
    }
    if (keep_lines) {
      if (lines) {
        if (!binary_read(in, w.line_numbers, n * 4)) return 0;
      } else {
        // Line numbers are kept but the file has none, so old ones are set to 0 instead of staying
        // beside new heights.
        std::fill_n(w.line_numbers, n, 0);
      }
    } else if (lines && !skip_bytes(uint64_t(n) * 4)) {
      return 0;
    }
  }
  // Correct only because every section before it was read or skipped in full.
  DmfTrailer t{};
  if (!binary_read(in, &t, sizeof t)) return 0;
  const float bottom = stored_height(t.bottom, integer, unit);
  if (!usable_height(bottom)) return 0;
  w.low_z = w.bottom_z = bottom;
  WorkBox.zmin = bottom;
  WorkBox.xmax = w.max_x;
  WorkBox.ymax = w.max_y;
  WorkBox.zmax = w.top_z;
  return 1;
}

// Fills a caller's array of nx * ny heights and leaves the work's layers alone, borrowing only its
// row buffer. Like read_dmf_body it uses up header_ready; cell bytes, line numbers and trailer
// stay unread.
int read_dmf_heights(int nx, int ny, double* pitch, float* heights) {
  if (!DmfStream.header_ready) return 0;
  DmfStream.header_ready = 0;
  const DmfHeader& h = DmfStream.header;
  if (nx != h.nx || ny != h.ny || !heights) return 0;
  *pitch = h.pitch_repeat;
  const bool integer = integer_of(h);
  const float unit = unit_of(h);
  const size_t n = size_t(nx) * size_t(ny);
  if (h.layout_code == 1) {
    uint32_t word = 0;
    if (!binary_read(DmfStream.file, &word, 4)) return 0;
    const float height = stored_height(word, integer, unit);
    if (!usable_height(height)) return 0;
    std::fill_n(heights, n, height);
    return 1;
  }
  return read_rows(nx, ny, integer, unit,
                   [&](int i, const int32_t* row, bool in_counts, float u) {
                     float* dst = heights + size_t(i) * size_t(nx);
                     bool finite = true;
                     for (int j = 0; j < nx; ++j) {
                       dst[j] = stored_height(uint32_t(row[j]), in_counts, u);
                       finite = finite && usable_height(dst[j]);
                     }
                     return finite;
                   })
             ? 1
             : 0;
}

// Unlike the other readers it keeps header_ready and seeks for itself, so it can be called again
// for rows in any order. A count of 0 succeeds without writing a height.
int read_dmf_rows(int first_row, int count, float* heights) {
  if (!DmfStream.header_ready || !heights) return 0;
  const DmfHeader& h = DmfStream.header;
  // The sum is taken in 64 bits so that a large first_row cannot wrap past the test.
  if (first_row < 0 || count < 0 || int64_t(first_row) + count > h.ny) return 0;
  const bool integer = integer_of(h);
  const float unit = unit_of(h);
  const size_t nx = size_t(h.nx);
  const int64_t data = int64_t(sizeof(DmfHeader));
  if (h.layout_code == 1) {
    uint32_t word = 0;
    if (!binary_seek(DmfStream.file, data) || !binary_read(DmfStream.file, &word, 4)) return 0;
    const float height = stored_height(word, integer, unit);
    if (!usable_height(height)) return 0;
    std::fill_n(heights, nx * size_t(count), height);
    return 1;
  }
  // Row 10 of a grid with nx = 1000 starts 40000 bytes after the header.
  if (!binary_seek(DmfStream.file, data + int64_t(first_row) * int64_t(nx) * 4)) return 0;
  std::vector<uint32_t> row(nx);
  for (int i = 0; i < count; ++i) {
    if (!binary_read(DmfStream.file, row.data(), nx * 4)) return 0;
    float* dst = heights + size_t(i) * nx;
    for (size_t j = 0; j < nx; ++j) {
      dst[j] = stored_height(row[j], integer, unit);
      if (!usable_height(dst[j])) return 0;
    }
  }
  return 1;
}

int read_dmf_swing_source(int nx, int ny, double* pitch, float* heights, float* bottom,
                          int* uniform) {
  if (!DmfStream.header_ready) return 0;
  const DmfHeader h = DmfStream.header;
  uint64_t bytes = 0;
  if (!data_bytes(h, &bytes)) return 0;
  *uniform = h.layout_code == 1 ? 1 : 0;
  if (!read_dmf_heights(nx, ny, pitch, heights)) return 0;
  // The heights reader stops after the heights, so cell bytes and line numbers are jumped over to
  // reach the trailer.
  if (!binary_seek(DmfStream.file, int64_t(sizeof(DmfHeader) + bytes))) return 0;
  DmfTrailer t{};
  if (!binary_read(DmfStream.file, &t, sizeof t)) return 0;
  *bottom = stored_height(t.bottom, integer_of(h), unit_of(h));
  return usable_height(*bottom) ? 1 : 0;
}

void close_dmf() {
  binary_input_close(DmfStream.file);
  DmfStream.header_ready = 0;
}

// Uses its own input, so a file open in DmfStream is not disturbed. The first difference found
// decides: a file with both another origin and another pitch gives 2.
int check_dmf_grid_compatible(const std::string& path) {
  BinaryInput in;
  if (!binary_input_open(in, path)) return 1;
  DmfHeader h{};
  const int read = binary_read(in, &h, sizeof h);
  binary_input_close(in);
  if (!read) return 1;
  double block[12], origin[3];
  std::memcpy(block, h.orientation, sizeof h.orientation);
  std::memcpy(block + 9, h.origin, sizeof h.origin);
  origin_of_block(block, origin);
  const WorkModelRecord& w = WorkModel;
  // Written as a negated comparison so that a NaN origin counts as different.
  if (!(std::fabs(origin[0] - w.origin_x) <= 0.001) ||
      !(std::fabs(origin[1] - w.origin_y) <= 0.001))
    return 2;
  if (h.nx != w.nx || h.ny != w.ny) return 3;
  if (h.pitch_repeat != w.pitch) return 4;
  return 0;
}

void clamp_heights_to_bottom() {
  WorkModelRecord& w = WorkModel;
  if (!w.heights) return;
  const float bottom = float(w.bottom_z);
  // The node count is limited to the layer's capacity, so the loop cannot run past the array.
  const size_t n = size_t(std::clamp<int64_t>(w.node_count, 0, w.layer_capacity));
  for (size_t i = 0; i < n; ++i)
    if (w.heights[i] < bottom) w.heights[i] = bottom;
}
