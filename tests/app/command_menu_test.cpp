// The command-menu window headless: its buttons press the main window's keys with the
// pick skip set only for the time of the send, and it hands the focus back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_menu.h"
#include "app/main_keys.h"
#include "app/main_mouse.h"
#include "app/start_up_services.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/reset.h"
#include "records/view.h"
#include "records/window.h"
#include "resources/resources.h"
#include "view/gdi_resources.h"
#include "view/view_fixture.h"

namespace {

// Clicks the buttons of the command menu on a headless window pair and checks what reaches the
// owner. main_proc, the owner's procedure, stores each WM_KEYDOWN together with the pick-skip flag
// as it stands on arrival, and the tests read that from g_sent. With g_forward set it also hands
// the key to the program's own key handler, so that a test can follow a click through to the view
// scale and the pick.
struct Sent {
  uintptr_t key;
  intptr_t lparam;
  int skip;
};
std::vector<Sent> g_sent;
bool g_forward = false;

intptr_t main_proc(void* w, unsigned m, uintptr_t wp, intptr_t lp) {
  if (m == WM_KEYDOWN) {
    g_sent.push_back({wp, lp, PickState.skip_next_pick});
    if (g_forward) return on_main_key_down(w, wp, lp);
    return 0;
  }
  return def_window_proc(w, m, wp, lp);
}

class CommandMenuTest : public ViewTest {
 public:
  void SetUp() override {
    ViewTest::SetUp();
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    set_view_rect_from_client(800, 600);
    ASSERT_EQ(create_view_back_buffer(800, 600), 1);
    WindowSpec window_desc;
    window_desc.class_name = "QUARVE";
    window_desc.proc = main_proc;
    main = create_window(window_desc);
    menu = create_command_menu_window(main);
    ASSERT_NE(menu, nullptr);
    // Both globals outlive a test, so each test starts with an empty record and with forwarding
    // off.
    g_sent.clear();
    g_forward = false;
    DefineSettings.expand_rate = 5.0;
  }
  void TearDown() override {
    side_effects_reset();
    reset_all_records();
    ViewTest::TearDown();
  }
  void press(int id) {
    ASSERT_EQ(click_dlg_item(menu, id), 1) << id;
    WindowMessage m;
    // At most 20 messages are dispatched, so a window that keeps posting to itself cannot hang the
    // test.
    for (int i = 0; i < 20 && peek_message(m, nullptr, PM_REMOVE); ++i) dispatch_message(m);
  }
  void* main = nullptr;
  void* menu = nullptr;
};

TEST_F(CommandMenuTest, ButtonsSendTheirKeys) {
  EXPECT_EQ(is_window_visible(menu), 1);
  EXPECT_EQ(get_window_title(menu), "メニュー");
  EXPECT_EQ(get_dlg_item_text(menu, kMenuButtonZoom), "ｽﾞｰﾑ(&Z)");
  EXPECT_EQ(get_dlg_item_text(menu, kMenuButtonSave), "保存(&B)");
  const std::string keys = "RFZWS1234567890UDPCB";
  const auto& buttons = command_menu_buttons();
  ASSERT_EQ(buttons.size(), 20u);
  // The button order and the string run in step: the 18 keys from R to P (indexes 0 to 17) arrive
  // with the skip set, C and B (18 and 19) without it.
  for (size_t i = 0; i < buttons.size(); ++i) {
    g_sent.clear();
    press(buttons[i].id);
    ASSERT_EQ(g_sent.size(), 1u) << buttons[i].id;
    EXPECT_EQ(g_sent[0].key, uintptr_t(keys[i]));
    EXPECT_EQ(g_sent[0].lparam, 0);
    EXPECT_EQ(g_sent[0].skip, i < 18 ? 1 : 0) << buttons[i].id;
    EXPECT_EQ(PickState.skip_next_pick, 0);  // never left behind
  }
}

TEST_F(CommandMenuTest, FocusGoesBackToTheMainWindow) {
  set_focus(menu);
  press(IDOK);
  EXPECT_EQ(get_focus(), main);
  set_focus(menu);
  move_window(menu, 10, 10, 60, 300, 1);
  EXPECT_EQ(get_focus(), main);
}

TEST_F(CommandMenuTest, ZoomFromTheMenuTakesNoPickFromTheKeyboardDoes) {
  g_forward = true;
  make_work(8, 6, 1.0, 10.0, 0.0);
  WorkModel.state = 1;
  // The W key multiplies the scale by the expand rate from SetUp: 2.0 x 5.0 = 10.0.
  ViewState.scale = 2.0;
  // A pick that is taken keeps the cursor it had before; a skipped one keeps nothing.
  PickState.cursor.x = -12345;
  PickState.previous_cursor.x = 0;
  press(kMenuButtonEnlarge);  // W
  EXPECT_EQ(ViewState.scale, 10.0);
  EXPECT_EQ(PickState.previous_cursor.x, 0);
  send_message(main, WM_KEYDOWN, 'W', 0);
  EXPECT_EQ(PickState.previous_cursor.x, -12345);
  // A key that picks nothing leaves no skip: the next pick is taken.
  press(kMenuButtonView1);  // 1
  EXPECT_FLOAT_EQ(DefineSettings.view_angle_a, 225.0f);
  // A value other than the -12345 already stored, so that a match can only come from this pick.
  PickState.cursor.x = -54321;
  int col = 0, row = 0;
  pick_node_under_cursor(main, col, row);
  EXPECT_EQ(PickState.previous_cursor.x, -54321);
}

}  // namespace
