// The machine reader against hand-derived values from its keyword rules.
#include <functional>
#include <string>

#include "config/defs_fixture.h"

#include "config/definition_files.h"
#include "platform/side_effects.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "records/plugin.h"

namespace {

// One machine text and the checks for it. The reader fills global records, so the check needs no
// argument and can read MachineDef directly once the text has been read.
struct MtlCase {
  const char* name;
  std::string text;
  std::function<void()> check;
};

// The numbers cycle through 0 to 9, so 11 lines give 0, 1, ... 9, 0. They stay within one digit
// because a number such as 12 is not stored at all; with these it is the count of lines that ends
// the reading, not the number on them.
std::string attachments(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "ATTACHMENT " + std::to_string(i % 10) + " SQUARE 10,5\n";
  return s;
}

// Each text is read into freshly reset records. An expected value that its text does not mention
// is therefore the reset default, such as 10000 for a rapid speed.
const MtlCase kCases[] = {
    {"MAXIMUM FEEDRATE, then one axis", "MAXIMUM FEEDRATE 8000\nMAXIMUM FEEDRATE(Z) 5000\n",
     [] {
       // The line without an axis sets all three entries, and the later (Z) line then replaces
       // only the last one.
       EXPECT_EQ(MachineDef.max_feedrate, (std::array<float, 3>{8000, 8000, 5000}));
     }},
    {"ATC TYPE DIRECT T 2,2", "ATC TYPE DIRECT T 2,2\n",
     [] {
       EXPECT_EQ(MachineDef.atc_type, kDirectChanger);
       EXPECT_EQ(MachineDef.t_split_mode, 4);
       EXPECT_EQ(MachineDef.t_tool_digits, 2);
       EXPECT_EQ(MachineDef.t_offset_digits, 2);
     }},
    {"ATC TYPE DIRECT T3,1", "ATC TYPE=DIRECT T3,1\n",
     [] {
       // The equals sign before DIRECT and the missing blank behind T are both accepted, and the
       // two numbers land in tool digits and offset digits in that order.
       EXPECT_EQ(MachineDef.t_tool_digits, 3);
       EXPECT_EQ(MachineDef.t_offset_digits, 1);
     }},
    {"ATC TYPE DIRECT alone", "ATC TYPE DIRECT\n",
     [] {
       EXPECT_EQ(MachineDef.atc_type, kDirectChanger);
       // Without the T part the split mode stays 0, where T 2,2 gives 4.
       EXPECT_EQ(MachineDef.t_split_mode, 0);
     }},
    {"ATC TYPE WAIT2 before WAIT", "ATC TYPE WAIT2\n",
     [] { EXPECT_EQ(MachineDef.atc_type, kWait2Changer); }},
    {"ATC TYPE WAIT", "ATC TYPE = WAIT\n", [] { EXPECT_EQ(MachineDef.atc_type, kWaitChanger); }},
    {"ATTACHMENT 1 SQUARE with two steps", "ATTACHMENT 1 SQUARE 100,50,80,120\n",
     [] {
       // The two arrays are indexed differently: attachment_numbers in the order of the file,
       // attachment_shapes by the attachment's own number. The first attachment read is thus
       // numbers[0], but its shape is in shapes[1].
       ASSERT_EQ(MachineDef.attachment_count, 1);
       EXPECT_EQ(MachineDef.attachment_numbers[0], 1);
       const AttachmentShape& s = MachineDef.attachment_shapes[1];
       EXPECT_EQ(s.kind, 1);
       EXPECT_EQ(s.count, 2);
       // The list alternates size and height, so 100,50,80,120 becomes sizes 100 and 80 with
       // heights 50 and 120.
       EXPECT_EQ(s.sizes[0], 100.0f);
       EXPECT_EQ(s.sizes[1], 80.0f);
       EXPECT_EQ(s.heights[0], 50.0f);
       EXPECT_EQ(s.heights[1], 120.0f);
     }},
    {"at most five steps", "ATTACHMENT 2 SQUARE 1,1,2,2,3,3,4,4,5,5,6,6\n",
     [] {
       // Twelve values make six pairs. The sixth, 6,6, is dropped and 5,5 stays as the last step.
       EXPECT_EQ(MachineDef.attachment_shapes[2].count, 5);
       EXPECT_EQ(MachineDef.attachment_shapes[2].sizes[4], 5.0f);
     }},
    {"an attachment number beyond the shapes is not stored", "ATTACHMENT 12 SQUARE 10,5\n",
     [] { EXPECT_EQ(MachineDef.attachment_count, 0); }},
    {"the 11th ATTACHMENT ends the reading",
     "TOOL CHANGE TIME 2\n" + attachments(11) + "TOOL CHANGE TIME 9\n",
     [] {
       // Ten attachments are kept. The TOOL CHANGE TIME 9 behind the eleventh is not reached, so
       // the 2 from the first line remains.
       EXPECT_EQ(MachineDef.attachment_count, 10);
       EXPECT_EQ(MachineDef.tool_change_time, 2.0f);
     }},
    {"the same number again without SQUARE gives an empty shape",
     "ATTACHMENT 3 SQUARE 10,5\nATTACHMENT 3\n",
     [] {
       // A repeated number still counts as a second entry, but both entries share shape slot 3, so
       // the bare line replaces the square read before it.
       EXPECT_EQ(MachineDef.attachment_count, 2);
       EXPECT_EQ(MachineDef.attachment_shapes[3].kind, 0);
       EXPECT_EQ(MachineDef.attachment_shapes[3].count, 0);
     }},
    {"speeds, accelerations, time and the initial attachment",
     "RAPID(Y)= 24000\nRAPID ACCELERATION(Z) 0.2\nACCELERATION(X)=0.4\n"
     "MAXIMUM ACCELERATION(Y) 0.5\nTOOL CHANGE TIME=6.5\nINI ATTACHMENT 3\n",
     [] {
       EXPECT_EQ(MachineDef.rapid_speed, (std::array<float, 3>{10000, 24000, 10000}));
       EXPECT_EQ(MachineDef.rapid_acceleration[2], 0.2f);
       // X comes from ACCELERATION and Y from MAXIMUM ACCELERATION, which share one array. Z
       // keeping its default 0.3 shows that RAPID ACCELERATION(Z) 0.2 is not mistaken for a plain
       // ACCELERATION(Z).
       EXPECT_EQ(MachineDef.acceleration, (std::array<float, 3>{0.4f, 0.5f, 0.3f}));
       EXPECT_EQ(MachineDef.tool_change_time, 6.5f);
       EXPECT_EQ(MachineDef.initial_attachment, 3);
     }},
    {"a keyword without its number sets 0", "RAPID(X)\n",
     [] { EXPECT_EQ(MachineDef.rapid_speed[0], 0.0f); }},
    {"NAME behind blanks and equals", "NAME = TARVO V-56\n",
     [] {
       // Only the blanks and equals signs in front are dropped. The blank inside the name is kept,
       // which makes the length 5 + 1 + 4 = 10 without the line end.
       EXPECT_EQ(MachineDef.name, "TARVO V-56");
       EXPECT_EQ(MachineDef.name_length, 10);
     }},
    {"a long NAME is cut to 255", "NAME=" + std::string(300, 'M') + "\n",
     [] { EXPECT_EQ(MachineDef.name, std::string(255, 'M')); }},
};

class MtlFile : public DefinitionsTest {};

TEST_F(MtlFile, KeywordRules) {
  for (const MtlCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // All cases run inside one test, so the fixture's set-up does not run between them and the
    // records have to be reset here.
    reset_definition_records();
    ASSERT_EQ(read_mtl(c.text), 1);
    EXPECT_EQ(DefinitionFiles.mtl_state, 1);
    c.check();
  }
}

// Speeds and the name persist across reads; the tool changer and the attachments do not.
TEST_F(MtlFile, WhatPersistsAcrossReads) {
  read_mtl("NAME M1\nRAPID(X) 5000\nATC TYPE WAIT\nINI ATTACHMENT 1\nATTACHMENT 1 SQUARE 10,5\n");
  CurrentTool.attachment = {};
  read_mtl("TOOL CHANGE TIME 3\n");
  EXPECT_EQ(MachineDef.name, "M1");
  EXPECT_EQ(MachineDef.rapid_speed[0], 5000.0f);
  // The direct changer is the reset value, so the WAIT of the first file is gone although the
  // second file does not mention a changer.
  EXPECT_EQ(MachineDef.atc_type, kDirectChanger);
  EXPECT_EQ(MachineDef.initial_attachment, 0);
  EXPECT_EQ(MachineDef.attachment_count, 0);
  EXPECT_EQ(MachineDef.attachment_shapes[1].kind, 0);

  // An ATTACHMENT without SQUARE after a file that gave that attachment a shape.
  read_mtl("ATTACHMENT 1 SQUARE 10,5\n");
  // Makes sure there is a shape to lose; otherwise the checks after the next read would hold
  // without showing anything.
  ASSERT_EQ(MachineDef.attachment_shapes[1].count, 1);
  read_mtl("ATTACHMENT 1\n");
  EXPECT_EQ(MachineDef.attachment_count, 1);
  EXPECT_EQ(MachineDef.attachment_shapes[1].kind, 0);
  EXPECT_EQ(MachineDef.attachment_shapes[1].count, 0);
}

TEST_F(MtlFile, MissingFileResetsOnlyTheToolChanger) {
  read_mtl("ATC TYPE DIRECT T 2,2\nATTACHMENT 1 SQUARE 10,5\nINI ATTACHMENT 1\n");
  // The path is changed after a good read, so the records hold values from a real file when the
  // missing one is tried.
  DefinitionFiles.mtl_path = dir.file("missing.mtl");
  EXPECT_EQ(read_mtl_file(), -1);
  EXPECT_EQ(DefinitionFiles.mtl_state, -1);
  EXPECT_EQ(MachineDef.t_split_mode, 0);
  EXPECT_EQ(MachineDef.atc_type, kDirectChanger);
  EXPECT_EQ(MachineDef.t_tool_digits, 2);
  // A missing file leaves the attachments alone, while a file that is read clears them first, as
  // WhatPersistsAcrossReads shows.
  EXPECT_EQ(MachineDef.attachment_count, 1);
  EXPECT_EQ(MachineDef.initial_attachment, 1);
  // The failure is reported through the return value and mtl_state only, without a message box.
  EXPECT_TRUE(SideEffects.boxes.empty());
}

// The callback has no context argument, so the fake hands the name out through this global. It
// copies the text and does not keep the pointer.
std::string g_sync_name;
void fake_sync_get_name(const char* machine_name, int32_t* enabled) {
  g_sync_name = machine_name;
  *enabled = 0;
}

TEST_F(MtlFile, TheSyncPluginGetsTheName) {
  g_sync_name.clear();
  // The hook has to be in place before the read, because the name is handed over while read_mtl
  // runs.
  SyncPlugin.get_name = fake_sync_get_name;
  ASSERT_EQ(read_mtl("NAME TARVO\n"), 1);
  EXPECT_EQ(g_sync_name, "TARVO");
  EXPECT_EQ(SyncPlugin.enabled, 0);
}

// Each word is the very end of the text, some cut off before a number or behind a comma. The
// reader must stop at the end of the string there and still treat the file as read.
TEST_F(MtlFile, EveryKeywordAloneOnALastLineWithoutLineEnd) {
  const char* const kWords[] = {"NAME",
                                "ATC TYPE",
                                "ATC TYPE DIRECT",
                                "ATC TYPE DIRECT ",
                                "ATC TYPE DIRECT T",
                                "ATC TYPE DIRECT T2,",
                                "TOOL CHANGE TIME",
                                "RAPID(X)",
                                "RAPID ACCELERATION(Y)",
                                "MAXIMUM FEEDRATE(Z)",
                                "MAXIMUM FEEDRATE",
                                "ACCELERATION(X)",
                                "MAXIMUM ACCELERATION(Z)",
                                "INI",
                                "INI ATTACHMENT",
                                "ATTACHMENT",
                                "ATTACHMENT 1",
                                "ATTACHMENT 1 SQUARE",
                                "ATTACHMENT 1 SQUARE 5,"};
  for (const char* w : kWords) {
    SCOPED_TRACE(w);
    reset_definition_records();
    EXPECT_EQ(read_mtl(std::string("RAPID(Z) 4\n") + w), 1);
    // None of the words sets the rapid speed of Z, so the 4 shows that an unfinished keyword does
    // not disturb values read before it.
    EXPECT_EQ(MachineDef.rapid_speed[2], 4.0f);
  }
}

}  // namespace
