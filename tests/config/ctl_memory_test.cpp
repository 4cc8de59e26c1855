// Write-back of the controller file's memory lines: expected files written out by hand
// from the line forms, the copy rules and the append rule.
#include <filesystem>
#include <functional>
#include <string>

#include "config/defs_fixture.h"

#include "app/definition_loads.h"
#include "config/definition_files.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "support/save_targets.h"

namespace {

class CtlMemory : public DefinitionsTest {
 protected:
  std::string ctl() const { return dir.read("test.ctl"); }
  std::string bak() const { return dir.read("test.ctl.bak"); }
};

enum Writer { kD, kH, kWork };

int run_writer(Writer w) {
  return w == kWork ? write_work_offset_memory() : write_tool_offset_memory(w == kH ? 1 : 0);
}

struct MemoryCase {
  const char* name;
  std::string file;
  std::function<void()> change;  // after the file was read
  Writer writer;
  std::string expected;
};

const MemoryCase kCases[] = {
    {"type 1 writes geometry only and drops a zero geometry",
     "TOOL OFFSET MEMORY A\nMEMORY D03= 1.0,0.5\n",
     [] {
       ToolOffsetMemory.d_geometry[3] = 0.0f;
       ToolOffsetMemory.d_geometry[4] = 2.0f;
       ToolOffsetMemory.d_wear[4] = 0.5f;
     },
     kD, "TOOL OFFSET MEMORY A\nMEMORY D04= 2.000000\n"},
    {"a short-form line stays and gains a MEMORY line", "D01 4.0\n", [] {}, kD,
     "D01 4.0\nMEMORY D01= 4.000000,0.000000\n"},
    {"a work entry that became zero disappears",
     "MEMORY WK7= (1,1,1)\nMEMORY G55= (2,2,2)\nMEMORY EXOFS= (3,3,3)\n",
     [] {
       WorkOffsets.table[7] = {};
       WorkOffsets.table[2] = {};
       WorkOffsets.table[0] = {};  // the external offset is never written
     },
     kWork, "MEMORY EXOFS= (3,3,3)\n"},
    {"zero tables leave a file without memory lines as it was", "UNIT 1/1000\n; x\r\n", [] {}, kD,
     "UNIT 1/1000\n; x\r\n"},
    {"six decimals: 0.0000004 is written as 0", "MEMORY D01= 1\n",
     [] { ToolOffsetMemory.d_geometry[1] = 0.0000004f; }, kD, "MEMORY D01= 0.000000,0.000000\n"},
    {"a replaced last line without line end", "UNIT 1/1000\nMEMORY D01= 1",
     [] { ToolOffsetMemory.d_geometry[2] = 2.0f; }, kD,
     "UNIT 1/1000\nMEMORY D01= 1.000000,0.000000\nMEMORY D02= 2.000000,0.000000\n"},
    {"a copied last line without line end", "MEMORY H01= 1\nUNIT 1/1000",
     [] { ToolOffsetMemory.h_geometry[2] = -2.5f; }, kH,
     "MEMORY H01= 1.000000,0.000000\nUNIT 1/1000\nMEMORY H02= -2.500000,0.000000\n"},
    {"the other table, F and out-of-range lines are copied",
     "MEMORY H01= 1\nMEMORY F01= 100\nMEMORY D1000= 5\nmemory d02 3\n",
     [] { ToolOffsetMemory.d_wear[2] = 0.5f; }, kD,
     "MEMORY H01= 1\nMEMORY F01= 100\nMEMORY D1000= 5\nMEMORY D02= 3.000000,0.500000\n"},
    {"new work entries: G5 form for 1 to 6 on the default controller", "UNIT 1/1000\n",
     [] {
       WorkOffsets.table[6] = {1, 2, 3};
       WorkOffsets.table[7] = {-4, 0, 0.5};
     },
     kWork,
     "UNIT 1/1000\nMEMORY G59= (1.000000,2.000000,3.000000)\n"
     "MEMORY WK7= (-4.000000,0.000000,0.500000)\n"},
    {"new work entries: WK form on other controllers", "PRODUCT OSP\n",
     [] {
       WorkOffsets.table[1] = {1, 0, 0};
     },
     kWork, "PRODUCT OSP\nMEMORY WK1= (1.000000,0.000000,0.000000)\n"},
    {"a G5 line keeps its form, an unknown one is copied",
     "MEMORY G54= (1,1,1)\nMEMORY G52= (9,9,9)\n", [] { WorkOffsets.table[1][2] = 2.5; }, kWork,
     "MEMORY G54= (1.000000,1.000000,2.500000)\nMEMORY G52= (9,9,9)\n"},
};

TEST_F(CtlMemory, LineRules) {
  for (const MemoryCase& c : kCases) {
    SCOPED_TRACE(c.name);
    reset_definition_records();
    ASSERT_EQ(read_ctl(c.file), 1);
    c.change();
    ASSERT_EQ(run_writer(c.writer), 1);
    EXPECT_EQ(ctl(), c.expected);
    EXPECT_EQ(bak(), c.file);
    EXPECT_FALSE(file_exists(dir.file("test.ctl.new")));
  }
}

// Read, change D, H and work offsets, write all three, read again: the same tables, every
// other line byte for byte, CR LF for the new lines too, ".bak" the file before each write.
TEST_F(CtlMemory, RoundTripKeepsEverythingElse) {
  const std::string original =
      "; example\r\n"
      "NAME(MAX20) M\r\n"
      "MEMORY D01= 5.000000,0.000000\r\n"
      "MEMORY H01= 100.000000,0.000000\r\n"
      "MEMORY H02= 3.000000,0.000000\r\n"
      "MEMORY EXOFS= (1.0,2.0,3.0)\r\n"
      "MEMORY G54= (10.0,0.0,0.0)\r\n"
      "MEMORY WK7= (1.0,1.0,1.0)\r\n"
      "UNIT 1/1000\r\n";
  ASSERT_EQ(read_ctl(original), 1);
  ToolOffsetMemoryRecord& m = ToolOffsetMemory;
  m.d_geometry[1] = 5.5f;
  m.d_wear[1] = 0.25f;
  m.d_geometry[5] = 2.0f;
  m.h_geometry[2] = 0.0f;
  m.h_geometry[10] = 7.125f;
  WorkOffsets.table[1] = {10, -20.5, 0};
  WorkOffsets.table[7] = {};
  WorkOffsets.table[8] = {1, 2, 3};
  WorkOffsets.table[2] = {4, 5, 6};

  std::string before = ctl();
  ASSERT_EQ(write_tool_offset_memory(0), 1);
  EXPECT_EQ(bak(), before);
  before = ctl();
  ASSERT_EQ(write_tool_offset_memory(1), 1);
  EXPECT_EQ(bak(), before);
  before = ctl();
  ASSERT_EQ(write_work_offset_memory(), 1);
  EXPECT_EQ(bak(), before);
  EXPECT_EQ(DefinitionFiles.ctl_time, file_write_time_ns(DefinitionFiles.ctl_path));

  EXPECT_EQ(ctl(),
            "; example\r\n"
            "NAME(MAX20) M\r\n"
            "MEMORY D01= 5.500000,0.250000\r\n"
            "MEMORY H01= 100.000000,0.000000\r\n"
            "MEMORY EXOFS= (1.0,2.0,3.0)\r\n"
            "MEMORY G54= (10.000000,-20.500000,0.000000)\r\n"
            "UNIT 1/1000\r\n"
            "MEMORY D05= 2.000000,0.000000\r\n"
            "MEMORY H10= 7.125000,0.000000\r\n"
            "MEMORY G55= (4.000000,5.000000,6.000000)\r\n"
            "MEMORY WK8= (1.000000,2.000000,3.000000)\r\n");

  ToolOffsetMemoryRecord written = m;
  WorkOffsetsRecord offsets = WorkOffsets;
  m = {};
  WorkOffsets = {};
  ASSERT_EQ(load_ctl_file(), 1);
  EXPECT_EQ(m.d_geometry, written.d_geometry);
  EXPECT_EQ(m.d_wear, written.d_wear);
  EXPECT_EQ(m.h_geometry, written.h_geometry);
  EXPECT_EQ(m.h_wear, written.h_wear);
  EXPECT_EQ(WorkOffsets.table, offsets.table);
}

TEST_F(CtlMemory, NumbersIgnoreADecimalCommaLocale) {
  ScopedLocale de("de_DE.UTF-8");
  ASSERT_TRUE(de.set) << "the de_DE.UTF-8 locale is missing (scripts/setup makes it)";
  ASSERT_EQ(read_ctl("MEMORY D01= 1.5,0.25\n"), 1);
  EXPECT_FLOAT_EQ(ToolOffsetMemory.d_wear[1], 0.25f);
  ToolOffsetMemory.d_geometry[1] = 5.5f;
  WorkOffsets.table[3] = {-0.125, 0, 1};
  ASSERT_EQ(write_tool_offset_memory(0), 1);
  ASSERT_EQ(write_work_offset_memory(), 1);
  EXPECT_EQ(ctl(),
            "MEMORY D01= 5.500000,0.250000\n"
            "MEMORY G56= (-0.125000,0.000000,1.000000)\n");
}

// A failed write leaves the file as it was, removes ".new" and shows "Write protect" with
// the cause under it.
TEST_F(CtlMemory, FailedWriteLeavesTheFile) {
  const std::string original = "MEMORY D01= 1\n";
  ASSERT_EQ(read_ctl(original), 1);
  int64_t time = DefinitionFiles.ctl_time;
  ToolOffsetMemory.d_geometry[1] = 9.0f;
  AppState.english_ui = 1;
  files_inject_commit_failures(1);
  EXPECT_EQ(write_tool_offset_memory(0), 0);
  EXPECT_EQ(ctl(), original);
  EXPECT_FALSE(file_exists(dir.file("test.ctl.new")));
  EXPECT_FALSE(file_exists(dir.file("test.ctl.bak")));
  EXPECT_EQ(DefinitionFiles.ctl_time, time);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "Write protect\nInput/output error");
  EXPECT_EQ(SideEffects.boxes[0].caption, DefinitionFiles.ctl_path);
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

  // The same for a controller file that has gone, in the Japanese interface.
  AppState.english_ui = 0;
  std::filesystem::remove(DefinitionFiles.ctl_path);
  EXPECT_EQ(write_work_offset_memory(), 0);
  ASSERT_EQ(SideEffects.boxes.size(), 2u);
  EXPECT_EQ(SideEffects.boxes[1].text, "書き込み保護されています");
  EXPECT_FALSE(file_exists(DefinitionFiles.ctl_path));
}

// A controller file that is a link stays one and the file it names is rewritten, its
// ".new" and ".bak" beside it with its mode; one the user may not write is left as it was
// and the write refused with "Write protect" and why.
TEST_F(CtlMemory, WritesThroughALinkAndKeepsAFileTheUserMayNotWrite) {
  for (SaveTarget t : {SaveTarget::read_only, SaveTarget::link}) {
    SCOPED_TRACE(save_target_name(t));
    TempDir folder;
    reset_definition_records();
    prepare_save_target(folder, "m.ctl", t);
    DefinitionFiles.ctl_path = folder.file("m.ctl");
    ASSERT_EQ(load_ctl_file(), 1);
    ToolOffsetMemory.d_geometry[1] = 2.0f;
    AppState.english_ui = 1;
    const int result = write_tool_offset_memory(0);
    std::string written;
    EXPECT_TRUE(check_save_target(folder, "m.ctl", t, &written));
    for (const char* left : {"m.ctl.new", "m.ctl.real.new"})
      EXPECT_FALSE(std::filesystem::exists(folder.file(left))) << left;
    if (t == SaveTarget::read_only) {
      EXPECT_EQ(result, 0);
      EXPECT_FALSE(std::filesystem::exists(folder.file("m.ctl.bak")));
      EXPECT_EQ(SideEffects.boxes.size(), 1u);
      EXPECT_TRUE(!SideEffects.boxes.empty() &&
                  SideEffects.boxes[0].text == "Write protect\nPermission denied");
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(written, "old\nMEMORY D01= 2.000000,0.000000\n");
      EXPECT_EQ(folder.read("m.ctl.real.bak"), "old");
      EXPECT_EQ(std::filesystem::status(folder.file("m.ctl.real.bak")).permissions(),
                std::filesystem::perms(0640));
      EXPECT_FALSE(std::filesystem::exists(folder.file("m.ctl.bak")));
      EXPECT_TRUE(SideEffects.boxes.empty());
    }
  }
}

// A device or a pipe is never rewritten: not the controller file (at its name or behind
// a link), nor its ".new" or ".bak"; the write is refused with "Write protect" and the
// cause, the node and the file stay as they were.
TEST_F(CtlMemory, NeverReplacesADeviceOrAPipe) {
  for (NodeTarget t : node_targets()) {
    for (const char* node : {"m.ctl", "m.ctl.new", "m.ctl.bak"}) {
      SCOPED_TRACE(std::string(node) + " " + node_target_name(t));
      TempDir folder;
      reset_definition_records();
      side_effects_reset();
      SideEffects.boxes_to_stderr = false;
      AppState.english_ui = t.link ? 0 : 1;  // both languages' texts
      const bool controller = std::string(node) == "m.ctl";
      if (!controller) folder.write("m.ctl", "MEMORY D01= 1\n");
      prepare_node_target(folder, node, t);
      // A pipe is never read: the write-back is the first to meet it.
      DefinitionFiles.ctl_path = folder.file("m.ctl");
      ToolOffsetMemory.d_geometry[1] = 2.0f;
      EXPECT_EQ(write_tool_offset_memory(0), 0);
      EXPECT_TRUE(check_node_target(folder, node, t));
      if (!controller) {
        EXPECT_EQ(folder.read("m.ctl"), "MEMORY D01= 1\n");
      }
      for (const char* left : {"m.ctl.new", "m.ctl.bak"})
        if (std::string(left) != node) {
          EXPECT_FALSE(std::filesystem::exists(folder.file(left))) << left;
        }
      ASSERT_EQ(SideEffects.boxes.size(), 1u);
      EXPECT_EQ(SideEffects.boxes[0].text,
                std::string(t.link ? "書き込み保護されています" : "Write protect") +
                    "\nnot a regular file");
      EXPECT_EQ(SideEffects.boxes[0].caption, folder.file("m.ctl"));
    }
  }
}

}  // namespace
