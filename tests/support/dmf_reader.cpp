/*
 * Loads the whole file into memory and decodes it front to back through one cursor, in the
 * machine's own byte order. The header's counts and codes give the expected size, which is
 * compared with the real one before the arrays are allocated. Fields are stored as they are read,
 * so a failure after the file was opened can leave out partly filled.
 */
#include "support/dmf_reader.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

struct Cursor {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  bool ok = true;
  template <typename T>
  T take() {
    T v{};
    if (at + sizeof(T) > bytes.size()) {
      ok = false;
      return v;
    }
    // Copied rather than cast, because fields need not be aligned for T: the double pitch starts
    // at byte 124.
    std::memcpy(&v, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return v;
  }
};

// One stored height: float32 millimetres, or an int32 count of the unit.
float height_of(Cursor& c, double unit) {
  if (unit == 0.0) return c.take<float>();
  return float(c.take<int32_t>()) * float(unit);
}

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool read_dmf_file(const std::string& path, DmfContents& out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return fail(error, "cannot open " + path);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                   std::istreambuf_iterator<char>());
  out = DmfContents{};
  out.file_size = bytes.size();
  Cursor c{bytes};
  if (bytes.size() < 156 + 12) return fail(error, "shorter than header and trailer");
  out.magic.assign(reinterpret_cast<const char*>(bytes.data()), 16);
  c.at = 16;
  for (double& v : out.orientation) v = c.take<double>();
  for (double& v : out.origin) v = c.take<double>();
  out.nx = c.take<int32_t>();
  out.ny = c.take<int32_t>();
  out.reserved = c.take<int32_t>();
  out.pitch = c.take<double>();
  out.pitch_repeat = c.take<double>();
  out.unit = c.take<double>();
  out.content_code = c.take<int32_t>();
  out.layout_code = c.take<int32_t>();
  if (out.nx < 2 || out.ny < 2 || out.nx > 100000 || out.ny > 100000)
    return fail(error, "node counts out of range");
  const size_t nodes = size_t(out.nx) * size_t(out.ny);
  const size_t stored = out.layout_code == 1 ? 1 : nodes;
  const size_t per_node = 4 + (out.content_code >= 1 ? 1 : 0) + (out.content_code >= 2 ? 4 : 0);
  // With 3 by 2 nodes and content code 2, each node takes 4 + 1 + 4 = 9 bytes, so the file must
  // have 156 + 54 + 12 = 222 bytes; with layout code 1 it has 177.
  if (156 + stored * per_node + 12 != bytes.size()) return fail(error, "size does not match");
  out.heights.resize(nodes);
  for (size_t i = 0; i < stored; ++i) out.heights[i] = height_of(c, out.unit);
  if (out.content_code >= 1) {
    out.cells.resize(nodes);
    for (size_t i = 0; i < stored; ++i) out.cells[i] = c.take<uint8_t>();
  }
  // These four bytes per node are not kept, but the cursor must pass them to reach the trailer.
  if (out.content_code >= 2) c.at += stored * 4;
  // Only layout code 1 gets here, since two nodes or more each way make at least four.
  if (stored == 1) {
    for (float& h : out.heights) h = out.heights[0];
    for (uint8_t& b : out.cells) b = out.cells[0];
  }
  out.trailer[0] = c.take<int32_t>();
  out.trailer[1] = c.take<int32_t>();
  out.bottom = height_of(c, out.unit);
  if (!c.ok || c.at != bytes.size()) return fail(error, "layout does not add up");
  return true;
}
