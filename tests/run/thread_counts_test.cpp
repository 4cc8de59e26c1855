// Every "threadnc" gives the result of one thread, bit for bit, as whole processes: the
// example job and the corpus program (flower_mold_mm.nc beside the project, or in
// QUARVE_CORPUS_DIR; skipped without it), classic and fast, through `quarve-dump cut` (the
// heights, the printed lines, the report files; the corpus over the middle of its box at
// 0.02 mm, where its cuts, stretches, whole moves and one-pass moves are worth splitting)
// and through the program itself (the saved work model with its cells and line numbers,
// the verification report, the exit code; the corpus at 0.1 mm over the work fitted to it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/cut_workers.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run_reports.h"
#include "run/run_commands.h"
#include "run/turn_fixture.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

constexpr int kTimeLimitSeconds = 120;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string corpus_program() {
  const char* dir = std::getenv("QUARVE_CORPUS_DIR");
  return std::string(dir && *dir ? dir : QUARVE_SOURCE_DIR "/../shared/corpus") +
         "/flower_mold_mm.nc";
}

struct Job {
  const char* name;
  bool corpus;
  std::vector<std::string> box;  // XMIN YMIN ZMIN XMAX YMAX ZMAX PITCH, for quarve-dump cut
  const char* pitch;             // PITCH(WORK) of the program's own run
};

// The text with every line that starts with `key` replaced by `line`.
std::string with_line(const std::string& text, const std::string& key, const std::string& line) {
  std::istringstream in(text);
  std::string out, l;
  while (std::getline(in, l)) out += (l.rfind(key, 0) == 0 ? line : l) + "\n";
  return out;
}

// The folder of a job: the example's files, its INI with "threadnc" set, the corpus tool.
void set_up(const TempDir& dir, const Job& job, const std::string& threads) {
  for (const auto& e : std::filesystem::directory_iterator(QUARVE_SOURCE_DIR "/examples"))
    std::filesystem::copy_file(e.path(), dir.file(e.path().filename().string()));
  std::string ini = read_file(dir.file("quarve.ini"));
  ini = with_line(ini, "threadnc=", "threadnc=" + threads);
  ini = with_line(ini, "PITCH(WORK)=", std::string("PITCH(WORK)=") + job.pitch);
  dir.write("quarve.ini", ini);
  if (job.corpus) {
    dir.write("atc.ttl", "I 1\nMAGAZINE 1 FLAT 1,10 \"FLAT D1\"\n  LENGTH 30\n");
    std::filesystem::copy_file(corpus_program(), dir.file("job.nc"));
  } else {
    std::filesystem::copy_file(dir.file("example.nc"), dir.file("job.nc"));
  }
}

// Every file a run left in its folder (the job's own inputs aside) with the folder's name
// taken out and the log's clock, and what it printed and its exit code.
std::map<std::string, std::string> outcome(const TempDir& dir, const ProgramResult& r) {
  std::map<std::string, std::string> files;
  std::string folder = dir.path;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
    const std::string name = e.path().filename().string();
    if (name == "quarve.ini" || name == "job.nc") continue;
    std::string text = read_file(e.path().string());
    for (size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "");
    if (name == "quarve.log") {  // each line's clock up to its full-width colon
      std::istringstream in(text);
      std::string kept, l;
      while (std::getline(in, l)) {
        const size_t colon = l.find("：");
        kept += (colon == std::string::npos ? l : l.substr(colon)) + "\n";
      }
      text = kept;
    }
    files[name] = text;
  }
  files["exit code"] = std::to_string(r.exit_code);
  files["printed"] = r.out;
  return files;
}

TEST(ThreadCounts, EveryThreadCountCutsAsOneThreadDoes) {
  const Job jobs[] = {
      {"example", false, {"0", "0", "-30", "100", "80", "0", "0.5"}, "0.5"},
      {"corpus", true, {"15", "15", "-9.95", "45", "45", "0", "0.02"}, "0.1"},
  };
  const bool have_corpus = std::filesystem::exists(corpus_program());
  for (const Job& job : jobs) {
    if (job.corpus && !have_corpus) continue;
    for (const bool fast : {false, true}) {
      SCOPED_TRACE(std::string(job.name) + (fast ? " fast" : " classic"));
      std::map<std::string, std::string> one_dump, one_program;
      for (const char* threads : {"NO", "2", "4", "8"}) {
        SCOPED_TRACE(threads);
        TempDir dump_dir, program_dir;
        set_up(dump_dir, job, threads);
        set_up(program_dir, job, threads);
        std::vector<std::string> args{"cut"};
        if (fast) args.push_back("--fast");
        args.push_back("quarve.ini");
        args.push_back("job.nc");
        args.insert(args.end(), job.box.begin(), job.box.end());
        args.push_back("grid.bin");
        const ProgramResult dump = run_program(QUARVE_DUMP, args, dump_dir.path, kTimeLimitSeconds);
        ASSERT_EQ(dump.exit_code, 0) << dump.err;
        const ProgramResult program =
            run_program(QUARVE_PROGRAM,
                        {"-I", "quarve.ini", "job.nc", "-VA", fast ? "-X6F" : "-X6", "-O",
                         "result.dmf"},
                        program_dir.path, kTimeLimitSeconds);
        ASSERT_FALSE(program.timed_out);
        const auto d = outcome(dump_dir, dump), p = outcome(program_dir, program);
        ASSERT_TRUE(d.count("grid.bin") && p.count("result.dmf"));
        if (one_dump.empty()) {
          one_dump = d;
          one_program = p;
          continue;
        }
        EXPECT_EQ(d.size(), one_dump.size());
        EXPECT_EQ(p.size(), one_program.size());
        for (const auto& [name, text] : one_dump)
          EXPECT_TRUE(d.count(name) && d.at(name) == text) << "quarve-dump: " << name;
        for (const auto& [name, text] : one_program)
          EXPECT_TRUE(p.count(name) && p.at(name) == text) << "quarve: " << name;
      }
    }
  }
}

// The same in the test process with every cut split or stretched (at random band ends):
// lines along X and Y, a diagonal, a ramp and a plunge; the effective edge length measured;
// a holder that meets the work inside a move (its marks fall across bands); the escape key
// pressed at a chosen poll, so that the run ends inside a stretch. Classic and fast.
struct ThreadCountRunTest : TurnTest {
  struct Outcome {
    std::vector<float> heights;
    std::vector<uint8_t> cells;
    std::vector<int32_t> lines;
    int end_reason, line, paint_state;
    int64_t sub_steps, whole_moves;
    std::array<double, 3> tool;
    std::array<int, 8> result;
    InterferencePointRecord interference;
    std::array<double, 7> required;
    bool operator==(const Outcome& o) const {
      return heights == o.heights && cells == o.cells && lines == o.lines &&
             end_reason == o.end_reason && line == o.line && paint_state == o.paint_state &&
             sub_steps == o.sub_steps && whole_moves == o.whole_moves && tool == o.tool &&
             result == o.result && required == o.required &&
             interference.tool == o.interference.tool &&
             interference.position == o.interference.position &&
             interference.nearest_distance == o.interference.nearest_distance &&
             interference.nearest_depth == o.interference.nearest_depth &&
             interference.farthest_distance == o.interference.farthest_distance &&
             interference.farthest_depth == o.interference.farthest_depth;
    }
  };

  Outcome cut(const std::string& nc, int pocket, bool fast, int slices, uint32_t seed,
              int escape_at) {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    SideEffects.foreground = true;
    SideEffects.key_tap_at_read[size_t(DefineSettings.escape_key)] = escape_at;
    free_worker_arrays();
    DefineSettings.cut_thread_slices = slices;
    CutWorkerPool.cut_threads = std::max(slices - 1, 0);
    CutWorkerPool.min_slice_nodes = 0;
    CutWorkerPool.layout_seed = seed;
    EXPECT_EQ(alloc_worker_arrays(), 1);
    make_turn_work();
    set_current_tool(pocket, 0, WorkModel.pitch);
    CurrentTool.number = CurrentTool.selected_number = pocket;
    ToolPosition = {0.0, 0.0, 50.0};
    RequiredLengthFile.values = {};
    InterferencePoint = {};
    WorkModel.paint_state = 0;
    program(nc);
    if (fast)
      run_fast_machining(AppWindows.main_window, kCmdFastResultMachining);
    else
      run(kCmdResultMachining);
    Outcome o;
    o.heights = heights();
    o.cells.assign(WorkModel.cells, WorkModel.cells + kNx * kNy);
    o.lines.assign(WorkModel.line_numbers, WorkModel.line_numbers + kNx * kNy);
    o.end_reason = RunState.end_reason;
    o.line = NcSourceState.file_line;
    o.paint_state = WorkModel.paint_state;
    o.sub_steps = RunControl.sub_steps;
    o.whole_moves = RunControl.whole_moves;
    o.tool = ToolPosition;
    const CutStepResultRecord& r = CutStepResult;
    o.result = {r.touched, r.cut_direction, r.arbor_hit, r.side_hit, r.edge_hit, r.contact,
                r.attachment_hit, int(r.lowered_nodes)};
    o.interference = InterferencePoint;
    o.required = RequiredLengthFile.values;
    return o;
  }
};

TEST_F(ThreadCountRunTest, EveryThreadCountAndBandLayoutCutsAsOneThreadDoes) {
  // Flat D4 on a holder 30 wide from 2.5 above the tip (pocket 3).
  add_tool(3, 2, 4.0);
  ToolTable.lengths[3].values[0] = 2.5f;
  ToolTable.arbors[3].present = 1;
  ToolTable.arbors[3].count = 1;
  ToolTable.arbors[3].diameters[0] = 30.0f;
  ToolTable.arbors[3].lengths[0] = 10.0f;
  const std::string raster =
      "%\nG00 X2. Y3. Z5.\nG01 Z-1. F300\nX38.\nY9.\nX2.\nX30. Y25.\nY5.\n"
      "G01 X10. Y12. Z-3.\nG01 Z-6.\nX20.\nG00 Z10.\nM30\n%\n";
  // Rapid moves through the material with the rapid check off and the tool's clearance
  // tested: contacts recorded without an alarm, the last one ending in a wide groove cut
  // before, where its last sub-steps record nothing.
  const std::string rapids =
      "%\nG00 X25. Y3. Z5.\nG01 Z-1. F300\nX38.\nY5.\nX25.\nY7.\nX38.\nG00 Z5.\n"
      "G00 X2. Y5.\nG01 Z-1.\nG00 X38. Y5.\nG00 X38. Y20.\nG00 Z10.\nM30\n%\n";
  const std::string holder =
      "%\nG00 X3. Y15. Z5.\nG01 Z-1. F300\nX37.\nG01 X3. Z-4.\nX37.\nG00 Z10.\nM30\n%\n";
  struct Case {
    const char* name;
    const std::string& nc;
    int pocket;
    int edge_check;
    int escape_at;  // the poll of the escape key that finds it down (0: none)
    int rapid_check = 1;
  };
  const Case cases[] = {{"raster, flat D4", raster, 1, 0, 0},
                        {"raster, ball D6, edge measured", raster, 2, 1, 0},
                        {"the holder meets the work", holder, 3, 0, 0},
                        {"escape inside the first line", raster, 1, 1, 9},
                        {"escape inside the diagonal", raster, 2, 0, 70},
                        {"rapids through the material, clearance tested", rapids, 1, 0, 0, 0}};
  for (const Case& c : cases) {
    for (const bool fast : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fast ? ", fast" : ", classic"));
      CheckModes.arbor = 3;
      CheckModes.rapid = c.rapid_check;
      CheckModes.edge_length = c.edge_check;
      DefineSettings.tool_clearance_mode = c.rapid_check ? 0 : 1;
      const Outcome one = cut(c.nc, c.pocket, fast, 0, 0, c.escape_at);
      if (c.pocket == 3) {
        EXPECT_NE(one.end_reason, END_NORMAL);  // the holder ends the run
      }
      if (c.escape_at && !fast) {  // the run ended early
        EXPECT_LT(one.sub_steps, cut(c.nc, c.pocket, fast, 0, 0, 0).sub_steps);
      }
      for (int slices : {2, 4, 8})
        for (uint32_t seed : {0u, 7u, 1234u}) {
          SCOPED_TRACE(testing::Message() << slices << " slices, seed " << seed);
          EXPECT_TRUE(cut(c.nc, c.pocket, fast, slices, seed, c.escape_at) == one);
        }
    }
  }
}

}  // namespace
