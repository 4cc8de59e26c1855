// The external editor: its arguments, the jump macro, the link to a started stand-in
// editor, the plug-in hooks and the start failures.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

#include "app/editor_link.h"
#include "nc/outbound.h"
#include "platform/clock.h"
#include "platform/side_effects.h"
#include "platform/spawn.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/reset.h"
#include "run/outbound.h"
#include "support/stand_in_opener.h"
#include "support/temp_dir.h"

namespace {

class EditorLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    reset_all_records();
    ignore_broken_pipes();
    ExecEditorSettings.option = "%1";
    ExecEditorSettings.macro_name = "QUARVEJUMP.MAC";
    NcSelection.path = dir.file("p.nc");
    NcSelection.loaded = 1;
    NcSelection.reader_slot = -1;
    dir.write("p.nc", "G0X0\n");
    NcSourceState.file_line = 12;
  }
  void TearDown() override {
    editor_link_forget();
    if (EditorLink.pid > 1) {
      ::kill(EditorLink.pid, SIGKILL);
      reap_spawned_children();
    }
    ::unsetenv("QUARVE_STANDIN_DELAY_MS");
    clock_use_virtual(false);
    side_effects_reset();
    reset_all_records();
  }
  // The stand-in under the given name in the test folder; the editor program set to it.
  std::string editor(const std::string& name) {
    const std::string path = dir.file(name);
    if (::access(path.c_str(), F_OK) != 0) {
      EXPECT_EQ(::symlink(QUARVE_EDITOR_STANDIN, path.c_str()), 0);
    }
    ExecEditorSettings.program = path;
    return path;
  }
  // The stand-in's record once it holds `last` (or after five seconds).
  std::string record(const std::string& program, const std::string& last) {
    std::string text;
    for (int i = 0; i < 500; ++i) {
      std::ifstream f(program + ".rec");
      std::stringstream ss;
      ss << f.rdbuf();
      text = ss.str();
      if (text.find(last) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
  }
  TempDir dir;
};

TEST(EditorArguments, KindArgumentsAndLine) {
  struct Case {
    const char* program;
    const char* option;
    const char* path;
    int kind;
    std::vector<std::string> args;
    int quote;
  };
  const std::string blank = "/a b/p.nc";
  const Case cases[] = {
      {"/x/terapad", "%1", "/a/p.nc", 2, {"/j=12", "/a/p.nc"}, 0},
      {"TERAPAD.EXE", "%1", "/a/p.nc", 2, {"/j=12", "/a/p.nc"}, 0},
      {"hidemaru", "%1", "/a/p.nc", 1, {"/j12", "/a/p.nc"}, 0},
      {"Maruo.exe", "%1", "/a/p.nc", 1, {"/j12", "/a/p.nc"}, 0},
      {"k2editor", "%1", "/a/p.nc", 3, {"/j12", "/a/p.nc"}, 0},
      {"/opt/miw", "%1 /j%2", blank.c_str(), -1, {blank + " /j12"}, 1},
      {"/opt/miw", "%1 /j%2", "/a/p.nc", -1, {"/a/p.nc", "/j12"}, 1},
      {"gedit", "+%2 %1", "/a/p.nc", -1, {"+12", "/a/p.nc"}, 0},
      {"notepad", "%1", "/a/p.nc", 0, {"/a/p.nc"}, 0},
      {"notepad.exe", "\"%1\" x", "/a/p.nc", 0, {"/a/p.nc", "x"}, 0},
      {"terapadxxxx", "%1", "/a/p.nc", 2, {"/j=12", "/a/p.nc"}, 0},
      {"terapadxxxxx", "%1", "/a/p.nc", -1, {"/a/p.nc"}, 0},
  };
  for (const Case& c : cases) {
    int quote = -1;
    const int kind = classify_editor_program(c.program, quote);
    EXPECT_EQ(kind, c.kind) << c.program;
    EXPECT_EQ(quote, c.quote) << c.program;
    EXPECT_EQ(editor_arguments(editor_option_for_kind(c.option, kind), c.path, 12, quote), c.args)
        << c.program;
    EXPECT_EQ(editor_can_jump(kind), kind >= 1 && kind <= 3 ? 1 : 0) << c.program;
  }
  // The line: |search line| in 64 bits, the nothing-found mark as 0, else the file line.
  EXPECT_EQ(editor_start_line(30, 12), 30);
  EXPECT_EQ(editor_start_line(-30, 12), 30);
  EXPECT_EQ(editor_start_line(-99999999, 12), 12);
  EXPECT_EQ(editor_start_line(0, 0), 1);
  EXPECT_EQ(editor_start_line(-2147483648LL, 3), 2147483647);
  EXPECT_EQ(editor_arguments("+%2 %1", "/a/p.nc", editor_start_line(0, 0), 0),
            (std::vector<std::string>{"+1", "/a/p.nc"}));
  // Whatever the path holds, it stays one element and nothing is interpreted.
  for (const std::string path : {"/a/\"q\".nc", "/a/x;rm -rf y.nc", "/a/$(x).nc", "/a/ b  c.nc"})
    EXPECT_EQ(editor_arguments("+%2 %1", path, 5, 0), (std::vector<std::string>{"+5", path}));
}

TEST_F(EditorLinkTest, MacroCommandIdAndMacroText) {
  const int ids[][2] = {{-1, 283}, {15, 160}, {16, 205}, {20, 209}, {31, 234}, {80, 283}};
  for (auto id : ids) EXPECT_EQ(macro_command_id(id[0], 7), id[1]) << id[0];
  EXPECT_EQ(macro_command_id(81, 7), 7);

  ExecEditorSettings.program = editor("hidemaru");
  for (auto [line, text] : {std::pair{1, "moveto 0,0;\n"}, std::pair{12, "moveto 0,11;\n"},
                            std::pair{0, "moveto 0,0;\n"}}) {
    ASSERT_EQ(write_jump_macro(1, line), 1);
    EXPECT_EQ(dir.read("QUARVEJUMP.MAC"), text);
  }
  EXPECT_EQ(write_jump_macro(2, 5), 0);
  // A name with a folder is used as it is.
  ExecEditorSettings.macro_name = dir.file("m/../J.MAC");
  EXPECT_EQ(jump_macro_path(), dir.file("m/../J.MAC"));
}

TEST_F(EditorLinkTest, StandInEditorsFollowTheLink) {
  set_spawn_for_real(1);
  struct Case {
    const char* name;
    int linked;
    std::string expected;
  };
  const std::string p = NcSelection.path;
  const Case cases[] = {
      {"terapad", 1, "arg /j=12\narg " + p + "\nlink\nline 30\nline 31\nline 1\nclose\n"},
      {"k2editor", 1, "arg /j12\narg " + p + "\nlink\nline 30\nline 31\nline 1\nclose\n"},
      {"hidemaru", 1,
       "arg /j12\narg " + p + "\nlink\nmacro 283\ntext moveto 0,29;\ndown\ntop\nclose\n"},
      {"other", 0, "arg " + p + "\n"},
  };
  for (const Case& c : cases) {
    const std::string program = editor(c.name);
    ExecEditorSettings.editor_kind = 0;
    open_in_editor(nullptr);
    EXPECT_EQ(EditorLink.linked, c.linked) << c.name;
    EXPECT_EQ(EditorLink.opened_path, c.linked ? p : std::string()) << c.name;
    const int kind = ExecEditorSettings.editor_kind;
    editor_jump_to_line(kind, 30, 0);
    editor_follow_line(kind, 31);
    editor_follow_line(kind, 1);
    editor_close(kind);
    EXPECT_EQ(EditorLink.linked, 0);
    EXPECT_EQ(record(program, c.linked ? "close" : p), c.expected) << c.name;
    EditorLink = {};
  }
  EXPECT_TRUE(SideEffects.boxes.empty());
}

TEST_F(EditorLinkTest, LinkOpenRetriesAndLostEditors) {
  set_spawn_for_real(1);
  const std::string program = editor("terapad");
  // Opening after 350 ms: the fourth try links.
  ::setenv("QUARVE_STANDIN_DELAY_MS", "350", 1);
  open_in_editor(nullptr);
  EXPECT_EQ(EditorLink.linked, 1);
  EXPECT_EQ(editor_link_open_tries(), 4);

  // The same path again: no second process, the editor comes to the front.
  const int pid = EditorLink.pid;
  open_in_editor(nullptr);
  EXPECT_EQ(EditorLink.pid, pid);
  EXPECT_NE(record(program, "front").find("link\nfront\n"), std::string::npos);

  // Killed: the next follow clears the link, the program lives on (SIGPIPE ignored).
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  editor_follow_line(2, 5);
  EXPECT_EQ(EditorLink.linked, 0);
  EXPECT_EQ(EditorLink.window, 0);

  // Never opening: after ten tries on the virtual clock the link stays off.
  ::setenv("QUARVE_STANDIN_DELAY_MS", "-1", 1);
  clock_use_virtual(true);
  open_in_editor(nullptr);
  EXPECT_EQ(EditorLink.linked, 0);
  EXPECT_EQ(editor_link_open_tries(), 10);
  EXPECT_TRUE(EditorLink.link_path.empty());
  ::kill(EditorLink.pid, SIGKILL);
  ::waitpid(EditorLink.pid, nullptr, 0);
  clock_use_virtual(false);
}

TEST_F(EditorLinkTest, ANewPathEndsTheOldLink) {
  set_spawn_for_real(1);
  const std::string first = editor("terapad");
  open_in_editor(nullptr);
  ASSERT_EQ(EditorLink.linked, 1);
  const std::string first_fifo = EditorLink.link_path;
  // The second editor is another program, so the first one's record stays apart.
  const std::string second = editor("TeraPad.exe");
  dir.write("q.nc", "G0\n");
  NcSelection.path = dir.file("q.nc");
  open_in_editor(nullptr);
  EXPECT_EQ(EditorLink.linked, 1);
  EXPECT_NE(EditorLink.link_path, first_fifo);
  EXPECT_NE(::access(first_fifo.c_str(), F_OK), 0);
  EXPECT_NE(record(first, "eof").find("link\neof\n"), std::string::npos);
  EXPECT_EQ(EditorLink.opened_path, dir.file("q.nc"));
  // Whole paths, exactly: another case is another file.
  NcSelection.path = dir.file("Q.NC");
  dir.write("Q.NC", "G0\n");
  open_in_editor(nullptr);
  EXPECT_EQ(EditorLink.opened_path, dir.file("Q.NC"));
  EXPECT_NE(record(second, "eof").find("eof"), std::string::npos);
  editor_close(2);
}

struct FakeCalls {
  static std::vector<std::string> calls;
  static int32_t linked;
};
std::vector<std::string> FakeCalls::calls;
int32_t FakeCalls::linked = 1;
extern "C" {
void fake_find(const char* path, int32_t* linked) {
  FakeCalls::calls.push_back(std::string("find ") + path + " " + std::to_string(*linked));
  *linked = FakeCalls::linked;
}
void fake_jump2(const int32_t* o) { FakeCalls::calls.push_back("jump2 " + std::to_string(*o)); }
void fake_jump(const int32_t* l) { FakeCalls::calls.push_back("jump " + std::to_string(*l)); }
void fake_top() { FakeCalls::calls.push_back("top"); }
void fake_down2(const int32_t* b) { FakeCalls::calls.push_back("down2 " + std::to_string(*b)); }
void fake_down(const int32_t* l) { FakeCalls::calls.push_back("down " + std::to_string(*l)); }
void fake_exit(int32_t k) { FakeCalls::calls.push_back("exit " + std::to_string(k)); }
}

TEST_F(EditorLinkTest, PluginHooksTakeEachStep) {
  auto load = [] {
    EditorHooks = {};
    // A real handle (the program itself), so that unloading may close it.
    EditorHooks.module = dlopen(nullptr, RTLD_NOW);
    EditorHooks.find_window = fake_find;
    EditorHooks.jump2 = fake_jump2;
    EditorHooks.jump = fake_jump;
    EditorHooks.top = fake_top;
    EditorHooks.down2 = fake_down2;
    EditorHooks.down = fake_down;
    EditorHooks.exit = fake_exit;
    ExecEditorSettings.editor_kind = 99;
  };
  load();
  FakeCalls::calls.clear();
  editor("myeditor");
  open_in_editor(nullptr);
  EXPECT_EQ(EditorLink.linked, 1);
  EXPECT_EQ(EditorLink.can_jump, 1);
  EXPECT_TRUE(EditorLink.link_path.empty());
  editor_jump_to_line(99, 7, 70);
  EditorHooks.jump2 = nullptr;
  editor_jump_to_line(99, 7, 70);
  editor_follow_line(99, 8);
  EditorHooks.down2 = nullptr;
  editor_follow_line(99, 8);
  editor_follow_line(99, 1);
  editor_close(99);
  EXPECT_EQ(FakeCalls::calls,
            (std::vector<std::string>{"find " + NcSelection.path + " 0", "jump2 70", "jump 7",
                                      "down2 " + std::to_string(get_progress()), "down 8",
                                      "top", "exit 99"}));
  ASSERT_EQ(SideEffects.spawns.size(), 1u);

  // A name of the kinds 0 to 3 releases the plug-in.
  load();
  editor("terapad");
  open_in_editor(nullptr);
  EXPECT_EQ(EditorHooks.module, nullptr);
  EXPECT_EQ(ExecEditorSettings.editor_kind, 2);
}

TEST_F(EditorLinkTest, StartFailuresAndShellOpens) {
  // No "notepad" on the path: the file goes to the desktop's opener.
  const char* old_path = std::getenv("PATH");
  const std::string saved_path = old_path ? old_path : "";
  ::setenv("PATH", dir.path.c_str(), 1);
  ExecEditorSettings.program = "notepad";
  open_in_editor(nullptr);
  ASSERT_EQ(SideEffects.spawns.size(), 1u);
  EXPECT_EQ(SideEffects.spawns[0].program, "");
  EXPECT_EQ(SideEffects.spawns[0].args, std::vector<std::string>{NcSelection.path});
  shell_open_with_args(nullptr, "notepad", "/a b/c.ttl");
  ::setenv("PATH", saved_path.c_str(), 1);
  ASSERT_EQ(SideEffects.spawns.size(), 2u);
  EXPECT_EQ(SideEffects.spawns[1].args, std::vector<std::string>{"/a b/c.ttl"});

  // A missing program of any name hands the file to the desktop's opener, no link.
  ExecEditorSettings.program = "/nowhere/terapad";
  SideEffects.spawns.clear();
  open_in_editor(nullptr);
  ASSERT_EQ(SideEffects.spawns.size(), 1u);
  EXPECT_EQ(SideEffects.spawns[0].program, "");
  EXPECT_EQ(SideEffects.spawns[0].args, std::vector<std::string>{NcSelection.path});
  EXPECT_TRUE(SideEffects.boxes.empty());
  EXPECT_EQ(EditorLink.linked, 0);
  EXPECT_TRUE(EditorLink.link_path.empty());

  // Neither the program nor the opener can be started: the box, captioned with the program,
  // names the program, the file and the opener (every editor start and F1 to F4 alike).
  set_spawn_for_real(1);
  ::setenv("PATH", dir.path.c_str(), 1);
  for (auto [english, first, last] :
       {std::tuple{1, "Cannot start the program.", "(xdg-open) could be started either."},
        std::tuple{0, "プログラムを起動できません。", "(xdg-open)も起動できません。"}}) {
    AppState.english_ui = english;
    for (const char* program : {"/nowhere/terapad", "notepad"}) {
      SideEffects.boxes.clear();
      ExecEditorSettings.program = program;
      open_in_editor(nullptr);
      shell_open_with_args(nullptr, program, "/a b/c.ttl");
      ASSERT_EQ(SideEffects.boxes.size(), 2u) << program;
      for (const BoxRecord& box : SideEffects.boxes) {
        EXPECT_EQ(box.caption, program);
        EXPECT_EQ(box.text.rfind(std::string(first) + "\n" + program + "\n", 0), 0u) << box.text;
        EXPECT_NE(box.text.find(last), std::string::npos) << box.text;
      }
      EXPECT_NE(SideEffects.boxes[0].text.find(NcSelection.path), std::string::npos);
      EXPECT_NE(SideEffects.boxes[1].text.find("/a b/c.ttl"), std::string::npos);
    }
  }
  ::setenv("PATH", saved_path.c_str(), 1);
  set_spawn_for_real(0);
  SideEffects.boxes.clear();
  // A program of the shell's four names with a path holding a blank: one element.
  const std::string miw = editor("MIW");
  SideEffects.spawns.clear();
  shell_open_with_args(nullptr, miw, "/a b/c d.ttl");
  ASSERT_EQ(SideEffects.spawns.size(), 1u);
  EXPECT_EQ(SideEffects.spawns[0].program, miw);
  EXPECT_EQ(SideEffects.spawns[0].args, std::vector<std::string>{"/a b/c d.ttl"});
}

// The desktop's opener that starts but ends with a status other than 0 (no program for the
// file) is said by the same box as an opener that cannot be started, once it has ended: the
// editor's start, the definition files' editors and a shown document alike, in both
// languages. An opener that ends with 0 is said by nothing.
TEST_F(EditorLinkTest, AnOpenerThatFailsIsSaidAsOneThatCannotStart) {
  set_spawn_for_real(1);
  ExecEditorSettings.program = "notepad";
  auto open_all = [] {
    open_in_editor(nullptr);
    shell_open_with_args(nullptr, "notepad", "/a b/c.ttl");
    show_document(nullptr, "/a b/report.txt", AppState.english_ui != 0);
  };
  for (const int english : {1, 0}) {
    SCOPED_TRACE(english);
    AppState.english_ui = english;
    std::vector<BoxRecord> cannot_start;
    {
      TempDir empty;  // no opener on the path
      const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
      ::setenv("PATH", empty.path.c_str(), 1);
      SideEffects.boxes.clear();
      open_all();
      ::setenv("PATH", saved.c_str(), 1);
      cannot_start = SideEffects.boxes;
      ASSERT_EQ(cannot_start.size(), 3u);
    }
    for (const int status : {4, 0}) {
      SCOPED_TRACE(status);
      StandInOpener opener(status);
      SideEffects.boxes.clear();
      open_all();
      EXPECT_TRUE(SideEffects.boxes.empty());  // not before the opener has ended
      ASSERT_TRUE(settle_openers());
      // Each file went to an opener of its own (which write in any order).
      const std::string opened = opener.opened();
      EXPECT_EQ(opened.size(), NcSelection.path.size() + 28) << opened;
      for (const std::string& file : {NcSelection.path, std::string("/a b/c.ttl"),
                                      std::string("/a b/report.txt")})
        EXPECT_NE(opened.find(file + "\n"), std::string::npos) << opened;
      if (status == 0) {
        EXPECT_TRUE(SideEffects.boxes.empty());
        continue;
      }
      // The openers may end in any order.
      std::vector<BoxRecord> boxes = SideEffects.boxes;
      const auto by_text = [](const BoxRecord& a, const BoxRecord& b) { return a.text < b.text; };
      std::sort(boxes.begin(), boxes.end(), by_text);
      std::sort(cannot_start.begin(), cannot_start.end(), by_text);
      ASSERT_EQ(boxes.size(), 3u);
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[i].caption, cannot_start[i].caption) << i;
        EXPECT_EQ(boxes[i].text, cannot_start[i].text) << i;
        EXPECT_EQ(boxes[i].type, cannot_start[i].type) << i;
      }
    }
  }
  set_spawn_for_real(0);
}

}  // namespace
