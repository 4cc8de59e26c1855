// What the dialog procedures share, headless: every program template found by its id with
// controls of distinct ids, and a working copy that belongs to one opening of a dialog
// and goes with it.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/dialog_procedures.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/reset.h"
#include "resources/resources.h"

using namespace dialog_script;

namespace {

struct DialogProceduresTest : ::testing::Test {
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
  }
  void TearDown() override {
    EXPECT_TRUE(SideEffects.dialog_step_failures.empty())
        << SideEffects.dialog_step_failures.front();
    side_effects_reset();
    reset_all_records();
  }
};

std::vector<const DialogTemplate*> every_template() {
  std::vector<const DialogTemplate*> all = {
      &progress_dialog_template(), &color_dialog_template(), &discoloration_dialog_template(),
      &command_menu_template(),    &tool_display_template(), &version_dialog_template()};
  for (const auto* group :
       {&settings_dialog_templates(), &work_dialog_templates(), &basic_model_dialog_templates()})
    for (const DialogTemplate& t : *group) all.push_back(&t);
  return all;
}

// A control id given twice in one template would make get_dlg_item find only the first.
TEST_F(DialogProceduresTest, EveryTemplateIsFoundByItsIdAndNamesEachControlOnce) {
  std::set<int> ids;
  for (const DialogTemplate* t : every_template()) {
    SCOPED_TRACE(t->id);
    EXPECT_TRUE(ids.insert(t->id).second) << "a second template of this id";
    EXPECT_EQ(program_dialog_template(t->id), t);
    std::set<int> controls;
    for (const DialogControl& c : t->controls)
      if (c.id != -1) {
        EXPECT_TRUE(controls.insert(c.id).second) << c.id;
      }
  }
  EXPECT_EQ(program_dialog_template(0), nullptr);
}

// A copy that counts how many are alive; the dialog's own value starts at what its opener
// passed.
struct CountedCopy {
  CountedCopy() { ++live; }
  ~CountedCopy() { --live; }
  CountedCopy(const CountedCopy&) = delete;
  CountedCopy& operator=(const CountedCopy&) = delete;
  int value = 0;
  static int live;
};
int CountedCopy::live = 0;

constexpr int kNestingTemplate = 9301, kNestButton = 10;
std::vector<int> g_committed;
int g_live_inside = 0;

intptr_t nesting_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam) {
  CountedCopy* c = dialog_copy<CountedCopy>(d, message);
  if (!c) return 0;
  if (message == WM_INITDIALOG) {
    c->value = int(lparam);
    g_live_inside = CountedCopy::live;
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  if (id == kNestButton) {
    dialog_box(kNestingTemplate, d, nesting_proc, c->value + 1);
    return 1;
  }
  return ok_or_cancel(d, id, [&] {
    g_committed.push_back(c->value);
    return true;
  });
}

TEST_F(DialogProceduresTest, EachOpeningHasItsOwnWorkingCopyAndItGoesWithTheDialog) {
  DialogTemplate t;
  t.id = kNestingTemplate;
  t.cx = 100;
  t.cy = 50;
  t.controls = {{CONTROL_BUTTON, kNestButton, "nest", 5, 5, 40, 14, 0}};
  register_dialog_template(t);
  g_committed.clear();
  // The outer opening takes the first list, the one it opens the second.
  script_dialog(kNestingTemplate, {click(kNestButton), ok()});
  script_dialog(kNestingTemplate, {ok()});
  EXPECT_EQ(dialog_box(kNestingTemplate, nullptr, nesting_proc, 1), IDOK);
  EXPECT_EQ(g_committed, (std::vector<int>{2, 1}));  // the inner one's, then the outer's
  EXPECT_EQ(g_live_inside, 2);
  EXPECT_EQ(CountedCopy::live, 0);
  // A cancelled opening frees its copy too, and the next starts from a new one.
  script_dialog(kNestingTemplate, {cancel()});
  EXPECT_EQ(dialog_box(kNestingTemplate, nullptr, nesting_proc, 5), 0);
  EXPECT_EQ(g_live_inside, 1);
  EXPECT_EQ(CountedCopy::live, 0);
  EXPECT_EQ(g_committed.size(), 2u);
}

}  // namespace
