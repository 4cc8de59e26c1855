// The plug-in host through load_plugins and the test plug-ins of tests/plugins/: the
// variants are copied under the base names into a temporary folder that the library
// search is pointed at; every entry the host calls appears in the plug-ins' log.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/definition_loads.h"
#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/window.h"
#include "plugin/plugin_host.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/command_ids.h"
#include "records/config_settings.h"
#include "records/plugin.h"
#include "records/reset.h"
#include "resources/resources.h"
#include "support/temp_dir.h"

namespace {

// Each test walks some or all of one path: load_plugins fills the tables from libraries placed in
// a folder, init_plugins starts them against a menu, call_plugin_free_entries ends them and
// unload_plugins lets the libraries go. The tables, search folders and environment variables
// belong to the whole process, so the base fixture sets them before a test and puts them back
// after it. Tests that only bind entries use that fixture; those that start plug-ins use the
// derived one, which adds a menu. A script written beforehand steers the plug-ins. The text
// helpers are checked without any library.
const std::string kVariants = QUARVE_TEST_PLUGINS;

// A file that cannot be opened gives an empty string rather than an error; place() relies on this
// to notice a missing variant.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct PluginHostTest : ::testing::Test {
  TempDir dir;      // the folder searched
  TempDir scratch;  // log, script and other files
  void SetUp() override {
    // The records are cleared before anything else, and both files are created empty, so that a
    // test in which no entry is called reads an empty log.
    reset_all_records();
    dynlib_set_folders({dir.path});
    setenv("QVTEST_LOG", scratch.file("log.txt").c_str(), 1);
    setenv("QVTEST_SCRIPT", scratch.file("script.txt").c_str(), 1);
    scratch.write("log.txt", "");
    scratch.write("script.txt", "");
  }
  void TearDown() override {
    // Unloading comes first, while the tables still hold the handles and the plug-ins' log and
    // script are still named in the environment. It also runs after a failed ASSERT in the test
    // body, so tests need no unload at their end.
    unload_plugins();
    dynlib_set_folders({});
    unsetenv("QVTEST_LOG");
    unsetenv("QVTEST_SCRIPT");
    reset_all_records();
  }
  // A copy of the variant's library under base name + ".so" (a copy, not a link: one
  // file is one handle to the loader).
  void place(const std::string& variant, const std::string& base,
             const std::string& folder = "") {
    const std::string bytes = slurp(kVariants + "/" + variant + "/" + variant + ".so");
    // An ASSERT leaves only this function, not the test that called it: the test is marked as
    // failed but goes on without the library.
    ASSERT_FALSE(bytes.empty()) << variant;
    // A folder given must end in a slash, because the file name is appended to it directly.
    std::ofstream(folder.empty() ? dir.file(base + ".so") : folder + base + ".so",
                  std::ios::binary)
        << bytes;
  }
  void script(const std::string& text) { scratch.write("script.txt", text); }
  std::vector<std::string> log() {
    std::vector<std::string> lines;
    std::istringstream in(slurp(scratch.file("log.txt")));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // The log lines that start with one of the entry names given.
  std::vector<std::string> log_of(const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    for (const std::string& l : log()) {
      const size_t blank = l.find(' ');
      // The entry is the second word. In "qvsim1 QVSIMMENUITEM 1" the blanks are at 6 and 20,
      // which gives 13 characters from 7. Without arguments the second find returns npos, the
      // length becomes huge and substr stops at the end of the line.
      const std::string entry = l.substr(blank + 1, l.find(' ', blank + 1) - blank - 1);
      for (const std::string& e : entries)
        if (entry == e) out.push_back(l);
    }
    return out;
  }
  bool loaded(const std::string& base) {
    // RTLD_NOLOAD gives a handle only if the library is already in the process. That handle counts
    // as one more reference, so it is closed again; otherwise the question itself would keep the
    // library loaded. Only the searched folder is looked at, not "plugins/" below it.
    void* h = dlopen(dir.file(base + ".so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
  }
};

TEST_F(PluginHostTest, NoLibraryLeavesEveryTableEmpty) {
  load_plugins();
  EXPECT_EQ(ReadPluginTable.count, 0);
  EXPECT_EQ(SimPluginTable.count, 0);
  EXPECT_EQ(LoaderPluginTable.count, 0);
  EXPECT_EQ(ModPluginTable.count, 0);
  EXPECT_EQ(SaverPluginTable.count, 0);
  EXPECT_EQ(NccomPlugin.module, nullptr);
  EXPECT_EQ(EditorHooks.module, nullptr);
  EXPECT_EQ(SyncPlugin.module, nullptr);
}

TEST_F(PluginHostTest, OnlyTheThirdReadNameTakesSlotZero) {
  // Slots are filled in the order in which libraries are accepted, not by the number in the name:
  // qvread2 alone gets slot 0.
  place("read_plain", "qvread2");
  script("COLORS 12\nSUFFIX .tnc;.abc\n");
  load_plugins();
  EXPECT_EQ(ReadPluginTable.count, 1);
  ASSERT_NE(ReadPluginTable.modules[0], nullptr);
  EXPECT_EQ(ReadPluginTable.modules[1], nullptr);
  EXPECT_NE(ReadPluginTable.path[0], nullptr);
  EXPECT_NE(ReadPluginTable.free[0], nullptr);
  // A list of more than 9 bytes is cut to the buffer and terminated; 12 colours keep 10.
  EXPECT_EQ(ReadPluginTable.extensions[0], ".tnc;.abc");
  EXPECT_EQ(ReadPluginTable.color_counts[0], 10);
  EXPECT_EQ(ReadPluginTable.path_colors[0][9], 0x0A0A0Au);
  // This is the whole log: loading asks only for the suffix list and the colours. INIT and KIND
  // wait for init_plugins.
  EXPECT_EQ(log(), (std::vector<std::string>{"qvread2 QVREADSUFFIX", "qvread2 QVREADPATHCOLOR"}));
}

TEST_F(PluginHostTest, ExtensionListLongerThanItsBufferIsCut) {
  place("read_plain", "qvread");
  script("SUFFIX .abcd;.efgh;.ijk\n");
  load_plugins();
  // The cut counts bytes and ignores the separators: ".abcd" and ";" take 6 of the 9, so ".ef" is
  // what remains of the second suffix.
  EXPECT_EQ(ReadPluginTable.extensions[0], ".abcd;.ef");
}

TEST_F(PluginHostTest, RefusedModifierLeavesItsSlotToTheNextName) {
  place("mod_no_modwork", "qvmod");
  place("mod_plain", "qvmod1");
  testing::internal::CaptureStderr();
  load_plugins();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ModPluginTable.count, 1);
  EXPECT_NE(ModPluginTable.modules[0], nullptr);
  EXPECT_NE(ModPluginTable.mod_work[0], nullptr);
  // The index is the name (0 for qvmod, 1 for qvmod1) and the value is the slot plus one, with 0
  // for a name that holds none. qvmod1 sits in modules[0], so its value is 1.
  EXPECT_EQ(ModPluginTable.by_dll_name, (std::array<int, 4>{0, 1, 0, 0}));
  EXPECT_NE(err.find("qvmod.so: lacks QVMODMODWORK"), std::string::npos) << err;
  EXPECT_FALSE(loaded("qvmod"));
  // "-X" with a base name selects the slot that library took; a refused name is an edit
  // that cannot be carried out.
  parse_command_line("W.dmf -XQVMOD1 -O out.dmf");
  // The name is matched without regard to case, and the request holds the slot counted from one,
  // as in by_dll_name. A name without a slot gives -1 below.
  EXPECT_EQ(CommandLineRequest.modifier_slot, 1);
  EXPECT_EQ(AppState.batch_mode, 1);
  // The request is a global record, so it is emptied to keep the first command line out of the
  // second.
  CommandLineRequest = {};
  parse_command_line("W.dmf -Xqvmod -O out.dmf");
  EXPECT_EQ(CommandLineRequest.modifier_slot, -1);
}

TEST_F(PluginHostTest, TheProbeDecidesTheNameForm) {
  // "_QVREADSUFFIX" with a plain QVREADKIND: bound with "_", so refused without
  // "_QVREADKIND", its entries cleared; a library wholly in the "_" form is taken.
  place("read_mixed", "qvread");
  place("read_underscore", "qvread1");
  testing::internal::CaptureStderr();
  load_plugins();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("qvread.so: lacks _QVREADKIND"), std::string::npos) << err;
  EXPECT_EQ(ReadPluginTable.count, 1);
  EXPECT_NE(ReadPluginTable.kind[0], nullptr);
  EXPECT_NE(ReadPluginTable.path[0], nullptr);
  // qvread1 went into slot 0 after the refusal, so slot 1 must show no entry left over from either
  // library.
  EXPECT_EQ(ReadPluginTable.path[1], nullptr);
  EXPECT_EQ(ReadPluginTable.suffix[1], nullptr);
  // The log writes entry names without the "_", whichever form was bound. The refused library has
  // no line: it was never asked for its suffixes.
  EXPECT_EQ(log_of({"QVREADSUFFIX"}), (std::vector<std::string>{"qvread1 QVREADSUFFIX"}));
}

TEST_F(PluginHostTest, SyncProbesGetThenPut) {
  place("sync_put_only", "qvsync");
  load_plugins();
  ASSERT_NE(SyncPlugin.module, nullptr);
  // A missing get entry does not refuse the library as long as put is there.
  EXPECT_EQ(SyncPlugin.get, nullptr);
  EXPECT_NE(SyncPlugin.put, nullptr);
  EXPECT_NE(SyncPlugin.get_name, nullptr);
  // place() below rewrites the same file, which must not be mapped at that moment; the loader
  // would also hand back the old library for a file it still holds.
  unload_plugins();
  place("sync_underscore", "qvsync");
  load_plugins();
  ASSERT_NE(SyncPlugin.module, nullptr);
  EXPECT_NE(SyncPlugin.put, nullptr);
  EXPECT_NE(SyncPlugin.free, nullptr);
}

TEST_F(PluginHostTest, OfFourSimulatorsTheFourthIsNeverOpened) {
  for (const char* base : {"qvsim", "qvsim1", "qvsim2", "qvsim3"}) place("sim_plain", base);
  load_plugins();
  // The table is full at three, and the fourth name is left alone although its library is as good
  // as the others.
  EXPECT_EQ(SimPluginTable.count, 3);
  EXPECT_TRUE(loaded("qvsim2"));
  EXPECT_FALSE(loaded("qvsim3"));
}

TEST_F(PluginHostTest, UnusableFilesAreReportedAndHoldNoSlot) {
  // Three files fail at three different steps: this one is no library for the loader, the next
  // lacks a needed entry, and the last has no probe entry from which to choose a name form.
  dir.write("qvsim.so", "not a library\n");
  place("sim_no_cutwork", "qvsim1");
  place("read_plain", "qvload");  // no QVLOADSUFFIX in either form
  testing::internal::CaptureStderr();
  load_plugins();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(SimPluginTable.count, 0);
  EXPECT_EQ(LoaderPluginTable.count, 0);
  EXPECT_NE(err.find("qvsim.so: "), std::string::npos) << err;
  EXPECT_NE(err.find("qvsim1.so: lacks QVSIMCUTWORK"), std::string::npos) << err;
  EXPECT_NE(err.find("qvload.so: exports no QVLOADSUFFIX"), std::string::npos) << err;
  EXPECT_FALSE(loaded("qvsim1"));
  EXPECT_FALSE(loaded("qvload"));
}

TEST_F(PluginHostTest, OnlyTheProgramFoldersAreSearched) {
  // A library in the current folder, on LD_LIBRARY_PATH or in a folder that is not
  // absolute is never taken; "plugins/" and a name differing in case are.
  TempDir elsewhere;
  // The library exists only in this other folder, so a count above 0 would mean that the search
  // went outside the folders set below.
  place("read_plain", "qvread", elsewhere.path);
  ScopedCwd cwd(elsewhere.path);
  setenv("LD_LIBRARY_PATH", elsewhere.path.c_str(), 1);
  dynlib_set_folders({dir.path, "plugins/"});
  load_plugins();
  unsetenv("LD_LIBRARY_PATH");
  EXPECT_EQ(ReadPluginTable.count, 0);
  unload_plugins();

  std::filesystem::create_directory(dir.path + "plugins");
  place("sim_plain", "QVSim", dir.path + "plugins/");
  std::filesystem::create_directory(dir.path + "qvread.so");  // not a regular file
  dynlib_set_folders({dir.path, dir.path + "plugins/"});
  load_plugins();
  EXPECT_EQ(ReadPluginTable.count, 0);
  EXPECT_EQ(SimPluginTable.count, 1);
  // The path comes back in the spelling found on disk, not in that of the name asked for.
  EXPECT_EQ(dynlib_find("qvsim"), dir.path + "plugins/QVSim.so");
}

TEST_F(PluginHostTest, DefaultFoldersAreTheProgramsOwn) {
  // An empty list brings back the default folders rather than searching nowhere; TearDown uses the
  // same call.
  dynlib_set_folders({});
  const std::vector<std::string> folders = dynlib_folders();
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[1], folders[0] + "plugins/");
  EXPECT_EQ(folders[0].front(), '/');
}

TEST(SimulatorMenuText, SuffixFitsTheNameBuffer) {
  const std::string n49(49, 'a'), n45(45, 'b');
  // The second argument is the slot: 0 adds F8, 1 adds F9 and 2 adds no key. The third chooses the
  // wording, with 0 for the Japanese one.
  EXPECT_EQ(simulator_menu_text("Sim", 0, 1), "Sim or F8");
  EXPECT_EQ(simulator_menu_text("Sim", 1, 1), "Sim or F9");
  EXPECT_EQ(simulator_menu_text("Sim", 2, 1), "Sim");
  EXPECT_EQ(simulator_menu_text("Sim", 0, 0), "Sim or F8キー");
  // The result holds at most 49 bytes. A name of 49 leaves no room for a suffix, and one of 45
  // leaves 4, just enough for " or " without the key.
  EXPECT_EQ(simulator_menu_text(n49, 0, 1), n49);
  EXPECT_EQ(simulator_menu_text(n45, 1, 1), n45 + " or ");
  // The Japanese suffix is cut on a whole character: 41 + 6 bytes leave 2, no "キ" part.
  EXPECT_EQ(simulator_menu_text(std::string(41, 'c'), 0, 0), std::string(41, 'c') + " or F8");
  // Here 40 + 6 bytes leave 3, exactly one "キ" in UTF-8, so it stays and only "ー" is dropped.
  EXPECT_EQ(simulator_menu_text(std::string(40, 'c'), 0, 0),
            std::string(40, 'c') + " or F8キ");
}

TEST(PluginText, TerminatedAndWholeCharacters) {
  char full[10];
  std::memset(full, 'x', sizeof full);
  // The buffer has no terminator, so its last byte is given up: ten characters come back as nine.
  EXPECT_EQ(plugin_text(full, sizeof full), std::string(9, 'x'));
  const char cut[] = "ab\xE3\x82";  // a character the plug-in cut
  // The two bytes at the end begin a three-byte character, so both are dropped instead of leaving
  // a broken one.
  EXPECT_EQ(plugin_text(cut, sizeof cut), "ab");
  const char whole[] = "ab\xE3\x82\xAD";
  EXPECT_EQ(plugin_text(whole, sizeof whole), whole);
}

struct PluginStartTest : PluginHostTest {
  void* menu = nullptr;
  void SetUp() override {
    // These overrides replace the base versions, so each must call its own: first here, so that
    // the menu is built on cleared records, and last in TearDown.
    PluginHostTest::SetUp();
    menu = load_menu_template(main_menu_template());
  }
  void TearDown() override {
    destroy_menu(menu);
    PluginHostTest::TearDown();
  }
  // n is the position in the menu bar: the tests find modifiers under 1, simulators under 2 and
  // the setting files under 3.
  void* popup(int n) { return get_sub_menu(menu, n); }
  int position_of(void* pop, unsigned id) {
    for (int p = 0; p < get_menu_item_count(pop); ++p)
      if (get_menu_item_id(pop, p) == id) return p;
    // The tests read -1 as "the item was not added".
    return -1;
  }
};

TEST_F(PluginStartTest, RefusingSimulatorLeavesItsPlaceAndItsNeighbourKeepsF9) {
  place("sim_plain", "qvsim");
  place("sim_plain", "qvsim1");
  // A script line that opens with a base name steers that library alone, so only qvsim refuses;
  // the MENU line has no name and reaches qvsim1.
  script("qvsim INIT 0\nMENU Cutter\n");
  load_plugins();
  const int before = get_menu_item_count(popup(2));
  init_plugins(nullptr, menu, 1);
  EXPECT_EQ(SimPluginTable.modules[0], nullptr);
  EXPECT_EQ(SimPluginTable.cut_work[0], nullptr);
  EXPECT_EQ(SimPluginTable.menu_item[0], nullptr);
  EXPECT_FALSE(loaded("qvsim"));
  ASSERT_NE(SimPluginTable.modules[1], nullptr);
  // A refusal in init_plugins empties the slot but does not close the gap, unlike one in
  // load_plugins, where the next library moves up. Slot 1 therefore keeps its command id and its
  // key.
  EXPECT_EQ(SimPluginTable.count, 2);
  EXPECT_EQ(get_menu_item_count(popup(2)), before + 1);
  EXPECT_EQ(position_of(popup(2), kCmdSimulatorSlot0), -1);
  EXPECT_EQ(position_of(popup(2), kCmdSimulatorSlot1), 7);
  EXPECT_EQ(get_menu_item_text(popup(2), kCmdSimulatorSlot1, 0), "Cutter or F9");
  EXPECT_NE(get_menu_state(popup(2), kCmdSimulatorSlot1, 0) & MF_GRAYED, 0u);
  EXPECT_EQ(log_of({"QVSIMINIT", "QVSIMMENUITEM"}),
            (std::vector<std::string>{"qvsim QVSIMINIT", "qvsim1 QVSIMINIT",
                                      "qvsim1 QVSIMMENUITEM 1"}));
}

TEST_F(PluginStartTest, JapaneseMenuTextAndNamesOfTheOtherKinds) {
  place("sim_plain", "qvsim");
  place("read_plain", "qvread");
  place("load_plain", "qvload");
  place("save_plain", "qvsave");
  place("mod_plain", "qvmod");
  // There is no MENU line, so the simulator gives its own text and the host adds the Japanese
  // suffix. The loader and the saver likewise fall back to "Test work".
  script("qvread KIND Tape data\nqvmod KIND Smooth\n");
  load_plugins();
  init_plugins(nullptr, menu, 0);
  EXPECT_EQ(SimPluginTable.names[0], "テスト or F8キー");
  EXPECT_EQ(get_menu_item_text(popup(2), kCmdSimulatorSlot0, 0), "テスト or F8キー");
  EXPECT_EQ(position_of(popup(2), kCmdSimulatorSlot0), 6);
  EXPECT_EQ(ReadPluginTable.names[0], "Tape data");
  EXPECT_EQ(LoaderPluginTable.names[0], "Test work");
  EXPECT_EQ(SaverPluginTable.names[0], "Test work");
  EXPECT_EQ(position_of(popup(1), kCmdModifierSlot0), 13);
  EXPECT_EQ(get_menu_item_text(popup(1), kCmdModifierSlot0, 0), "Smooth");
  EXPECT_EQ(log_of({"QVREADKIND", "QVLOADKIND", "QVSAVEKIND"}),
            (std::vector<std::string>{"qvread QVREADKIND 0", "qvload QVLOADKIND 0",
                                      "qvsave QVSAVEKIND 0"}));
}

TEST_F(PluginStartTest, NcCommentPluginWithoutInitIsTheFirstSettingFilesItem) {
  place("tool_no_init", "dozodid");
  load_plugins();
  init_plugins(nullptr, menu, 1);
  ASSERT_NE(NccomPlugin.module, nullptr);
  // A plug-in that has no INIT entry cannot refuse: it stays loaded and gets its menu item.
  EXPECT_EQ(NccomPlugin.init, nullptr);
  EXPECT_EQ(get_menu_item_id(popup(3), 0), kCmdDisableNcCommentPlugin);
  EXPECT_EQ(get_menu_item_text(popup(3), kCmdDisableNcCommentPlugin, 0), "Disable dozodid.dll(&N)");
  EXPECT_EQ(get_menu_state(popup(3), kCmdDisableNcCommentPlugin, 0) & (MF_GRAYED | MF_CHECKED), 0u);
}

TEST_F(PluginStartTest, RefusingNcCommentAndSyncPluginsAreReleased) {
  place("tool_plain", "dozodid");
  place("sync_plain", "qvsync");
  // Without a base name the line applies to both plug-ins, so both refuse.
  script("INIT 0\n");
  load_plugins();
  init_plugins(nullptr, menu, 1);
  EXPECT_EQ(NccomPlugin.module, nullptr);
  // A refusal clears the entries together with the module, so no pointer into the closed library
  // stays behind.
  EXPECT_EQ(NccomPlugin.tool, nullptr);
  EXPECT_EQ(SyncPlugin.module, nullptr);
  EXPECT_EQ(SyncPlugin.get_name, nullptr);
  EXPECT_EQ(position_of(popup(3), kCmdDisableNcCommentPlugin), -1);
  EXPECT_FALSE(loaded("dozodid"));
  EXPECT_FALSE(loaded("qvsync"));
}

TEST_F(PluginStartTest, FreeOncePerStartedPluginInKindAndSlotOrder) {
  place("read_plain", "qvread");
  place("read_plain", "qvread1");
  place("sim_plain", "qvsim");
  place("load_plain", "qvload");
  place("mod_plain", "qvmod");
  place("save_plain", "qvsave");
  place("tool_plain", "dozodid");
  place("sync_plain", "qvsync");
  // qvread1 refuses at its start, so it must be missing from the FREE calls below.
  script("qvread1 INIT 0\n");
  load_plugins();
  init_plugins(nullptr, menu, 1);
  call_plugin_free_entries();
  call_plugin_free_entries();  // nothing is called twice, nor after FREE
  EXPECT_EQ(log_of({"QVREADFREE", "QVSIMFREE", "QVLOADFREE", "QVMODFREE", "QVSAVEFREE",
                    "DOZODIDFREE", "QVSYNCFREE"}),
            (std::vector<std::string>{"qvread QVREADFREE", "qvsim QVSIMFREE",
                                      "qvload QVLOADFREE", "qvmod QVMODFREE",
                                      "qvsave QVSAVEFREE", "dozodid DOZODIDFREE",
                                      "qvsync QVSYNCFREE"}));
  // The entries are cleared once FREE has run, which leaves the second round nothing to call.
  EXPECT_EQ(ReadPluginTable.path[0], nullptr);
  EXPECT_EQ(SimPluginTable.cut_work[0], nullptr);
  EXPECT_EQ(NccomPlugin.tool, nullptr);
  EXPECT_EQ(SyncPlugin.get_name, nullptr);
  EXPECT_NE(ReadPluginTable.modules[0], nullptr);  // still held until unload
  EXPECT_TRUE(loaded("qvsave"));
  unload_plugins();
  EXPECT_EQ(ReadPluginTable.modules[0], nullptr);
  for (const char* base : {"qvread", "qvsim", "qvload", "qvmod", "qvsave", "dozodid", "qvsync"})
    EXPECT_FALSE(loaded(base)) << base;
}

TEST_F(PluginStartTest, LoadAndUnloadRepeatInOneProcess) {
  place("sim_plain", "qvsim");
  place("read_plain", "qvread");
  // The menu stays the same over the rounds while the libraries are opened and closed each time,
  // so a handle or entry left from one round would show in the next.
  for (int round = 0; round < 3; ++round) {
    load_plugins();
    init_plugins(nullptr, menu, 1);
    ASSERT_NE(SimPluginTable.modules[0], nullptr);
    ASSERT_NE(ReadPluginTable.modules[0], nullptr);
    call_plugin_free_entries();
    unload_plugins();
    EXPECT_FALSE(loaded("qvsim"));
  }
  // The log grows over all rounds, so 3 means exactly one call in each.
  EXPECT_EQ(log_of({"QVSIMINIT"}).size(), 3u);
  EXPECT_EQ(log_of({"QVREADFREE"}).size(), 3u);
}

// The editor plug-in bound by its probe in either name form, all nine entries; its EXEC
// entries rewrite the INI texts as they are read; unloading it clears the nine and reads
// EXEC_OPTION again.
TEST_F(PluginStartTest, EditorPluginBoundRewritesItsKeysAndUnloads) {
  place("editor_underscore", "qveditor");
  load_plugins();
  ASSERT_NE(EditorHooks.module, nullptr);
  EXPECT_NE(EditorHooks.find_window, nullptr);
  EXPECT_NE(EditorHooks.jump, nullptr);
  // jump2 may be missing: the library is accepted without it.
  EXPECT_EQ(EditorHooks.jump2, nullptr);
  unload_plugins();

  place("editor_plain", "qveditor");
  script("PROGRAM /opt/ed/ed\nOPTION -l %2 %1\n");
  // The INI texts differ from those in the script, so the checks below can tell which of the two
  // reached the settings.
  scratch.write("t.ini", "[ExecEditor]\nEXEC_PROGRAM=vi\nEXEC_OPTION=+%2 %1\n");
  AppPaths.ini_name = scratch.file("t.ini");
  load_plugins();
  init_plugins(nullptr, menu, 1);
  ASSERT_NE(EditorHooks.module, nullptr);
  // This is a reference, not a copy: the same name shows the cleared entries after the unload. The
  // lists in the loops hold copied pointers, so the second loop builds its list again.
  const EditorHooksRecord& e = EditorHooks;
  for (const void* entry : {(const void*)e.find_window, (const void*)e.exec_program,
                            (const void*)e.exec_option, (const void*)e.top, (const void*)e.down,
                            (const void*)e.down2, (const void*)e.jump, (const void*)e.jump2,
                            (const void*)e.exit})
    EXPECT_NE(entry, nullptr);
  // The plug-in must be bound before this call, since the texts are rewritten while the INI is
  // read.
  ASSERT_EQ(load_ini_settings(), 1);
  EXPECT_EQ(ExecEditorSettings.program, "/opt/ed/ed");
  EXPECT_EQ(ExecEditorSettings.option, "-l %2 %1");
  EXPECT_EQ(ExecEditorSettings.editor_kind, 99);
  // The arguments logged are the INI's own texts, so each entry received the value as read and
  // returned its replacement.
  EXPECT_EQ(log_of({"QVEDITOREXECPROGRAM", "QVEDITOREXECOPTION"}),
            (std::vector<std::string>{"qveditor QVEDITOREXECPROGRAM vi",
                                      "qveditor QVEDITOREXECOPTION +%2 %1"}));
  call_plugin_free_entries();  // the editor has no FREE: its entries stay for the link
  EXPECT_NE(EditorHooks.exit, nullptr);
  unload_editor_plugin();
  for (const void* entry : {(const void*)e.find_window, (const void*)e.exec_program,
                            (const void*)e.exec_option, (const void*)e.top, (const void*)e.down,
                            (const void*)e.down2, (const void*)e.jump, (const void*)e.jump2,
                            (const void*)e.exit})
    EXPECT_EQ(entry, nullptr);
  EXPECT_EQ(EditorHooks.module, nullptr);
  // With the hook gone, the option is the INI's own text again; the file named in AppPaths must
  // still exist for that.
  EXPECT_EQ(ExecEditorSettings.option, "+%2 %1");
  EXPECT_FALSE(loaded("qveditor"));
}

}  // namespace
