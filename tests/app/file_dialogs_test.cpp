// The file dialogs as they are asked for: filters, titles and Accept labels by kind and
// language, the remembered filter per kind, plug-in entries, and the two string helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/file_dialogs.h"
#include "platform/file_utilities.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/plugin.h"
#include "records/reset.h"
#include "records/workfile.h"

namespace {

// Checks what the file dialogs ask for and hand back, without showing a window. Each call to a
// dialog function leaves a FileDialogRecord at the end of SideEffects.file_dialogs, which the
// tests read through last(). The user's answer is scripted beforehand as a file name and a filter
// index, so scripts have to be set before the call they serve. The fixture resets the records on
// both sides of a test, because remembered filters, plug-in slots and the language are global. The
// tests made with plain TEST call string helpers and need none of this.
struct FileDialogsTest : ::testing::Test {
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
  }
  void TearDown() override {
    side_effects_reset();
    reset_all_records();
  }
  // Needs at least one recorded dialog, since back() on an empty container is undefined. Read it
  // afresh after each call, because another record can invalidate the reference.
  const FileDialogRecord& last() { return SideEffects.file_dialogs.back(); }
};

TEST_F(FileDialogsTest, TitlesFiltersAndLabelsByKindAndLanguage) {
  struct Row {
    // The kind is numbered separately for opening and saving: kind 1 is the CTL table when save is
    // 0 and the work model when it is 1.
    int save, kind, english;
    const char* title;
    const char* first_description;
    const char* first_pattern;
    // Counts description and pattern pairs, so the recorded list is twice as long: 3 entries make
    // 6 strings.
    size_t entries;
  };
  // The Japanese titles spell the word for file in full-width katakana and the filter descriptions
  // in half-width. These are different characters, so an editor that normalises them breaks the
  // comparison.
  const Row rows[] = {
      {0, 0, 1, "TTL", "TTL(*.TTL)", "*.TTL", 1},
      {0, 0, 0, "工具設定ファイル", "工具設定ﾌｧｲﾙ(*.TTL)", "*.TTL", 1},
      {0, 1, 1, "CTL", "CTL(*.CTL)", "*.CTL", 1},
      {0, 2, 1, "DMF", "DMF(*.DMF)", "*.DMF", 3},
      {0, 2, 0, "被切削材定義ファイル", "DMFﾌｧｲﾙ(*.DMF)", "*.DMF", 3},
      {0, 4, 0, "機械定義ファイル", "機械定義ﾌｧｲﾙ(*.MTL)", "*.MTL", 1},
      {0, 5, 1, "Basis Model", "DMF(*.DMF)", "*.DMF", 3},
      {1, 1, 1, "Save Work", "DMF(*.DMF)", "*.DMF", 6},
      {1, 1, 0, "形状データを保存", "被切削材定義ﾌｧｲﾙ(*.DMF)", "*.DMF", 6},
      {1, 2, 1, "Save NC-data", "NC-data File(*.NC)", "*.NC", 1},
      {1, 3, 0, "画像保存", "画像ﾌｧｲﾙ(*.PNG)", "*.PNG", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.title);
    AppState.english_ui = r.english;
    // Both strings go in by reference and can be rewritten, so each row starts from new ones.
    std::string folder = "/f/", path;
    if (r.save) save_file_dialog(nullptr, r.kind, folder, path);
    else open_setting_file_dialog(nullptr, r.kind, folder, path);
    ASSERT_FALSE(SideEffects.file_dialogs.empty());
    EXPECT_EQ(last().save, r.save);
    EXPECT_EQ(last().title, r.title);
    EXPECT_EQ(last().folder, "/f/");
    // An ASSERT, because the next lines index the list.
    ASSERT_EQ(last().filters.size(), r.entries * 2);
    EXPECT_EQ(last().filters[0], r.first_description);
    EXPECT_EQ(last().filters[1], r.first_pattern);
    EXPECT_EQ(last().accept_label, "");
  }
  // The work model starts on the combined filter.
  std::string f0, p0;
  open_setting_file_dialog(nullptr, kOpenWorkModel, f0, p0);
  // Filter indexes count from 1, so 3 is the third pair.
  EXPECT_EQ(last().filter_index, 3);

  struct Label {
    // A pointer to member lets one loop switch on a different flag for each row.
    int OpenDialogModeRecord::*flag;
    const char* english;
    const char* japanese;
  };
  const Label labels[] = {{&OpenDialogModeRecord::rotary, "&GO", "これを振る"},
                          {&OpenDialogModeRecord::reverse, "&Reverse", "これを反転"},
                          {&OpenDialogModeRecord::basic_model, "&OK", "これを基準に"},
                          {&OpenDialogModeRecord::merge, "&Merge", "これをマージ"}};
  for (const Label& l : labels) {
    // Clears the flag of the previous row, so that exactly one is set.
    OpenDialogMode = {};
    OpenDialogMode.*l.flag = 1;
    std::string folder, path;
    // The flag is set once for both languages, so the second label also shows that opening a
    // dialog leaves the flag on.
    for (int english : {1, 0}) {
      AppState.english_ui = english;
      open_setting_file_dialog(nullptr, kOpenWorkModel, folder, path);
      EXPECT_EQ(last().accept_label, english ? l.english : l.japanese);
    }
  }
}

TEST_F(FileDialogsTest, RememberedFilterPerKindAndThePathAndFolderBack) {
  std::string folder = "/start/", path;
  SideEffects.scripted_file_names = {"/jobs/a/work.dmf"};
  SideEffects.scripted_filter_indexes = {2};
  ASSERT_EQ(open_setting_file_dialog(nullptr, kOpenWorkModel, folder, path), 1);
  EXPECT_EQ(path, "/jobs/a/work.dmf");
  EXPECT_EQ(folder, "/jobs/a/");
  // The value kept is the index of the chosen filter; the name's own extension, .dmf here, does
  // not decide it.
  EXPECT_EQ(FileDialogState.work_file_kind, 2);

  // Each save kind comes back to its own filter.
  SideEffects.scripted_file_names = {"/o/x.stl", "/o/y.png"};
  // The scripts are used up in order: the work save takes filter 4 and the image save takes 1.
  SideEffects.scripted_filter_indexes = {4, 1};
  std::string p1 = "x", p2 = "y";
  save_file_dialog(nullptr, kSaveWorkModel, folder, p1);
  EXPECT_EQ(FileDialogState.output_type, 4);
  save_file_dialog(nullptr, kSaveImage, folder, p2);
  save_file_dialog(nullptr, kSaveWorkModel, folder, p1);
  // The image save chose filter 1 in between, so a single memory shared by the save kinds would
  // give 1 here.
  EXPECT_EQ(last().filter_index, 4);
  save_file_dialog(nullptr, kSaveNcData, folder, p1);
  EXPECT_EQ(last().filter_index, 1);
  open_setting_file_dialog(nullptr, kOpenWorkModel, folder, path);
  // Still the 2 from the first open: the saves since then have not touched the memory of the
  // opens.
  EXPECT_EQ(last().filter_index, 2);

  // Cancel changes neither the path, nor the folder, nor the index.
  SideEffects.scripted_file_names = {""};
  // Differs from the remembered 2 on purpose; an index wrongly taken over on cancel would show as
  // 1 below.
  SideEffects.scripted_filter_indexes = {1};
  std::string kept = path, kept_folder = folder;
  EXPECT_EQ(open_setting_file_dialog(nullptr, kOpenWorkModel, folder, path), 0);
  EXPECT_EQ(path, kept);
  EXPECT_EQ(folder, kept_folder);
  EXPECT_EQ(FileDialogState.open_index[2], 2);
}

// A name typed without an extension gets the chosen filter's, for every save kind and
// filter; a name with one of its own, and every open, stays as chosen.
TEST_F(FileDialogsTest, SaveAddsTheChosenFiltersExtension) {
  // Any non-null value marks the slot as loaded. This one is no real handle, so nothing may be
  // called through it.
  SaverPluginTable.modules[0] = reinterpret_cast<void*>(1);
  SaverPluginTable.names[0] = "Points";
  SaverPluginTable.extensions[0] = ".XYZ;.PTS";
  // The plug-in comes seventh, after the six built-in work filters, and gives the first of its
  // extensions in lower case: ".XYZ;.PTS" adds .xyz. An extension already typed wins even when it
  // belongs to another filter. Neither a dot in a folder name nor one that starts the file name
  // counts as an extension, so "/o/.work" becomes "/o/.work.dmf".
  struct Case {
    int kind, filter;
    const char* typed;
    const char* chosen;
  } cases[] = {
      {kSaveWorkModel, 1, "/o/work1", "/o/work1.dmf"},
      {kSaveWorkModel, 2, "/o/work1", "/o/work1.stl"},
      {kSaveWorkModel, 3, "/o/work1", "/o/work1.stl"},
      {kSaveWorkModel, 4, "/o/work1", "/o/work1.stl"},
      {kSaveWorkModel, 5, "/o/work1", "/o/work1.wrl"},
      {kSaveWorkModel, 6, "/o/work1", "/o/work1.wrl"},
      {kSaveWorkModel, 7, "/o/work1", "/o/work1.xyz"},
      {kSaveWorkModel, 1, "/o/work1.dmfz", "/o/work1.dmfz"},
      {kSaveWorkModel, 1, "/o/work1.stl", "/o/work1.stl"},
      {kSaveWorkModel, 1, "/o/v1.2/work1", "/o/v1.2/work1.dmf"},
      {kSaveWorkModel, 1, "/o/.work", "/o/.work.dmf"},
      {kSaveNcData, 1, "/o/path", "/o/path.nc"},
      {kSaveImage, 1, "/o/view1", "/o/view1.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.filter));
    std::string folder, path;
    SideEffects.scripted_file_names = {c.typed};
    SideEffects.scripted_filter_indexes = {c.filter};
    ASSERT_EQ(save_file_dialog(nullptr, c.kind, folder, path), 1);
    EXPECT_EQ(path, c.chosen);
  }
  std::string folder, path;
  SideEffects.scripted_file_names = {"/o/work1"};
  ASSERT_EQ(open_setting_file_dialog(nullptr, kOpenWorkModel, folder, path), 1);
  EXPECT_EQ(path, "/o/work1");
}

TEST(FilterExtension, FirstPatternsPlainExtension) {
  // Pairs in a flat list: index n has its pattern at position 2n - 1, so index 6 reads
  // filters[11], "*.Tap", and gives "tap".
  const std::vector<std::string> filters = {"DMF", "*.DMF;*.DMFZ", "All", "*.*", "Any", "*",
                                            "Odd", "*.d?f", "Bare", "DMF", "Case", "*.Tap"};
  struct Case {
    int index;
    const char* extension;
  } cases[] = {{1, "dmf"}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, "tap"}, {0, ""}, {7, ""}};
  // Empty results come from wildcards in the extension (2, 3, 4), a pattern without "*." (5) and
  // indexes outside 1 to 6 (0 and 7).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(filter_default_extension(filters, c.index), c.extension);
  }
  // No extension means no trailing dot either, and a path ending in a slash has no file name to
  // extend.
  EXPECT_EQ(with_default_extension("work1", ""), "work1");
  EXPECT_EQ(with_default_extension("work1", "dmf"), "work1.dmf");
  EXPECT_EQ(with_default_extension("/a/", "dmf"), "/a/");
}

TEST_F(FileDialogsTest, SaveNameUnderBothCompositionValues) {
  for (int composition : {1, 0}) {
    AppState.composition_capable = composition;
    std::string folder, path = "/o/work.dmf";
    save_file_dialog(nullptr, kSaveWorkModel, folder, path);
    // The dialog gets the full path as its starting name, folder included, whichever way
    // composition is set.
    EXPECT_EQ(last().name, "/o/work.dmf") << composition;
    EXPECT_EQ(FileDialogState.prefill_pending, 0);
  }
}

TEST_F(FileDialogsTest, PluginEntriesInSlotOrder) {
  static int module;
  LoaderPluginTable.modules[0] = &module;
  LoaderPluginTable.names[0] = "Loader A";
  LoaderPluginTable.extensions[0] = ".A;.BB";
  LoaderPluginTable.modules[2] = &module;
  LoaderPluginTable.names[2] = "Loader C";
  LoaderPluginTable.extensions[2] = ".CCC";
  // A name without a module: slot 1 has to be skipped although slot 2 after it is listed.
  LoaderPluginTable.names[1] = "not loaded";
  AppState.english_ui = 1;
  std::string folder, path;
  open_setting_file_dialog(nullptr, kOpenBasicModel, folder, path);
  const std::vector<std::string> want = {
      "DMF(*.DMF)", "*.DMF", "STL Format(*.STL)", "*.STL", "MODEL(*.DMF;*.STL)",
      "*.DMF;*.STL", "Loader A", "*.A;*.BB", "Loader C", "*.CCC"};
  EXPECT_EQ(last().filters, want);
  open_setting_file_dialog(nullptr, kOpenToolTable, folder, path);
  EXPECT_EQ(last().filters.size(), 2u);  // only the model kinds take loaders
}

TEST_F(FileDialogsTest, NcDialogUnderBothCompositionValues) {
  static int module;
  ReadPluginTable.modules[1] = &module;
  ReadPluginTable.names[1] = "Reader";
  ReadPluginTable.extensions[1] = ".CLS";
  AppState.english_ui = 1;
  for (int composition : {1, 0}) {
    SCOPED_TRACE(composition);
    // Forgets the filter chosen in the first pass; otherwise the second would start at 3 and not
    // at the user's pattern.
    FileDialogState = {};
    AppState.composition_capable = composition;
    // The pattern goes both ways: it enters as the user's wildcard list and returns as the path of
    // the chosen file.
    std::string folder = "/nc/", pattern = "*.NC;*.TAP";
    SideEffects.scripted_file_names = {"/nc/p/a.tap"};
    SideEffects.scripted_filter_indexes = {3};
    ASSERT_EQ(open_nc_file_dialog(nullptr, folder, pattern), 1);
    EXPECT_EQ(last().title, "NC DATA FILE");
    const std::vector<std::string> want = {
        composition ? "user specified files(*.NC;*.TAP)" : "user specified files",
        "*.NC;*.TAP", "NC-File(*.NC)", "*.NC", "All(*.*)", "*.*", "Reader", "*.CLS"};
    EXPECT_EQ(last().filters, want);
    EXPECT_EQ(last().filter_index, 1);  // initially the user's pattern
    EXPECT_EQ(pattern, "/nc/p/a.tap");
    EXPECT_EQ(folder, "/nc/p/");
    std::string f2, p2 = "*.NC";
    open_nc_file_dialog(nullptr, f2, p2);
    EXPECT_EQ(last().filter_index, 3);  // the one chosen, whatever the numbering
  }
}

TEST(FileDialogHelpers, ExtensionLists) {
  static int module;
  struct Row {
    const void* module;
    const char* name;
    const char* list;
    int match;
  };
  // Case is ignored, and the dot of a list entry need not stand in the name: X.TCLS matches
  // ".CLS". A null module or an empty list matches nothing.
  const Row rows[] = {{&module, "X.bb", ".A;.BB", 1}, {&module, "X.ABB", ".A;.BB", 1},
                      {&module, "X.B", ".A;.BB", 0},  {&module, "X.a", ".A;.BB", 1},
                      {nullptr, "X.bb", ".A;.BB", 0}, {&module, "X.cls", ".CLS", 1},
                      {&module, "X.TCLS", ".CLS", 1},    {&module, "X.cls", "", 0}};
  for (const Row& r : rows) EXPECT_EQ(match_extension_list(r.module, r.name, r.list), r.match) << r.name << " " << r.list;
  EXPECT_EQ(extension_list_to_filter(".A;.BB"), "*.A;*.BB");
  EXPECT_EQ(extension_list_to_filter(".ABC"), "*.ABC");
  EXPECT_EQ(extension_list_to_filter(".ABC;.DEF"), "*.ABC;*.DEF");
}

}  // namespace
