// The message file: the menu part on a small menu and on menu 109, the panel part on the
// command-menu labels, the tool-window labels, where the file is found, and no file; the
// pieces of long lines over every pattern of split characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/definition_loads.h"
#include "config/message_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/command_ids.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/reset.h"
#include "records/view.h"
#include "resources/resources.h"
#include "support/temp_dir.h"

namespace {

constexpr unsigned S = MF_STRING, SEP = MF_SEPARATOR, POP = MF_POPUP;

// Two popups: the second holds a separator, a greyed item, a nested popup and a checked item.
const std::vector<MenuTemplateItem> kMenu = {
    {0, POP, 0, "ファイル(&F)"},
    {1, S, 101, "開く(&O)"},
    {1, SEP, 0, ""},
    {1, S, 102, "終了(&X)"},
    {0, POP, 0, "表示(&V)"},
    {1, S | MF_GRAYED, 201, "工具(&T)"},
    {1, POP, 0, "モード(&M)"},
    {2, S, 211, "一時(&T)"},
    {2, SEP, 0, ""},
    {2, S | MF_CHECKED, 212, "常時(&A)"},
    {1, S | MF_CHECKED, 202, "音(&S)"},
};

std::string with_ends(const std::vector<std::string>& lines, const char* end) {
  std::string out;
  for (const std::string& l : lines) out += l + end;
  return out;
}

struct MessageFileTest : ::testing::Test {
  TempDir dir;
  std::unique_ptr<ScopedCwd> cwd;
  void* menu = nullptr;
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    cwd = std::make_unique<ScopedCwd>(dir.path);
    menu = load_menu_template(kMenu);
  }
  void TearDown() override {
    destroy_menu(menu);
    cwd.reset();
    side_effects_reset();
    reset_all_records();
  }
  // Records and the menu as at the start again.
  void fresh() {
    destroy_menu(menu);
    reset_all_records();
    menu = load_menu_template(kMenu);
  }
  std::string text(unsigned item, unsigned by = MF_BYCOMMAND) const {
    return get_menu_item_text(menu, item, by);
  }
};

TEST_F(MessageFileTest, MenuPartRetitlesInMenuOrderUnderBothLineEnds) {
  const std::vector<std::string> lines = {
      "# comment lines and tab-led lines are skipped",
      "[File(&F)]",
      "\tnot a menu line",
      " Open(&O)",
      " Exit(&X)",
      "[",  // a popup text of nothing
      " Tool(&T)",
      "[Mode(&M)]",
      "  Temporary(&T)",
      "  Always(&A)",
      " Sound(&S)",
      "#",
      "Menu",
      "Init",
      "",
      "Ab",
  };
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    fresh();
    dir.write("quarve.mes", with_ends(lines, end));
    load_message_file(menu);
    EXPECT_EQ(AppState.english_ui, 1);
    EXPECT_EQ(text(0, MF_BYPOSITION), "File(&F)");
    EXPECT_EQ(text(101), "Open(&O)");
    EXPECT_EQ(text(102), "Exit(&X)");
    EXPECT_EQ(text(1, MF_BYPOSITION), "");
    EXPECT_EQ(text(201), "Tool(&T)");
    void* view = get_sub_menu(menu, 1);
    EXPECT_EQ(get_menu_item_text(view, 1, MF_BYPOSITION), "Mode(&M)");
    EXPECT_EQ(text(211), "Temporary(&T)");
    EXPECT_EQ(text(212), "Always(&A)");
    EXPECT_EQ(text(202), "Sound(&S)");
    // Grey and checks stay with their items.
    EXPECT_EQ(get_menu_state(menu, 201, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(get_menu_state(menu, 212, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(get_menu_state(menu, 202, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // The panel part: the caption, then names with the mnemonics kept; the rest unchanged.
    EXPECT_EQ(CommandPanel.caption, "Menu");
    EXPECT_EQ(CommandPanel.labels[0], "Init(&R)");
    EXPECT_EQ(CommandPanel.labels[1], "Ab  (&F)");
    EXPECT_EQ(CommandPanel.labels[2], "ｽﾞｰﾑ(&Z)");
  }
}

TEST_F(MessageFileTest, FewerLinesLeaveTheRestLongLinesEndOnACharacterAndTheToolLabelsTurnEnglish) {
  // The first piece: "[" and 77 ASCII bytes; the three-byte character that would cross the
  // limit begins the next piece ("表]", no menu line).
  const std::string long_popup = "[" + std::string(77, 'a') + "表]";
  dir.write("quarve.mes", long_popup + "\n Open\n");
  load_message_file(menu);
  EXPECT_EQ(text(0, MF_BYPOSITION), std::string(77, 'a'));
  EXPECT_EQ(text(101), "Open");
  EXPECT_EQ(text(102), "終了(&X)");
  EXPECT_EQ(text(1, MF_BYPOSITION), "表示(&V)");
  EXPECT_EQ(CommandPanel.caption, "メニュー");
  EXPECT_EQ(CommandPanel.labels[0], "初期(&R)");
  const std::vector<std::pair<int, const char*>> english = {
      {0, "Dia "}, {1, "C-r "}, {2, "E-w "},  {3, "F-h "},  {4, "BotA"},  {5, "SidA"},
      {6, " H  "}, {7, "Len "}, {10, " Lu "}, {11, " Lt "}, {12, " Ds "}, {18, " Du "}};
  for (auto [i, label] : english) EXPECT_EQ(ToolParameterLabels.labels[size_t(i)], label) << i;
  for (int i : {8, 9, 13, 14, 15, 16, 17})
    EXPECT_EQ(ToolParameterLabels.labels[size_t(i)], ToolParameterLabelsRecord{}.labels[size_t(i)]);
}

// A line over 79 bytes is read in pieces: each piece takes the next entry, in the menu part
// and in the panel part, under both line ends.
TEST_F(MessageFileTest, LongLinesInPiecesTakeTheNextEntries) {
  const std::vector<std::string> lines = {
      "[" + std::string(78, 'a') + " Open(&O)",  // the popup, then item 101
      " Exit(&X)",
      "[View]",
      " Tool",
      "[Mode]",
      "  Temp",
      "  Always",
      " " + std::string(78, 'b'),  // exactly 79 bytes: one piece
      "Menu" + std::string(75, 'x') + "Init",  // the caption, then the first name
      "Ab",
  };
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    fresh();
    dir.write("quarve.mes", with_ends(lines, end));
    load_message_file(menu);
    EXPECT_EQ(text(0, MF_BYPOSITION), std::string(78, 'a'));
    EXPECT_EQ(text(101), "Open(&O)");
    EXPECT_EQ(text(102), "Exit(&X)");
    EXPECT_EQ(text(1, MF_BYPOSITION), "View");
    EXPECT_EQ(text(212), "Always");
    EXPECT_EQ(text(202), std::string(78, 'b'));
    EXPECT_EQ(CommandPanel.caption, "Menuxxxx");
    EXPECT_EQ(CommandPanel.labels[0], "Init(&R)");
    EXPECT_EQ(CommandPanel.labels[1], "Ab  (&F)");
  }
}

// The file's bytes without its line ends (LF, CR LF), as the pieces hand them out.
std::string without_line_ends(const std::string& file) {
  std::string out;
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\n') continue;
    if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n') continue;
    out += file[i];
  }
  return out;
}

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Lead bytes with continuation bytes at and around the 79-byte limit, runs of continuation
// bytes longer than a character (the 80-byte file of "A" and 79 bytes 0x80 hung the start-up:
// its piece was carried whole and an empty one handed out, for ever), and CR LF at the limit.
// Every read consumes bytes, so the reads end within as many as the file has bytes; the
// pieces come out whole and in order, none longer than 79 bytes; a valid character is never
// split.
TEST_F(MessageFileTest, EveryPieceConsumesBytesAndTheBytesComeOutWholeAndInOrder) {
  const std::string a75(75, 'a'), a76(76, 'a'), a77(77, 'a'), a78(78, 'a'), a79(79, 'a');
  const std::string three = "\xE3\x81\x82", four = "\xF0\x9F\x98\x80", cont = "\x80";
  struct Case {
    const char* name;
    std::string file;
    size_t first;  // the length of the first piece
    bool valid;    // UTF-8 throughout
  };
  auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const Case cases[] = {
      {"A and 79 continuation bytes", "A" + times(cont, 79), 79, false},
      {"A and 78 continuation bytes, LF", "A" + times(cont, 78) + "\nB\n", 79, false},
      {"a lead byte and 79 continuation bytes", "\xC3" + times(cont, 79), 79, false},
      {"A and 200 continuation bytes", "A" + times(cont, 200), 79, false},
      {"continuation bytes only", times(cont, 170), 79, false},
      {"lead bytes only", times("\xC3", 170), 79, false},
      {"a lead as the 79th byte", a78 + "\xC3" + times(cont, 3), 78, false},
      {"three bytes from the 78th", a77 + three + "z", 77, true},
      {"three bytes from the 79th", a78 + three, 78, true},
      {"three bytes ending at the limit", a76 + three + three, 79, true},
      {"four bytes from the 77th", a76 + four, 76, true},
      {"four bytes ending at the limit, a stray byte behind", a75 + four + cont, 79, false},
      {"a two-byte lead and three continuations at the limit",
       a76 + "\xC3" + times(cont, 3) + "z", 79, false},
      {"CR LF right behind the limit", a79 + "\r\n" + a79 + "\r\n", 79, true},
      {"CR LF as the 79th and 80th bytes", a78 + "\r\nb\r\n", 78, true},
      {"a lone CR behind the limit", a79 + "\rb", 79, true},
      {"a lone CR behind the limit at the end", a79 + "\r", 79, true},
      {"CR LF behind a carried character", a78 + three + "\r\n" + three, 78, true},
      {"long lines of characters", times(times(three, 40) + "\r\n", 3), 78, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("pieces.mes", c.file);
    MessageFileReader reader;
    reader.file = std::fopen(dir.file("pieces.mes").c_str(), "rb");
    ASSERT_NE(reader.file, nullptr);
    std::vector<std::string> pieces;
    std::string piece;
    while (pieces.size() <= c.file.size() && read_message_piece(reader, piece))
      pieces.push_back(piece);
    std::fclose(reader.file);
    ASSERT_LE(pieces.size(), c.file.size());  // no read without progress
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces[0].size(), c.first);
    std::string joined;
    for (const std::string& p : pieces) {
      EXPECT_LE(p.size(), 79u);
      if (c.valid && !p.empty()) {
        EXPECT_FALSE(continues_character(p[0])) << "a character split";
      }
      joined += p;
    }
    EXPECT_EQ(joined, without_line_ends(c.file));
  }
}

TEST_F(MessageFileTest, ALongCaptionIsCutToEightCharacters) {
  std::string file;
  for (int i = 0; i < 9; ++i) file += " x\n";  // every menu entry
  file += "コマンドメニュー表示\nInitialise\n";
  dir.write("quarve.mes", file);
  load_message_file(menu);
  EXPECT_EQ(CommandPanel.caption, "コマンドメニュー");
  EXPECT_EQ(CommandPanel.labels[0], "Init(&R)");
}

TEST_F(MessageFileTest, FoundInTheProgramFolderAndWithoutOneTheInterfaceStaysJapanese) {
  TempDir program;
  AppPaths.program_folder = program.path;
  load_message_file(menu);
  EXPECT_EQ(AppState.english_ui, 0);
  EXPECT_EQ(text(101), "開く(&O)");
  EXPECT_EQ(ToolParameterLabels.labels[0], "直径");

  program.write("quarve.mes", "[File]\n");
  load_message_file(menu);
  EXPECT_EQ(AppState.english_ui, 1);
  EXPECT_EQ(text(0, MF_BYPOSITION), "File");

  // The boxes speak English from now on: the notice of a missing tool table.
  SideEffects.boxes_to_stderr = false;
  AppPaths.start_folder = current_folder();
  DefinitionFiles.ttl_state = -1;
  reload_changed_definition_files(nullptr);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "The TTL-file is not found.");
}

bool ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Every entry of a menu and its popups, depth first.
void collect(void* m, std::vector<std::string>& texts, int& entries) {
  for (int i = 0; i < get_menu_item_count(m); ++i) {
    const unsigned id = get_menu_item_id(m, i);
    if (id == 0) continue;
    ++entries;
    texts.push_back(get_menu_item_text(m, unsigned(i), MF_BYPOSITION));
    if (id == MENU_POPUP_ID) collect(get_sub_menu(m, i), texts, entries);
  }
}

TEST_F(MessageFileTest, TheShippedFileTurnsMenu109AndThePanelEnglish) {
  std::string shipped;
  ASSERT_TRUE(read_whole_file(std::string(QUARVE_FIXTURES) + "/../../src/resources/quarve.mes",
                              1 << 20, shipped));
  dir.write("quarve.mes", shipped);
  void* bar = load_menu_template(main_menu_template());
  load_message_file(bar);
  std::vector<std::string> texts;
  int entries = 0;
  collect(bar, texts, entries);
  EXPECT_GT(entries, 100);
  for (const std::string& t : texts) EXPECT_TRUE(ascii(t) && !t.empty()) << t;
  EXPECT_EQ(get_menu_item_text(bar, kCmdOffsetWork, MF_BYCOMMAND), "Offset(&O)");
  EXPECT_EQ(get_menu_item_text(bar, kCmdVersion, MF_BYCOMMAND), "Version/Environment(&A)");
  EXPECT_TRUE(ascii(CommandPanel.caption));
  for (const std::string& l : CommandPanel.labels) EXPECT_TRUE(ascii(l)) << l;
  EXPECT_EQ(CommandPanel.labels[12], " XZ (&8)");
  EXPECT_EQ(CommandPanel.labels[19], "Save(&B)");
  destroy_menu(bar);
}

}  // namespace
