// Work-model file save and load: a cut 2001 x 2001 work at SAVE_LEVEL 3 with line numbers
// (9 bytes a node, 36 MB), float (REAL) and integer (INT) heights, plain ".DMF" and
// compressed ".DMFZ". The save runs the save command's writer, the load the whole load
// command (grid, body, undo copy). Reported: MB/s of the plain file size.
// And the refusal of small files that claim gigabytes (a uniform work of 30000 x 30000
// nodes and a 10 m STL facet at pitch 0.5 under a 1 GB "MEMORY LIMIT", a 44-byte
// compressed file claiming 4 GiB under an 8 GiB ceiling): each should take microseconds
// and no memory; reported: how far the process's peak resident memory rose (MB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "app/work_commands.h"
#include "config/settings.h"
#include "engine/work_grid.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "probe_work.h"

namespace {

constexpr int kNodes = 2001;

// The cut work, defined once: a wavy surface with pens and line numbers.
bool ensure_work() {
  static bool ready = false;
  if (ready) return true;
  AppState.batch_mode = 1;
  SideEffects.boxes_to_stderr = false;
  DmfDataSettings.save_level = 3;
  DmfDataSettings.keep_line_numbers = 1;
  const double box[6] = {0, 0, -20, 200, 200, 0};
  if (!define_box_work(box, 0.1)) return false;
  WorkModelRecord& w = WorkModel;
  if (w.nx != kNodes || w.ny != kNodes) return false;
  for (int i = 0; i < w.ny; ++i)
    for (int j = 0; j < w.nx; ++j) {
      const size_t k = size_t(i) * size_t(w.nx) + size_t(j);
      w.heights[k] = float(-2.0 + std::sin(j * 0.01) * std::cos(i * 0.013));
      w.cells[k] = uint8_t(2 * ((i / 100 + j / 100) % 8));
      w.line_numbers[k] = 1000 + i / 10;
    }
  w.state = 2;
  ready = true;
  return true;
}

std::string bench_path(const char* suffix) {
  return private_temp_folder() + "bench" + suffix;
}

void set_bytes(benchmark::State& state) {
  const int64_t plain = 156 + int64_t(kNodes) * kNodes * 9 + 12;
  state.SetBytesProcessed(int64_t(state.iterations()) * plain);
  state.counters["MB/s"] = benchmark::Counter(double(plain) / 1e6 * double(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

// range(0): 0 REAL, 1 INT; range(1): 0 ".DMF", 1 ".DMFZ".
void BM_SaveWork(benchmark::State& state) {
  if (!ensure_work()) {
    state.SkipWithError("no work");
    return;
  }
  DmfDataSettings.integer_values = int(state.range(0));
  const std::string path = bench_path(state.range(1) ? ".DMFZ" : ".DMF");
  for (auto _ : state) {
    CommandLineRequest.output_file = path;
    if (save_work_command(nullptr, 1) != 1) state.SkipWithError("save failed");
  }
  set_bytes(state);
  remove_file(path);
}

void BM_LoadWork(benchmark::State& state) {
  if (!ensure_work()) {
    state.SkipWithError("no work");
    return;
  }
  DmfDataSettings.integer_values = int(state.range(0));
  const std::string path = bench_path(state.range(1) ? ".DMFZ" : ".DMF");
  CommandLineRequest.output_file = path;
  if (save_work_command(nullptr, 1) != 1) state.SkipWithError("save failed");
  for (auto _ : state) {
    CommandLineRequest.work_file = path;
    CommandLineRequest.work_given = 1;
    load_work_command(nullptr, kCmdLoadWork);
    if (WorkModel.nx != kNodes || !SideEffects.boxes.empty()) state.SkipWithError("load failed");
  }
  set_bytes(state);
  remove_file(path);
}

int64_t peak_resident_kb() {
  struct rusage u {};
  ::getrusage(RUSAGE_SELF, &u);
  return int64_t(u.ru_maxrss);
}

template <class T>
void put(std::string& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

// range(0): 0 the uniform work-model file, 1 the STL facet, 2 the compressed file.
bool write_claiming_file(int kind, const std::string& path) {
  std::string b;
  if (kind == 0) {
    const double box[6] = {0, 0, 0, 3, 2, 1};
    DmfDataSettings.save_level = 3;
    if (!define_box_work(box, 1.0)) return false;
    CommandLineRequest.output_file = path;
    if (save_work_command(nullptr, 1) != 1 || !read_whole_file(path, 1 << 20, b) ||
        b.size() < 156)
      return false;
    put<int32_t>(b, 112, 30000);
    put<int32_t>(b, 116, 30000);
  } else if (kind == 1) {
    b.assign(84, ' ');
    put<uint32_t>(b, 80, 1);
    const float facet[12] = {0, 0, 1, 0, 0, 0, 10000, 0, 0, 0, 10000, 0};
    b.append(reinterpret_cast<const char*>(facet), sizeof facet);
    b.append(2, '\0');
  } else {
    b.assign(24, '\0');
    const unsigned char magic[6] = {0x0A, 0x51, 0xE5, 0xC0, 0x18, 0x00};
    std::memcpy(b.data(), magic, 6);
    b[7] = 5;
    put<uint64_t>(b, 8, uint64_t(4) << 30);
    put<uint64_t>(b, 16, uint64_t(1) << 30);
    uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(b.data()), 6);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(b.data()) + 7, 17);
    b[6] = char(crc & 0xFF);
    for (int k = 0; k < 4; ++k) b += std::string("\1\0\0\0\0", 5);
  }
  return write_file_replacing(path, b.data(), b.size()) == 1;
}

void BM_RefuseClaimingFile(benchmark::State& state) {
  AppState.batch_mode = 1;
  SideEffects.boxes_to_stderr = false;
  const int kind = int(state.range(0));
  const std::string path = bench_path(kind == 0 ? "claim.DMF" : kind == 1 ? "claim.STL"
                                                                          : "claim.DMFZ");
  if (!write_claiming_file(kind, path)) {
    state.SkipWithError("no file");
    return;
  }
  DefineSettings.work_pitch = 0.5;
  DefineSettings.work_pitch_auto = 0;
  if (kind == 2) set_work_grid_memory_ceiling(uint64_t(8) << 30);
  else DefineSettings.memory_limit_mb = 1024;
  const int64_t peak_before = peak_resident_kb();
  for (auto _ : state) {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    CommandLineRequest.work_file = path;
    CommandLineRequest.work_given = 1;
    load_work_command(nullptr, kCmdLoadWork);
    if (SideEffects.boxes.size() != 1) state.SkipWithError("not refused");
  }
  state.counters["peak_rise_MB"] = double(peak_resident_kb() - peak_before) / 1024.0;
  set_work_grid_memory_ceiling(0);
  DefineSettings.memory_limit_mb = 0;
  remove_file(path);
}

BENCHMARK(BM_SaveWork)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"int", "dmfz"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadWork)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"int", "dmfz"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefuseClaimingFile)->DenseRange(0, 2)->ArgName("file")
    ->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
