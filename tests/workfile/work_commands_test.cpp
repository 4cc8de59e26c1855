// The load and save commands headless: broken files and files claiming more memory than
// the process can have refused before anything changes, saves through links and onto
// files the user may not write, the write seams (a full disk, no memory, short writes), the names and kinds of the load, the
// tool placement, the undo copy and the redraw, and the save's names, types and messages.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "app/window_utilities.h"
#include "fuzz/load_entry.h"
#include "support/address_room.h"
#include "support/save_targets.h"
#include "records/dialog_ids.h"
#include "resources/work_dialogs.h"
#include "workfile/basic_model.h"
#include "workfile/stl_fixture.h"
#include "workfile/work_swing.h"
#include "workfile/work_file_fixture.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/config_settings.h"
#include "records/view.h"

namespace {

// The old model every refusal must leave: 4 by 3 nodes, cut.
void make_old_model() {
  make_work(4, 3, 1.0, 10, 20, -5, [](int i) { return float(i) * 0.25f; },
            [](int i) { return uint8_t(i); }, [](int i) { return i + 1; });
}

struct ModelImage {
  int nx, ny;
  double origin_x, pitch;
  float* heights;
  std::vector<float> values;
  int layer_allocations;
};
ModelImage image() {
  const WorkModelRecord& w = WorkModel;
  return {w.nx, w.ny, w.origin_x, w.pitch, w.heights,
          w.heights ? std::vector<float>(w.heights, w.heights + w.node_count)
                    : std::vector<float>(),
          WorkGridAllocCounts.layers};
}
void expect_same(const ModelImage& a) {
  const ModelImage b = image();
  EXPECT_EQ(a.nx, b.nx);
  EXPECT_EQ(a.ny, b.ny);
  EXPECT_EQ(a.origin_x, b.origin_x);
  EXPECT_EQ(a.pitch, b.pitch);
  EXPECT_EQ(a.heights, b.heights);
  EXPECT_EQ(a.values, b.values);
  EXPECT_EQ(a.layer_allocations, b.layer_allocations);  // nothing allocated
}

// A level-3 cut file of 3 by 2 nodes and its compressed form.
std::string cut_file_bytes(const TempDir& dir) {
  reset_work_file_records();
  DmfDataSettings.save_level = 3;
  make_work(3, 2, 0.5, 1, 2, -3, [](int i) { return float(i) - 1.5f; },
            [](int i) { return uint8_t(2 * i); }, [](int i) { return 7 * i; });
  EXPECT_EQ(command_line_save(dir.file("cut.dmf")), 1);
  EXPECT_EQ(command_line_save(dir.file("cut.dmfz")), 1);
  const std::string b = read_file_bytes(dir.file("cut.dmf"));
  reset_work_file_records();
  return b;
}

void expect_refused(const std::string& caption) {
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].caption, caption);
  // The work that still stands is drawn again; without one the view is cleared.
  const bool kept = WorkModel.state != 0 && WorkModel.heights;
  EXPECT_EQ(side_effect_event_index("view:clear") != -1, !kept);
  EXPECT_EQ(side_effect_event_index("view:redraw-kept") != -1, kept);
  EXPECT_FALSE(file_exists(temp_dmf_path()));
  EXPECT_EQ(OpenDialogMode.rotary + OpenDialogMode.reverse + AppState.dropped_file, 0);
}

// The text of a box up to its first line end: the refusal itself; the file and why follow.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string header_with(const std::string& good, size_t offset, const std::string& bytes) {
  std::string b = good;
  b.replace(offset, bytes.size(), bytes);
  return b;
}
template <class T>
std::string raw(T v) {
  return bytes_of(&v, sizeof v);
}

TEST_F(WorkFileTest, BrokenFilesAreRefusedBeforeAnythingChanges) {
  const std::string good = cut_file_bytes(dir);
  const std::string packed = read_file_bytes(dir.file("cut.dmfz"));
  std::vector<std::pair<std::string, std::string>> plain_cases, packed_cases;
  for (size_t n = 0; n < good.size(); ++n)
    plain_cases.push_back({"truncated to " + std::to_string(n), good.substr(0, n)});
  for (size_t n = 0; n < packed.size(); ++n)
    packed_cases.push_back({"packed truncated to " + std::to_string(n), packed.substr(0, n)});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<std::string, std::string>> header_cases = {
      {"nx 1", header_with(good, 112, raw<int32_t>(1))},
      {"ny 1", header_with(good, 116, raw<int32_t>(1))},
      {"nx negative", header_with(good, 112, raw<int32_t>(-3))},
      {"nx and ny 65536", header_with(header_with(good, 112, raw<int32_t>(65536)), 116,
                                      raw<int32_t>(65536))},
      {"nx and ny at the int limit", header_with(header_with(good, 112, raw<int32_t>(INT32_MAX)),
                                                 116, raw<int32_t>(INT32_MAX))},
      {"content code 2", header_with(good, 148, raw<int32_t>(2))},
      {"content code 9", header_with(good, 148, raw<int32_t>(9))},
      {"pitch 0", header_with(good, 132, raw<double>(0.0))},
      {"pitch negative", header_with(good, 132, raw<double>(-0.5))},
      {"pitch NaN", header_with(good, 132, raw<double>(nan))},
      {"pitch infinite", header_with(good, 132, raw<double>(inf))},
      {"origin NaN", header_with(good, 88, raw<double>(nan))},
      {"origin infinite", header_with(good, 96, raw<double>(-inf))},
      {"turned origin NaN", header_with(header_with(good, 16, raw<double>(0.5)), 40,
                                        raw<double>(nan))},
      {"unit NaN", header_with(good, 140, raw<double>(nan))},
      {"unit beyond float", header_with(good, 140, raw<double>(1e300))},
  };
  plain_cases.insert(plain_cases.end(), header_cases.begin(), header_cases.end());
  for (auto& [name, bytes] : broken_containers(packed)) packed_cases.push_back({name, bytes});

  for (bool compressed : {false, true}) {
    for (const auto& [name, bytes] : compressed ? packed_cases : plain_cases) {
      SCOPED_TRACE(name);
      reset_work_file_records();
      set_work_grid_memory_ceiling(uint64_t(1) << 24);
      make_old_model();
      const ModelImage before = image();
      const std::string path = dir.file(compressed ? "broken.DMFZ" : "broken.dmf");
      dir.write(compressed ? "broken.DMFZ" : "broken.dmf", bytes);
      EXPECT_EQ(command_line_load(path), 0);
      expect_refused("警告");
      EXPECT_EQ(first_line(SideEffects.boxes[0].text), "Broken Data?");
      expect_same(before);
      // The fuzz entry refuses the same bytes.
      EXPECT_EQ(fuzz_load_work_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    }
  }
  const std::string packed_good = read_file_bytes(dir.file("cut.dmfz"));
  EXPECT_EQ(fuzz_load_work_bytes(reinterpret_cast<const uint8_t*>(good.data()), good.size()), 1);
  EXPECT_EQ(fuzz_load_work_bytes(reinterpret_cast<const uint8_t*>(packed_good.data()), packed_good.size()), 1);
}

// Numbers that are none (NaN, +inf, -inf) in the heights, the bottom or the header, and
// pitches outside the command line's and the INI's range 0.0001 to 1000: one +inf height
// or a pitch of 1e-7 made every run endless. Each is refused with "Broken Data?" before the
// old work changes: plain, compressed and swung; as a basic and as a merge model; and by
// the fuzz entry. The ends of the range and an odd but finite unused pitch still load.
TEST_F(WorkFileTest, NonFiniteValuesAndPitchesOutsideTheRangeAreRefused) {
  const std::string good = cut_file_bytes(dir);  // 3 x 2 full grid, heights -1.5 to 3.5
  DmfDataSettings.integer_values = 1;  // "VALUE TYPE" INT: counts of 0.001
  make_work(3, 2, 0.5, 1, 2, -3, [](int i) { return float(i) - 1.5f; });
  ASSERT_EQ(command_line_save(dir.file("int.dmf")), 1);
  DmfDataSettings.integer_values = 0;
  make_work(3, 2, 0.5, 1, 2, -3, [](int) { return 4.0f; }, nullptr, nullptr, 1);
  ASSERT_EQ(command_line_save(dir.file("uniform.dmf")), 1);
  const std::string integer = read_file_bytes(dir.file("int.dmf"));
  const std::string uniform = read_file_bytes(dir.file("uniform.dmf"));
  ASSERT_EQ(field<int32_t>(uniform, 152), 1);
  const float finf = std::numeric_limits<float>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const size_t bottom = good.size() - 4;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"+inf height", header_with(good, 156 + 4 * 4, raw<float>(finf))},
      {"-inf height", header_with(good, 156, raw<float>(-finf))},
      {"NaN height", header_with(good, 156 + 4 * 5, raw<float>(std::nanf("")))},
      {"+inf bottom", header_with(good, bottom, raw<float>(finf))},
      {"NaN bottom", header_with(good, bottom, raw<float>(std::nanf("")))},
      {"uniform +inf height", header_with(uniform, 156, raw<float>(finf))},
      {"uniform NaN bottom", header_with(uniform, uniform.size() - 4, raw<float>(std::nanf("")))},
      // Counts are finite, but a count times a unit of 1e38 is not a float32.
      {"counts beyond float32", header_with(integer, 140, raw<double>(1e38))},
      {"pitch 1e-7", header_with(good, 132, raw<double>(1e-7))},
      {"pitch 1e-300", header_with(good, 132, raw<double>(1e-300))},
      {"pitch denormal", header_with(good, 132, raw<double>(std::numeric_limits<double>::denorm_min()))},
      {"pitch 0.0000999", header_with(good, 132, raw<double>(0.0000999))},
      {"pitch 1000.001", header_with(good, 132, raw<double>(1000.001))},
      {"pitch 2000", header_with(good, 132, raw<double>(2000.0))},
      {"pitch -inf", header_with(good, 132, raw<double>(-inf))},
      {"unused pitch NaN", header_with(good, 124, raw<double>(nan))},
      {"unused pitch +inf", header_with(good, 124, raw<double>(inf))},
      {"orientation NaN", header_with(good, 24, raw<double>(nan))},
      {"orientation +inf", header_with(good, 80, raw<double>(inf))},
      {"origin -inf", header_with(good, 88, raw<double>(-inf))},
      {"origin Z NaN", header_with(good, 104, raw<double>(nan))},
      {"unit +inf", header_with(integer, 140, raw<double>(inf))},
  };
  enum Route { plain, compressed, swung, basic, merge };
  for (const auto& [name, bytes] : cases) {
    for (Route route : {plain, compressed, swung, basic, merge}) {
      SCOPED_TRACE(name + " route " + std::to_string(int(route)));
      reset_work_file_records();
      make_old_model();
      const ModelImage before = image();
      dir.write("bad.dmf", bytes);
      std::string path = dir.file("bad.dmf");
      if (route == compressed) {
        ASSERT_EQ(compress_file(path, dir.file("bad.DMFZ")), 1);
        path = dir.file("bad.DMFZ");
      }
      if (route == basic || route == merge) {
        OpenDialogMode.merge = route == merge;
        EXPECT_EQ(load_basic_model(nullptr, path), 0);
        ASSERT_EQ(SideEffects.boxes.size(), 1u);
        EXPECT_EQ(SideEffects.boxes[0].text, "Broken Data?");
        EXPECT_TRUE(BasicModel.heights.empty());
        EXPECT_TRUE(MergeModel.heights.empty());
        OpenDialogMode.merge = 0;
      } else {
        if (route == swung) {
          OpenDialogMode.rotary = 1;
          RotarySettings.axis = 1;
          set_swing_angle(30.0);
        }
        EXPECT_EQ(command_line_load(path), 0);
        expect_refused("警告");
        EXPECT_EQ(first_line(SideEffects.boxes[0].text), "Broken Data?");
        EXPECT_EQ(WorkFileNames.load_refused, 1);
      }
      expect_same(before);
    }
    EXPECT_EQ(fuzz_load_work_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              0);
  }

  struct Loads {
    const char* name;
    std::string bytes;
    double pitch;
  } loads[] = {
      {"pitch 0.0001", header_with(good, 132, raw<double>(0.0001)), 0.0001},
      {"pitch 1000", header_with(good, 132, raw<double>(1000.0)), 1000.0},
      {"unused pitch -5", header_with(good, 124, raw<double>(-5.0)), 0.5},
  };
  for (const Loads& l : loads) {
    SCOPED_TRACE(l.name);
    reset_work_file_records();
    dir.write("fine.dmf", l.bytes);
    EXPECT_EQ(command_line_load(dir.file("fine.dmf")), 0);
    EXPECT_TRUE(SideEffects.boxes.empty());
    EXPECT_EQ(WorkModel.pitch, l.pitch);
    EXPECT_EQ(WorkModel.heights[5], 3.5f);
  }
}

// Small files that claim gigabytes: a uniform work of 30000 x 30000 nodes, one 10 m facet
// at pitch 0.5 (20001 x 20001 nodes) and a 44-byte container claiming 4 GiB. Under a
// "MEMORY LIMIT" and in a process with 1 GiB of address space left, each is refused with
// "Memory over!" while the old work stands, and a normal file still loads.
TEST_F(WorkFileTest, FilesClaimingMoreMemoryThanThereIsAreRefusedBeforeTheWorkChanges) {
  reset_work_file_records();
  DmfDataSettings.save_level = 3;
  make_work(4, 3, 1.0, 0, 0, -5, [](int) { return 2.0f; }, nullptr, nullptr, 1);
  ASSERT_EQ(command_line_save(dir.file("small.dmf")), 1);
  std::string uniform = read_file_bytes(dir.file("small.dmf"));
  ASSERT_EQ(field<int32_t>(uniform, 152), 1);  // one value for every node
  put_field<int32_t>(uniform, 112, 30000);
  put_field<int32_t>(uniform, 116, 30000);
  dir.write("uniform.dmf", uniform);
  const std::string facet = stl_binary({Tri{{{0, 0, 0}, {10000, 0, 0}, {0, 10000, 1}}}});
  ASSERT_EQ(facet.size(), 134u);
  dir.write("facet.stl", facet);
  const uint64_t G = uint64_t(1) << 30;
  dir.write("claim.dmfz", claiming_container(4 * G, G));

  auto refusals = [&] {
    for (const char* name : {"uniform.dmf", "facet.stl", "claim.dmfz"}) {
      SCOPED_TRACE(name);
      side_effects_reset();
      SideEffects.boxes_to_stderr = false;
      make_old_model();
      const ModelImage before = image();
      const WorkBoxRecord box = WorkBox;
      DefineSettings.work_pitch = 0.5;
      DefineSettings.work_pitch_auto = 0;
      EXPECT_EQ(command_line_load(dir.file(name)), 0);
      expect_refused("Work Size");
      EXPECT_EQ(SideEffects.boxes[0].text, "Memory over! Try again!");
      expect_same(before);
      EXPECT_EQ(std::memcmp(&WorkBox, &box, sizeof box), 0);
    }
    EXPECT_EQ(command_line_load(dir.file("small.dmf")), 0);
    EXPECT_EQ(WorkModel.nx, 4);
    EXPECT_EQ(WorkModel.heights[11], 2.0f);
    return ::testing::Test::HasFailure() ? 1 : 0;
  };
  DefineSettings.memory_limit_mb = 1024;
  EXPECT_EQ(refusals(), 0);
  DefineSettings.memory_limit_mb = 0;
  EXPECT_EQ(run_with_address_room(G, refusals), 0);

  // Under a ceiling it fits, the container is broken at its first chunk.
  set_work_grid_memory_ceiling(8 * G);
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  make_old_model();
  const ModelImage before = image();
  EXPECT_EQ(command_line_load(dir.file("claim.dmfz")), 0);
  expect_refused("警告");
  EXPECT_EQ(first_line(SideEffects.boxes[0].text), "Broken Data?");
  expect_same(before);
}

TEST_F(WorkFileTest, WriteSeams) {
  make_old_model();
  const std::string target = dir.file("t.dmf");
  ASSERT_EQ(command_line_save(target), 1);
  const std::string old = read_file_bytes(target);
  WorkModel.heights[0] = 99.0f;  // the next save would differ
  struct Case {
    const char* name;
    const char* file;
    int fail_errno;
    const char* caption;
    const char* text;
    int result;
  } cases[] = {
      {"full disk", "t.dmf", ENOSPC, "Disk Over?", "Write Error", 0},
      {"no memory", "t.dmf", ENOMEM, "Resource Over!", "Please close some applications and try again!", -9},
      {"no buffers", "t.dmf", ENOBUFS, "Resource Over!", "Please close some applications and try again!", -9},
      {"full disk, compressed", "t.dmfz", ENOSPC, "Disk Over?", "Write Error", 0},
  };
  dir.write("t.dmfz", "old packed");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    files_reset_write_seam();
    FileWriteSeam.fail_errno = c.fail_errno;
    // Inside the file: the compressed one is written as it is, a little over its header.
    FileWriteSeam.fail_after_bytes = std::string(c.file) == "t.dmfz" ? 30 : 100;
    EXPECT_EQ(command_line_save(dir.file(c.file)), c.result);
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(SideEffects.boxes[0].caption, c.caption);
    EXPECT_EQ(SideEffects.boxes[0].text,
              std::string(c.text) + "\n" + dir.file(c.file) + ": " + file_error_text(c.fail_errno));
    EXPECT_EQ(WorkSave.result, c.result);
    EXPECT_EQ(read_file_bytes(dir.file(c.file)), std::string(c.file) == "t.dmf" ? old : "old packed");
    EXPECT_FALSE(file_exists(temp_dmf_path()));
  }
  // A failing close is a write error too.
  files_reset_write_seam();
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  files_inject_commit_failures(1);
  EXPECT_EQ(command_line_save(target), 0);
  EXPECT_EQ(box_captions(), std::vector<std::string>{"Disk Over?"});
  EXPECT_EQ(read_file_bytes(target), old);
}

// A save that fails keeps its message and says why: the system's text for the cause after
// the box's text (a line of its own with the output's name) and after the text and caption
// kept for the log, in English whatever the locale.
TEST_F(WorkFileTest, AFailedSaveSaysWhy) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> prepare;
    const char* output;  // in the folder
    const char* cause;
    bool root_writes;  // root may write it all the same: skipped as root
  };
  const std::vector<Case> cases = {
      {"a loop of links",
       [](const TempDir& d) {
         ASSERT_EQ(::symlink("b.dmf", d.file("a.dmf").c_str()), 0);
         ASSERT_EQ(::symlink("a.dmf", d.file("b.dmf").c_str()), 0);
       },
       "a.dmf", "Too many levels of symbolic links", false},
      {"a file without its owner's write bit",
       [](const TempDir& d) { prepare_save_target(d, "r.dmf", SaveTarget::read_only); },
       "r.dmf", "Permission denied", false},
      {"a folder the user may not write",
       [](const TempDir& d) {
         ASSERT_EQ(::mkdir(d.file("ro").c_str(), 0555), 0);
       },
       "ro/w.dmf", "Permission denied", true},
      {"a missing folder", [](const TempDir&) {}, "none/w.dmf", "No such file or directory",
       false},
      {"a file in place of the folder", [](const TempDir& d) { d.write("plain", "x"); },
       "plain/w.dmf", "Not a directory", false},
      {"a full disk", [](const TempDir&) {
         FileWriteSeam.fail_errno = ENOSPC;
         FileWriteSeam.fail_after_bytes = 100;
       },
       "full.dmf", "No space left on device", false},
      {"a full disk, compressed", [](const TempDir&) {
         FileWriteSeam.fail_errno = ENOSPC;
         FileWriteSeam.fail_after_bytes = 30;  // past the container's header
       },
       "full.dmfz", "No space left on device", false},
  };
  // The system's texts are English under any locale the messages are shown in.
  const char* const locale = std::setlocale(LC_ALL, "de_DE.UTF-8");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.root_writes && ::geteuid() == 0) continue;
    TempDir folder;
    reset_work_file_records();
    make_old_model();
    c.prepare(folder);
    const std::string out = folder.file(c.output);
    EXPECT_EQ(command_line_save(out), 0);
    files_reset_write_seam();
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(SideEffects.boxes[0].caption, "Disk Over?");
    EXPECT_EQ(SideEffects.boxes[0].text, "Write Error\n" + out + ": " + c.cause);
    EXPECT_EQ(WorkSave.failure, std::string("Write Error (Disk Over?): ") + c.cause);
    ::chmod(folder.file("ro").c_str(), 0755);
  }
  if (locale) std::setlocale(LC_ALL, "C");

  // A failure without a file's cause keeps the bare message; a cause is never one left
  // by an earlier save.
  reset_work_file_records();
  make_old_model();
  CompressionApiState.available = 0;
  EXPECT_EQ(command_line_save(dir.file("x.dmfz")), -99);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "Please run on Windows 8 or later.");
  EXPECT_EQ(WorkSave.failure, "Please run on Windows 8 or later. (Compress DMF?)");
}

// A compressed save is the container of the plain save's bytes, exactly as compressing the
// plain file gives it, for every content code, integer heights, an uncut (uniform) work and
// a work of several chunks; it stages nothing in the private temporary folder.
TEST_F(WorkFileTest, ACompressedSaveIsTheContainerOfThePlainSave) {
  struct Case {
    const char* name;
    int save_level, keep_lines, integer, state, nx, ny;
  } cases[] = {
      {"level 1", 1, 1, 0, 2, 40, 30},          {"level 2", 2, 1, 0, 2, 40, 30},
      {"level 3", 3, 1, 0, 2, 40, 30},          {"level 3 without lines", 3, 0, 0, 2, 40, 30},
      {"integer heights", 3, 1, 1, 2, 40, 30},  {"uncut", 3, 1, 0, 1, 40, 30},
      {"several chunks", 3, 1, 0, 2, 700, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_work_file_records();
    DmfDataSettings.save_level = c.save_level;
    DmfDataSettings.keep_line_numbers = c.keep_lines;
    DmfDataSettings.integer_values = c.integer;
    make_work(c.nx, c.ny, 0.5, 1, 2, -3, [](int i) { return float(i % 97) * -0.125f; },
              [](int i) { return uint8_t(i % 5); }, [](int i) { return i / 7; }, c.state);
    ASSERT_EQ(command_line_save(dir.file("w.dmf")), 1);
    ASSERT_EQ(command_line_save(dir.file("w.dmfz")), 1);
    const std::string plain = read_file_bytes(dir.file("w.dmf"));
    std::vector<uint8_t> packed;
    ASSERT_EQ(compress_buffer(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(),
                              packed),
              1);
    EXPECT_EQ(read_file_bytes(dir.file("w.dmfz")), std::string(packed.begin(), packed.end()));
    EXPECT_FALSE(file_exists(temp_dmf_path()));
  }
}

// A save killed while it writes leaves the folder as it was: the old file whole and no
// temporary file. Where the file system takes no unnamed files the temporary one a killed
// save leaves has the dead process's number in its name, and the next save onto the same
// file removes it.
TEST_F(WorkFileTest, AKilledSaveLeavesTheOldFile) {
  // A work of about 9 MB at level 3; the child stops itself after its first 2 MB.
  make_work(1000, 1000, 0.1, 0, 0, -5, [](int i) { return float(i % 977) * 0.01f; },
            [](int i) { return uint8_t(i); }, [](int i) { return i; });
  DmfDataSettings.save_level = 3;
  const std::string target = dir.file("out.dmf");
  dir.write("out.dmf", "old");
  auto names = [&] {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
      n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  };
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
    files_reset_write_seam();
    files_force_named_temporaries(named);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FileWriteSeam.after_write = [](const FileWriteSeamRecord& s) {
        if (s.written_bytes >= (int64_t(2) << 20)) ::raise(SIGSTOP);
      };
      command_line_save(target);
      ::_exit(3);  // the save ended without being stopped
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    const std::string temp = "out.dmf.tmp-" + std::to_string(child) + "-";
    std::vector<std::string> during = names();
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(dir.read("out.dmf"), "old");
    const std::vector<std::string> after = names();
    EXPECT_EQ(after, during);
    if (!named) {
      EXPECT_EQ(after, std::vector<std::string>{"out.dmf"});
      continue;
    }
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].substr(0, temp.size()), temp);
    EXPECT_EQ(after[1].size(), temp.size() + 6);
    // The next save: the dead process's file goes, the new work is written.
    ASSERT_EQ(command_line_save(target), 1);
    EXPECT_EQ(names(), std::vector<std::string>{"out.dmf"});
    EXPECT_EQ(read_file_bytes(target).size(), 156u + 9u * 1000000u + 12u);
  }
  files_reset_write_seam();
}

// A save reaches the disk before it replaces the old file: the file is synced before the
// rename and the folder after it, on both kinds of temporary file.
TEST_F(WorkFileTest, ASaveIsSyncedBeforeItsRename) {
  make_old_model();
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
    files_reset_write_seam();
    files_force_named_temporaries(named);
    ASSERT_EQ(command_line_save(dir.file("s.dmf")), 1);
    EXPECT_EQ(FileWriteSeam.file_syncs, 1);
    EXPECT_EQ(FileWriteSeam.folder_syncs, 1);
    // A failed sync is no failed save to them: the commit that fails syncs nothing.
    files_reset_write_seam();
    files_force_named_temporaries(named);
    files_inject_commit_failures(1);
    EXPECT_EQ(command_line_save(dir.file("s.dmf")), 0);
    EXPECT_EQ(FileWriteSeam.file_syncs, 0);
    EXPECT_EQ(FileWriteSeam.folder_syncs, 0);
  }
  files_reset_write_seam();
}

// A load whose grid cannot be had in share mode because the share name is refused: the
// memory message and the refused name after it; a later refusal for memory alone has no
// cause.
TEST_F(WorkFileTest, ARefusedShareNameIsTheCauseOfTheMemoryMessage) {
  // A uniform file of 30000 by 30000 nodes, for a refusal before any grid is asked for.
  make_work(4, 3, 1.0, 0, 0, -5, [](int) { return 2.0f; }, nullptr, nullptr, 1);
  ASSERT_EQ(command_line_save(dir.file("big.dmf")), 1);
  std::string big = read_file_bytes(dir.file("big.dmf"));
  put_field<int32_t>(big, 112, 30000);
  put_field<int32_t>(big, 116, 30000);
  dir.write("big.dmf", big);
  reset_work_file_records();
  DmfDataSettings.share_mode = 1;
  DmfDataSettings.share_name = "../../etc/x";
  WorkBox = {0, 0, 0, 10, 10, 1};
  DefineSettings.work_pitch = 1.0;
  EXPECT_EQ(command_line_load(""), 0);
  ASSERT_EQ(box_captions(), std::vector<std::string>{"Work Size"});
  EXPECT_EQ(SideEffects.boxes[0].text,
            "Memory over! Try again!\nshared work grid SHARE NAME \"../../etc/x\" refused: "
            "only 1 to 35 of A-Z, a-z, 0-9, _ and - are accepted");
  // Logged in a logged request, with the cause after the caption.
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  OutputDataSettings.log_folder = dir.path;
  CommandLineRequest.run_mode = kLoggedRunRequest;
  EXPECT_EQ(command_line_load(""), 0);
  EXPECT_TRUE(SideEffects.boxes.empty());
  const std::string log = dir.read("quarve.log");
  EXPECT_NE(log.find(" - Memory over! Try again! (Work Size): shared work grid SHARE NAME "
                     "\"../../etc/x\" refused: only 1 to 35 of A-Z, a-z, 0-9, _ and - are "
                     "accepted\n"),
            std::string::npos)
      << log;
  CommandLineRequest.run_mode = 0;
  // Refused for its size before any grid is asked for: no cause is carried over.
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  set_work_grid_memory_ceiling(1 << 20);
  EXPECT_EQ(command_line_load(dir.file("big.dmf")), 0);
  set_work_grid_memory_ceiling(0);
  ASSERT_EQ(box_captions(), std::vector<std::string>{"Work Size"});
  EXPECT_EQ(SideEffects.boxes[0].text, "Memory over! Try again!");
}

// The saves of every kind of output file, by name and output type.
struct SaveKind {
  const char* name;
  int type;
  const char* starts;  // how the written file begins
};
const SaveKind kSaveKinds[] = {
    {"w.dmf", 1, "QUARVE"},
    {"w.dmfz", 1, "\x0A\x51"},
    {"w.stl", 3, "w.stl "},  // the binary header: the name as given
    {"w.wrl", 6, "#VRML V2.0"},
};

// Every save writes where the name points: through a link to the file it names, and not
// over a file the user may not write ("Write Error" / "Disk Over?", the file as it was).
TEST_F(WorkFileTest, SavesWriteThroughLinksAndKeepFilesTheUserMayNotWrite) {
  for (const SaveKind& c : kSaveKinds) {
    for (SaveTarget t : {SaveTarget::read_only, SaveTarget::link}) {
      SCOPED_TRACE(std::string(c.name) + ", " + save_target_name(t));
      TempDir folder;
      reset_work_file_records();
      make_old_model();
      prepare_save_target(folder, c.name, t);
      const int result = command_line_save(folder.file(c.name), c.type);
      std::string written;
      EXPECT_TRUE(check_save_target(folder, c.name, t, &written));
      if (t == SaveTarget::read_only) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(box_captions(), std::vector<std::string>{"Disk Over?"});
      } else {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(SideEffects.boxes.empty());
        EXPECT_EQ(written.substr(0, std::strlen(c.starts)), c.starts);
      }
      EXPECT_FALSE(file_exists(temp_dmf_path()));
    }
  }
}

// No save replaces a device or a pipe, at the name or behind a link of it: "Write Error" /
// "Disk Over?" with the cause, the node as it was.
TEST_F(WorkFileTest, SavesNeverReplaceADeviceOrAPipe) {
  for (const SaveKind& c : kSaveKinds) {
    for (NodeTarget t : node_targets()) {
      SCOPED_TRACE(std::string(c.name) + ", " + node_target_name(t));
      TempDir folder;
      reset_work_file_records();
      make_old_model();
      side_effects_reset();
      SideEffects.boxes_to_stderr = false;
      prepare_node_target(folder, c.name, t);
      const std::string out = folder.file(c.name);
      EXPECT_EQ(command_line_save(out, c.type), 0);
      EXPECT_TRUE(check_node_target(folder, c.name, t));
      ASSERT_EQ(SideEffects.boxes.size(), 1u);
      EXPECT_EQ(SideEffects.boxes[0].caption, "Disk Over?");
      EXPECT_EQ(SideEffects.boxes[0].text, "Write Error\n" + out + ": not a regular file");
      EXPECT_EQ(WorkSave.failure, "Write Error (Disk Over?): not a regular file");
      EXPECT_FALSE(file_exists(temp_dmf_path()));
    }
  }
}

TEST_F(WorkFileTest, ChunkedRetry) {
  make_old_model();
  WorkModel.heights[0] = 99.0f;
  ASSERT_EQ(command_line_save(dir.file("whole.dmf")), 1);
  FileWriteSeam.items_per_call = 37;
  ASSERT_EQ(command_line_save(dir.file("chunks.dmf")), 1);
  EXPECT_GT(FileWriteSeam.calls, 2);
  EXPECT_EQ(read_file_bytes(dir.file("chunks.dmf")), read_file_bytes(dir.file("whole.dmf")));
  files_reset_write_seam();
  FileWriteSeam.items_per_call = 0;
  SideEffects.boxes.clear();
  EXPECT_EQ(command_line_save(dir.file("chunks.dmf")), 0);
  EXPECT_EQ(box_captions(), std::vector<std::string>{"Disk Over?"});

  // The retry itself: short writes of 37 items go on to the end; none at all fails.
  std::vector<int32_t> words(1000);
  for (int i = 0; i < 1000; ++i) words[size_t(i)] = i;
  std::FILE* f = std::tmpfile();
  files_reset_write_seam();
  FileWriteSeam.items_per_call = 37;
  EXPECT_EQ(write_words_chunked(words.data(), words.size(), f), 1);
  EXPECT_EQ(FileWriteSeam.written_bytes, 4000);
  EXPECT_EQ(write_bytes_chunked(words.data(), 401, f), 1);
  FileWriteSeam.items_per_call = 0;
  EXPECT_EQ(write_words_chunked(words.data(), words.size(), f), 0);
  std::fclose(f);
}

TEST_F(WorkFileTest, LoadKindsAndNames) {
  const std::string good = cut_file_bytes(dir);
  const std::string packed = read_file_bytes(dir.file("cut.dmfz"));
  dir.write("a.DmFz", packed);
  dir.write("packed.dmf", packed);
  dir.write("plain.DMFZ", good);
  dir.write("model.dme", good);
  dir.write("model.stl", "solid x\n");
  dir.write("notes.txt", "not a model\n");
  // Work-model files under other names are known by their content.
  dir.write("work1", good);
  dir.write("work1.stl", good);
  dir.write("packed", packed);
  struct Case {
    const char* file;
    int available;
    const char* caption;  // "" loads
    int nx;
  } cases[] = {
      {"cut.dmf", 1, "", 3},
      {"a.DmFz", 1, "", 3},
      {"packed.dmf", 1, "", 3},
      {"plain.DMFZ", 1, "警告", 4},
      {"a.DmFz", 0, "Compressed DMF?", 4},
      {"model.dme", 1, "Data error", 4},
      {"model.stl", 1, "Data error", 4},
      {"notes.txt", 1, "Data error", 4},
      {"work1", 1, "", 3},
      {"work1.stl", 1, "", 3},
      {"packed", 1, "", 3},
      {"packed", 0, "Compressed DMF?", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " available " + std::to_string(c.available));
    reset_work_file_records();
    make_old_model();
    if (!c.available) CompressionApiState.available = 0;
    const intptr_t result = command_line_load(dir.file(c.file));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(WorkFileNames.test_opened, 1);
    EXPECT_EQ(WorkModel.nx, c.nx);
    if (*c.caption) {
      expect_refused(c.caption);
    } else {
      EXPECT_TRUE(SideEffects.boxes.empty());
      EXPECT_EQ(WorkModel.heights[5], 3.5f);
      EXPECT_EQ(WorkFileNames.work_title, std::string(c.file).substr(0, std::string(c.file).rfind('.')));
    }
    EXPECT_FALSE(file_exists(temp_dmf_path()));
    EXPECT_EQ(OpenDialogMode.rotary + OpenDialogMode.reverse + AppState.dropped_file, 0);
  }
  // The texts of the refusals.
  reset_work_file_records();
  command_line_load(dir.file("model.stl"));
  EXPECT_EQ(first_line(SideEffects.boxes.at(0).text), "Data Destroyed!");
  reset_work_file_records();
  CompressionApiState.available = 0;
  command_line_load(dir.file("packed.dmf"));
  EXPECT_EQ(SideEffects.boxes.at(0).text, "Please run on Windows 8 or later.");
}

// A refusal keeps its text, and names the file and why on the lines below, in the interface
// language; so does its caption where it has a Japanese one.
TEST_F(WorkFileTest, RefusalsNameTheFileAndWhy) {
  const std::string kTallStl =
      "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
      "vertex 0 1 1e30\nendloop\nendfacet\nendsolid s\n";
  const std::string good = cut_file_bytes(dir);
  const std::string packed = read_file_bytes(dir.file("cut.dmfz"));
  std::string garbage = packed;
  for (size_t i = 28; i < garbage.size(); ++i) garbage[i] = char(i * 37 + 11);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* file;
    std::string bytes;
    int english;
    const char* text;
    const char* why;
  } cases[] = {
      {"empty.dmf", "", 1, "Broken Data?", "The file is empty."},
      {"empty.dmf", "", 0, "Broken Data?", "ファイルが空です。"},
      {"short.dmf", good.substr(0, 100), 1, "Broken Data?",
       "It holds 100 bytes, less than the 156-byte header"},
      // The magic is not read, but of a refused file it tells the most.
      {"magic.dmf", header_with(header_with(good, 0, "NOTQUA"), 112, raw<int32_t>(1)), 1,
       "Broken Data?", "does not begin with \"QUARVE\""},
      {"grid.dmf", header_with(good, 112, raw<int32_t>(1)), 1, "Broken Data?",
       "grid of 1 x 2 nodes is smaller than 2 x 2"},
      {"code.dmf", header_with(good, 148, raw<int32_t>(9)), 1, "Broken Data?",
       "content code 9 is none of 0, 1 and 5"},
      {"pitch.dmf", header_with(good, 132, raw<double>(0.0)), 1, "Broken Data?",
       "pitch 0 is outside the range from 0.0001 to 1000"},
      {"pitch.dmf", header_with(good, 132, raw<double>(2000.0)), 0, "Broken Data?",
       "ピッチ 2000 が範囲(0.0001 から 1000 まで)の外です"},
      {"origin.dmf", header_with(good, 88, raw<double>(nan)), 1, "Broken Data?",
       "orientation, origin, pitch or height unit is not a finite number"},
      {"height.dmf", header_with(good, 156 + 4 * 4, raw<float>(HUGE_VALF)), 1, "Broken Data?",
       "height at node (column, row) (1, 1) is not a finite number"},
      {"bottom.dmf", header_with(good, good.size() - 4, raw<float>(NAN)), 1, "Broken Data?",
       "bottom is not a finite number"},
      // A finite height above the length range (a bit flip, one node at 10^6): one such
      // node would make every move below it reach the work.
      {"flip.dmf", header_with(good, 156 + 4 * 4, raw<float>(1.7e38f)), 1, "Broken Data?",
       "height at node (column, row) (1, 1) is not a finite number, or it lies above 99999.999"},
      {"tall.dmf", header_with(good, 156 + 4 * 2, raw<float>(1.0e6f)), 0, "Broken Data?",
       "格子点(列, 行) (2, 0) の高さが有限の数でないか、99999.999 を超えています"},
      {"top.dmf", header_with(good, good.size() - 4, raw<float>(100001.0f)), 1, "Broken Data?",
       "bottom is not a finite number, or it lies above 99999.999"},
      {"cut.dmf", good.substr(0, good.size() - 5), 1, "Broken Data?", "the file is cut short"},
      {"cut", good.substr(0, good.size() - 5), 0, "Broken Data?", "ファイルが途中で切れています"},
      {"plain.dmfz", good, 1, "Broken Data?", "does not begin with the compressed form"},
      {"garbage.dmfz", garbage, 1, "Broken Data?", "cannot be decompressed"},
      {"notes.txt", std::string(200, 'n'), 1, "Data Destroyed!",
       "neither a work-model file nor an STL file"},
      {"notes.txt", std::string(200, 'n'), 0, "Data Destroyed!", "STLファイル"},
      // Under 84 bytes it passes for a binary STL of no facets.
      {"tiny.txt", "not a model\n", 1, "Data Destroyed!", "no usable facet"},
      // An STL vertex above the length range.
      {"tall.stl", kTallStl, 1, "Broken Data?", "or above 99999.999"},
      {"tall.stl", kTallStl, 0, "Broken Data?", "Zが 99999.999 を超えています"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " english " + std::to_string(c.english));
    reset_work_file_records();
    AppState.english_ui = c.english;
    dir.write(c.file, c.bytes);
    EXPECT_EQ(command_line_load(dir.file(c.file)), 0);
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    const std::string& text = SideEffects.boxes[0].text;
    EXPECT_EQ(first_line(text), c.text);
    EXPECT_EQ(text.find("\n" + dir.file(c.file) + "\n"), first_line(text).size());
    EXPECT_NE(text.find(c.why), std::string::npos) << text;
    // "Warning" is "警告" in Japanese, as the pitch box's caption; "Data error" has no other.
    const bool destroyed = std::string(c.text) == "Data Destroyed!";
    EXPECT_EQ(SideEffects.boxes[0].caption,
              destroyed ? "Data error" : c.english ? "Warning" : "警告");
  }
}

// The top of the length range as a float holds it loads, and so does any depth: a run
// cuts nodes as deep as its tool goes, and its saved work must load again.
TEST_F(WorkFileTest, HeightsUpToTheRangesTopAndDeepOnesLoad) {
  const std::string good = cut_file_bytes(dir);
  dir.write("ends.dmf", header_with(header_with(good, 156 + 4 * 4, raw<float>(float(99999.999))),
                                    156 + 4 * 2, raw<float>(-2.0e9f)));
  reset_work_file_records();
  EXPECT_EQ(command_line_load(dir.file("ends.dmf")), 0);
  EXPECT_TRUE(SideEffects.boxes.empty());
  EXPECT_EQ(WorkModel.heights[4], float(99999.999));
  EXPECT_EQ(WorkModel.heights[2], -2.0e9f);
}

TEST_F(WorkFileTest, MissingCommandLineName) {
  DmfDataSettings.work_folder = dir.path;
  EXPECT_EQ(command_line_load("nowhere.dmf"), 1);
  EXPECT_EQ(WorkFileNames.test_opened, 0);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].caption, "被切削材データが存在しません");
  EXPECT_NE(SideEffects.boxes[0].text.find("nowhere.dmf"), std::string::npos);
  EXPECT_EQ(WorkModel.state, 0);

  // A logged request writes the log line instead.
  reset_work_file_records();
  AppState.english_ui = 1;
  OutputDataSettings.log_folder = dir.path;
  CommandLineRequest.run_mode = kLoggedRunRequest;
  EXPECT_EQ(command_line_load(dir.file("nowhere.dmf")), 1);
  EXPECT_TRUE(SideEffects.boxes.empty());
  const std::string log = dir.read("quarve.log");
  EXPECT_NE(log.find(dir.file("nowhere.dmf") + " - The Work data does not exist.\n"),
            std::string::npos)
      << log;

  // A bare name is found in the work folder and the folder follows the file.
  reset_work_file_records();
  cut_file_bytes(dir);
  DmfDataSettings.work_folder = dir.path;
  EXPECT_EQ(command_line_load("cut.dmf"), 0);
  EXPECT_EQ(WorkFileNames.test_opened, 1);
  EXPECT_EQ(WorkModel.nx, 3);
  EXPECT_EQ(CommandLineRequest.work_file, dir.file("cut.dmf"));
}

TEST_F(WorkFileTest, ToolPlacementUndoAndFilters) {
  cut_file_bytes(dir);  // heights -1.5 to 3.5, bottom -3
  const std::string path = dir.file("cut.dmf");
  struct Case {
    int mode;
    std::array<double, 3> before, after;
  } cases[] = {
      {0, {7, 8, 9}, {1, 2, 3.5}},
      {1, {7, 8, 1}, {7, 8, 3.5}},
      {1, {7, 8, 50}, {7, 8, 50}},
      {2, {7, 8, 9}, {-1, -2, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    reset_work_file_records();
    DefineSettings.new_control_point_d = c.mode;
    DefineSettings.specified_point_d = {-1, -2, 30};
    ToolPosition = c.before;
    ASSERT_EQ(command_line_load(path), 0);
    EXPECT_EQ(ToolPosition, c.after);
  }
  // A start position from the command line stays for the first load only.
  reset_work_file_records();
  ToolPosition = {7, 8, 9};
  CommandLineRequest.control_point_given = 1;
  ASSERT_EQ(command_line_load(path), 0);
  EXPECT_EQ(ToolPosition, (std::array<double, 3>{7, 8, 9}));
  EXPECT_EQ(CommandLineRequest.control_point_given, 0);
  ASSERT_EQ(command_line_load(path), 0);
  EXPECT_EQ(ToolPosition, (std::array<double, 3>{1, 2, 3.5}));

  // The undo copy is the loaded model.
  ASSERT_NE(WorkModel.heights_spare, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(WorkModel.heights_spare[i], WorkModel.heights[i]);
  EXPECT_EQ(UndoSnapshot.nx, 3);
  EXPECT_EQ(UndoSnapshot.origin_x, 1.0);
  EXPECT_EQ(WorkModel.allocated, 1);
  EXPECT_EQ(DefineSettings.work_pitch, 0.5);

  // BOTTOM FILTER raises the heights below the bottom.
  reset_work_file_records();
  make_work(3, 2, 0.5, 1, 2, -1, [](int i) { return float(i) - 3.0f; });
  ASSERT_EQ(command_line_save(dir.file("low.dmf")), 1);
  reset_work_file_records();
  DmfDataSettings.bottom_filter = 1;
  ASSERT_EQ(command_line_load(dir.file("low.dmf")), 0);
  EXPECT_EQ(WorkModel.heights[0], -1.0f);
  EXPECT_EQ(WorkModel.heights[5], 2.0f);
}

TEST_F(WorkFileTest, FreshWorkFromTheBox) {
  WorkBox = {0, 0, -10, 0.3, 2.2, 5};
  DefineSettings.work_pitch = 1.0;
  DefineSettings.move_pitch_auto = 1;
  DefineSettings.move_pitch_factor = 0.5;
  EXPECT_EQ(command_line_load(""), 0);
  EXPECT_EQ(WorkModel.nx, 2);
  EXPECT_EQ(WorkModel.ny, 3);
  EXPECT_EQ(WorkModel.max_x, 1.0);
  EXPECT_EQ(WorkBox.xmax, 1.0);
  EXPECT_EQ(WorkBox.ymax, 2.0);
  EXPECT_EQ(WorkModel.state, 1);
  EXPECT_EQ(WorkModel.heights[5], 5.0f);
  EXPECT_EQ(DefineSettings.move_pitch, 0.5);
  EXPECT_EQ(ToolPosition, (std::array<double, 3>{0, 0, 5}));

  // Counts beyond the int range fail as an allocation does.
  reset_work_file_records();
  make_old_model();
  WorkBox = {0, 0, 0, 1e12, 10, 1};
  DefineSettings.work_pitch = 1.0;
  EXPECT_EQ(command_line_load(""), 0);
  EXPECT_EQ(box_captions(), std::vector<std::string>{"Work Size"});
  EXPECT_EQ(SideEffects.boxes[0].text, "Memory over! Try again!");
  EXPECT_EQ(WorkModel.state, 0);
}

int g_open_answer = 0;
std::string g_open_path;
int scripted_open(void*, const std::string&, std::string& path) {
  path = g_open_path;
  return g_open_answer;
}

TEST_F(WorkFileTest, InteractiveAndDroppedLoads) {
  cut_file_bytes(dir);
  // Cancel: nothing read.
  make_old_model();
  const ModelImage before = image();
  EXPECT_EQ(load_work_command(nullptr, kCmdLoadWork), 0);
  expect_same(before);
  EXPECT_GE(SideEffects.updates, 1);

  // OK: the file is the basic model unless one is fixed, and the view follows.
  WorkFileDialogHooks.open = scripted_open;
  g_open_answer = 1;
  g_open_path = dir.file("cut.dmf");
  AppState.batch_mode = 0;
  EXPECT_EQ(load_work_command(nullptr, kCmdLoadWork), 0);
  EXPECT_EQ(WorkModel.nx, 3);
  EXPECT_EQ(BasicModel.file_name, dir.file("cut.dmf"));
  EXPECT_EQ(DmfDataSettings.work_folder, dir.path);
  EXPECT_EQ(ViewState.redraw_all, 1);
  EXPECT_GE(SideEffects.invalidations, 1);
  ASSERT_FALSE(SideEffects.sounds.empty());
  EXPECT_EQ(SideEffects.sounds.back().name, "workset");
  DmfDataSettings.basic_model_requested = 1;
  BasicModel.file_name = "fixed.dmf";
  EXPECT_EQ(load_work_command(nullptr, kCmdLoadWork), 0);
  EXPECT_EQ(BasicModel.file_name, "fixed.dmf");

  // The swing and reverse loads stop at their dialogs when they are cancelled.
  const ModelImage loaded = image();
  SideEffects.scripted_dialog_results.push_back(0);
  EXPECT_EQ(load_work_command(nullptr, kCmdLoadSwing), 0);
  EXPECT_EQ(load_work_command(nullptr, kCmdLoadReverse), 0);
  expect_same(loaded);
  EXPECT_EQ(OpenDialogMode.rotary + OpenDialogMode.reverse, 0);

  // A dropped file: no dialog, the window comes to the front.
  WorkFileDialogHooks.open = nullptr;
  reset_work_file_records();
  AppState.dropped_file = 1;
  CommandLineRequest.work_file = dir.file("cut.dmfz");
  EXPECT_EQ(load_work_command(nullptr, kCmdLoadWork), 0);
  EXPECT_EQ(WorkModel.nx, 3);
  EXPECT_EQ(SideEffects.foreground_requests, 1);
  EXPECT_EQ(AppState.dropped_file, 0);
}

// A file refused while the old work stands (a broken one, a compressed one that is not)
// leaves the names as they were: the title, the name the save proposes, the basic model.
TEST_F(WorkFileTest, ARefusedLoadKeepsTheWorksName) {
  cut_file_bytes(dir);
  WorkFileDialogHooks.open = scripted_open;
  g_open_answer = 1;
  AppState.batch_mode = 0;
  g_open_path = dir.file("cut.dmf");
  ASSERT_EQ(load_work_command(nullptr, kCmdLoadWork), 0);
  ASSERT_EQ(WorkModel.nx, 3);
  dir.write("broken.dmf", std::string("QUARVE"));
  dir.write("plain.dmfz", read_file_bytes(dir.file("cut.dmf")));
  for (const char* refused : {"broken.dmf", "plain.dmfz"}) {
    SCOPED_TRACE(refused);
    SideEffects.boxes.clear();
    g_open_path = dir.file(refused);
    EXPECT_EQ(load_work_command(nullptr, kCmdLoadWork), 0);
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(WorkFileNames.load_refused, 1);
    EXPECT_EQ(CommandLineRequest.work_file, dir.file("cut.dmf"));
    EXPECT_EQ(BasicModel.file_name, dir.file("cut.dmf"));
    EXPECT_EQ(WorkFileNames.work_title, "cut");
    int shown = 0;
    EXPECT_NE(compose_window_title(shown).find("/cut"), std::string::npos);
    EXPECT_EQ(compose_window_title(shown).find(refused), std::string::npos);
  }
  WorkFileDialogHooks.open = nullptr;
}

TEST_F(WorkFileTest, ReverseLoadFlipsWithTheDialogsChoices) {
  DmfDataSettings.save_level = 2;
  const float h[6] = {30, 20, 20, 30, 30, 30};
  make_work(3, 2, 1.0, 10, 20, 0, [&](int i) { return h[i]; },
            [](int i) { return uint8_t(i == 0 ? 0x2F : 0); });
  ASSERT_EQ(command_line_save(dir.file("r.dmf")), 1);
  for (const bool keep_undo : {true, false}) {
    SCOPED_TRACE(keep_undo);
    reset_work_file_records();
    DmfDataSettings.keep_undo_copy = keep_undo ? 1 : 0;
    WorkFileDialogHooks.open = scripted_open;
    g_open_answer = 1;
    g_open_path = dir.file("r.dmf");
    AppState.batch_mode = 0;
    script_dialog(kDialogReverse, {dialog_script::click(kReverseX),
                                   dialog_script::click(kReverseKeepPen), dialog_script::ok()});
    EXPECT_EQ(load_work_command(nullptr, kCmdLoadReverse), 0);
    ASSERT_EQ(WorkModel.nx, 3);
    EXPECT_EQ(std::vector<float>(WorkModel.heights, WorkModel.heights + 6),
              (std::vector<float>{20, 20, 10, 10, 10, 10}));
    EXPECT_EQ(WorkModel.cells[2], 0x0E);
    EXPECT_EQ(WorkModel.cells[0], 0);
    EXPECT_DOUBLE_EQ(WorkModel.top_z, 20.0);
    EXPECT_EQ(WorkModel.state, 2);
    EXPECT_EQ(ReverseSettings.keep_pen, 1);
    EXPECT_EQ(last_dialog(kDialogReverse).topmost, 1);
  }
  // A flat work flips to 10 with the top at 10, uncut.
  reset_work_file_records();
  DmfDataSettings.save_level = 2;
  make_work(3, 2, 1.0, 10, 20, 0, [](int) { return 30.0f; });
  ASSERT_EQ(command_line_save(dir.file("flat.dmf")), 1);
  reset_work_file_records();
  g_open_path = dir.file("flat.dmf");
  WorkFileDialogHooks.open = scripted_open;
  AppState.batch_mode = 0;
  script_dialog(kDialogReverse, {dialog_script::ok()});
  EXPECT_EQ(load_work_command(nullptr, kCmdLoadReverse), 0);
  ASSERT_EQ(WorkModel.nx, 3);
  EXPECT_EQ(std::vector<float>(WorkModel.heights, WorkModel.heights + 6),
            std::vector<float>(6, 10.0f));
  EXPECT_DOUBLE_EQ(WorkModel.top_z, 10.0);
  EXPECT_EQ(WorkModel.state, 1);
  WorkFileDialogHooks.open = nullptr;
}

TEST_F(WorkFileTest, SaveNamesTypesAndMessages) {
  // No work: nothing is written.
  EXPECT_EQ(command_line_save(dir.file("none.dmf")), 0);
  EXPECT_FALSE(file_exists(dir.file("none.dmf")));
  EXPECT_TRUE(SideEffects.boxes.empty());

  // A bare output name goes to the start-up work folder, not the folder of the last load.
  TempDir other;
  WorkFileNames.start_work_folder = dir.path;
  make_old_model();
  ASSERT_EQ(command_line_save(other.file("w.dmf")), 1);
  ASSERT_EQ(command_line_load(other.file("w.dmf")), 0);
  EXPECT_EQ(DmfDataSettings.work_folder, other.path);
  ASSERT_EQ(command_line_save("bare.dmf"), 1);
  EXPECT_TRUE(file_exists(dir.file("bare.dmf")));
  EXPECT_EQ(CommandLineRequest.output_file, dir.file("bare.dmf"));

  // Without the codec a compressed save writes nothing.
  CompressionApiState.available = 0;
  EXPECT_EQ(command_line_save(dir.file("w.DMFZ")), -99);
  EXPECT_EQ(box_captions(), std::vector<std::string>{"Compress DMF?"});
  EXPECT_EQ(SideEffects.boxes[0].text, "Please run on Windows 8 or later.");
  EXPECT_FALSE(file_exists(dir.file("w.DMFZ")));
  EXPECT_EQ(WorkSave.result, -99);
  CompressionApiState = {};

  // The other types reach their writers (STL and VRML written; no saver plug-in bound).
  struct Case {
    const char* name;
    int type;
    int stored_type;
    int result;
  } cases[] = {
      {"w.stl", 2, 2, 1}, {"w.stl", 3, 3, 1}, {"w.STL", 4, 4, 1},
      {"w.wrl", 6, 6, 1}, {"w.WRL", 5, 5, 1}, {"w.xyz", 7, 1, 0},
      {"w.xyz", 8, 1, 0}, {"w.xyz", 9, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.type));
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    WorkSave.output_type = 1;
    EXPECT_EQ(command_line_save(dir.file(c.name), c.type), c.result);
    EXPECT_EQ(WorkSave.output_type, c.stored_type);
    EXPECT_EQ(box_captions(), std::vector<std::string>{});
    EXPECT_EQ(file_exists(dir.file(c.name)), c.result == 1);
  }
}

std::string g_proposed;
int scripted_save(void*, const std::string&, std::string& name, int& type) {
  g_proposed = name;
  name = g_open_path;
  type = 1;
  return 1;
}

TEST_F(WorkFileTest, InteractiveSave) {
  make_old_model();
  CommandLineRequest.work_file = "/somewhere/part7.dmf";
  EXPECT_EQ(save_work_command(nullptr, 0), 0);  // no dialog yet: Cancel
  WorkFileDialogHooks.save = scripted_save;
  g_open_path = dir.file("chosen.dmfz");
  EXPECT_EQ(save_work_command(nullptr, 0), 1);
  EXPECT_EQ(g_proposed, "part7");
  std::string plain;
  EXPECT_TRUE(read_container_independently(read_file_bytes(dir.file("chosen.dmfz")), plain));
  EXPECT_EQ(read_plain_independently(plain).nx, 4);
}

}  // namespace
