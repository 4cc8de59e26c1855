// Shared parts of the work-file tests: the reset of every record the load and save touch,
// a work built in memory, and two readers written here from the byte layouts alone (not
// the production readers): the work-model file and the compressed container, whose LZMS
// chunks go through libwim directly.
#pragma once
#include <gtest/gtest.h>
#include <wimlib.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "app/log_file.h"
#include "app/work_commands.h"
#include "engine/engine_records.h"
#include "platform/compress.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "records/workfile.h"
#include "support/temp_dir.h"
#include "workfile/dmf_file.h"
#include "workfile/dmfz_file.h"
#include "records/config_settings.h"

inline void reset_work_file_records() {
  close_dmf();
  reset_engine_records();
  AppState.batch_mode = 1;
  CompressionApiState = {};
  files_reset_write_seam();
  files_inject_commit_failures(0);
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  if (LogFile.stream) close_log_file();
}

struct WorkFileTest : ::testing::Test {
  void SetUp() override { reset_work_file_records(); }
  void TearDown() override { reset_work_file_records(); }
  TempDir dir;
};

// An allocated work of nx by ny nodes: heights, cells and line numbers by node index, the
// state, bottom and top as given.
inline void make_work(int nx, int ny, double pitch, double x0, double y0, double bottom,
                      const std::function<float(int)>& height,
                      const std::function<uint8_t(int)>& cell = nullptr,
                      const std::function<int32_t(int)>& line = nullptr, int state = 2) {
  set_grid_geometry(nx, ny, pitch, x0, y0);
  ASSERT_EQ(alloc_work_grid(1), 1);
  WorkModelRecord& w = WorkModel;
  w.allocated = 1;
  w.bottom_z = w.low_z = bottom;
  w.top_z = -1e9;
  for (int i = 0; i < w.node_count; ++i) {
    w.heights[i] = height(i);
    if (w.heights[i] > w.top_z) w.top_z = w.heights[i];
    w.cells[i] = cell ? cell(i) : 0;
    if (w.line_numbers) w.line_numbers[i] = line ? line(i) : 0;
  }
  w.state = state;
}

inline std::string bytes_of(const void* p, size_t n) {
  return std::string(static_cast<const char*>(p), n);
}

// Little-endian fields of a byte string.
template <class T>
T field(const std::string& b, size_t offset) {
  T v{};
  if (offset + sizeof(T) <= b.size()) std::memcpy(&v, b.data() + offset, sizeof(T));
  return v;
}
template <class T>
void put_field(std::string& b, size_t offset, T v) {
  std::memcpy(b.data() + offset, &v, sizeof(T));
}

// The work-model file as its byte table describes it.
struct PlainFile {
  bool complete = false;  // the length is exactly header + data + trailer
  std::string magic;
  double block[12] = {};
  int32_t nx = 0, ny = 0, reserved = 0;
  double pitch = 0, pitch_repeat = 0, unit = 0;
  int32_t content = 0, layout = 0;
  std::vector<uint32_t> values;  // heights as stored (float bits or counts)
  std::vector<uint8_t> cells;
  std::vector<int32_t> lines;
  int32_t trailer0 = -1, trailer1 = -1;
  uint32_t bottom = 0;
};

inline PlainFile read_plain_independently(const std::string& b) {
  PlainFile f;
  if (b.size() < 156) return f;
  f.magic = b.substr(0, 16);
  for (int i = 0; i < 12; ++i) f.block[i] = field<double>(b, 16 + 8 * size_t(i));
  f.nx = field<int32_t>(b, 112);
  f.ny = field<int32_t>(b, 116);
  f.reserved = field<int32_t>(b, 120);
  f.pitch = field<double>(b, 124);
  f.pitch_repeat = field<double>(b, 132);
  f.unit = field<double>(b, 140);
  f.content = field<int32_t>(b, 148);
  f.layout = field<int32_t>(b, 152);
  const size_t n = f.layout == 1 ? 1 : size_t(f.nx) * size_t(f.ny);
  size_t at = 156;
  for (size_t i = 0; i < n; ++i, at += 4) f.values.push_back(field<uint32_t>(b, at));
  if (f.content >= 1)
    for (size_t i = 0; i < n; ++i, at += 1) f.cells.push_back(field<uint8_t>(b, at));
  if (f.content >= 2)
    for (size_t i = 0; i < n; ++i, at += 4) f.lines.push_back(field<int32_t>(b, at));
  f.trailer0 = field<int32_t>(b, at);
  f.trailer1 = field<int32_t>(b, at + 4);
  f.bottom = field<uint32_t>(b, at + 8);
  f.complete = b.size() == at + 12;
  return f;
}

// The container: header, its check byte, and every chunk through libwim.
inline bool read_container_independently(const std::string& b, std::string& plain) {
  plain.clear();
  if (b.size() < 24) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data());
  const unsigned char magic[6] = {0x0A, 0x51, 0xE5, 0xC0, 0x18, 0x00};
  if (std::memcmp(p, magic, 6) != 0 || p[7] != 5) return false;
  uLong crc = crc32(crc32(0L, Z_NULL, 0), p, 6);
  crc = crc32(crc, p + 7, 17);
  if (p[6] != (crc & 0xFF)) return false;
  const uint64_t total = field<uint64_t>(b, 8), chunk = field<uint64_t>(b, 16);
  if (total == 0) return b.size() == 24;
  if (chunk == 0 || chunk > total) return false;
  wimlib_decompressor* d = nullptr;
  if (wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_LZMS, chunk, &d) != 0) return false;
  size_t at = 24;
  bool ok = true;
  while (ok && plain.size() < total) {
    const uint32_t packed = field<uint32_t>(b, at);
    at += 4;
    const size_t n = size_t(std::min<uint64_t>(chunk, total - plain.size()));
    std::string out(n, '\0');
    ok = at + packed <= b.size() &&
         wimlib_decompress(b.data() + at, packed, out.data(), n, d) == 0;
    at += packed;
    plain += out;
  }
  wimlib_free_decompressor(d);
  return ok && at == b.size();
}

// The count of a height with the float32 unit: the double reciprocal, halves away from 0.
inline int32_t expected_count(float h, float unit) {
  const double v = double(h) * (1.0 / double(unit));
  return int32_t(v > 0.0 ? v + 0.5 : v - 0.5);
}

inline std::string read_file_bytes(const std::string& path) {
  std::string b;
  read_whole_file(path, UINT64_MAX, b);
  return b;
}

// A command-line load of path (work_given), as the batch driver sends it.
inline intptr_t command_line_load(const std::string& path) {
  CommandLineRequest.work_file = path;
  CommandLineRequest.work_given = 1;
  return load_work_command(nullptr, kCmdLoadWork);
}

inline int command_line_save(const std::string& path, int type = 1) {
  CommandLineRequest.output_file = path;
  return save_work_command(nullptr, type);
}

inline std::vector<std::string> box_captions() {
  std::vector<std::string> c;
  for (const BoxRecord& b : SideEffects.boxes) c.push_back(b.caption);
  return c;
}

// Re-seals a changed header with its check byte.
inline void reseal(std::string& b) {
  uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(b.data()), 6);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(b.data()) + 7, 17);
  b[6] = char(crc & 0xFF);
}

// A container of plain_size bytes in chunks of chunk bytes, each chunk one byte long: what
// a 44-byte file claiming 4 GiB in 1 GiB chunks looks like.
inline std::string claiming_container(uint64_t plain_size, uint64_t chunk) {
  std::string b(24, '\0');
  const unsigned char magic[6] = {0x0A, 0x51, 0xE5, 0xC0, 0x18, 0x00};
  std::memcpy(b.data(), magic, 6);
  b[7] = 5;
  put_field<uint64_t>(b, 8, plain_size);
  put_field<uint64_t>(b, 16, chunk);
  reseal(b);
  for (uint64_t done = 0; done < plain_size; done += chunk) b += std::string("\1\0\0\0\0", 5);
  return b;
}

// Broken containers, each refused before the output is sized.
inline std::vector<std::pair<std::string, std::string>> broken_containers(const std::string& good) {
  std::vector<std::pair<std::string, std::string>> cases;
  std::string b = good;
  b[6] = char(b[6] ^ 0x5A);
  cases.push_back({"bad check byte", b});
  b = good;
  b[7] = 4;
  reseal(b);
  cases.push_back({"algorithm 4", b});
  b = good;
  b[1] = 0x52;
  reseal(b);
  cases.push_back({"other header bytes", b});
  b = good;
  put_field<uint64_t>(b, 16, 0);
  reseal(b);
  cases.push_back({"chunk size 0", b});
  b = good;
  put_field<uint64_t>(b, 16, (uint64_t(1) << 30) + 1);
  reseal(b);
  cases.push_back({"chunk size above 2^30", b});
  b = good;
  put_field<uint32_t>(b, 24, uint32_t(b.size()));
  cases.push_back({"chunk past the end", b});
  b = good;
  put_field<uint32_t>(b, 24, 0);
  cases.push_back({"empty chunk", b});
  b = good + "x";
  cases.push_back({"bytes after the last chunk", b});
  b = good;
  for (size_t i = 28; i < b.size(); ++i) b[i] = char(i * 37 + 11);
  cases.push_back({"LZMS garbage", b});
  b = good;
  put_field<uint64_t>(b, 8, field<uint64_t>(good, 8) + 4096);
  reseal(b);
  cases.push_back({"one chunk missing", b});
  return cases;
}

