// Dialog template 226, the command-menu window: twenty buttons in a column, a separator
// line above the last two. The procedure sets the caption and the labels.
#include "resources/resources.h"

const std::vector<CommandMenuButton>& command_menu_buttons() {
  static const std::vector<CommandMenuButton> all = {
      {165, 'R', 1}, {184, 'F', 1}, {223, 'Z', 1}, {218, 'W', 1}, {222, 'S', 1},
      {175, '1', 1}, {176, '2', 1}, {177, '3', 1}, {178, '4', 1}, {217, '5', 1},
      {214, '6', 1}, {215, '7', 1}, {216, '8', 1}, {219, '9', 1}, {224, '0', 1},
      {182, 'U', 1}, {183, 'D', 1}, {185, 'P', 1}, {221, 'C', 0}, {220, 'B', 0}};
  return all;
}

const DialogTemplate& command_menu_template() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = kDialogCommandMenu;
    d.caption = "メニュー";
    d.x = 0;
    d.y = 0;
    d.cx = 40;
    d.cy = 4 + 20 * 12 + 6;
    d.tool_window = 1;
    int y = 2;
    const auto& buttons = command_menu_buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (i == 18) {
        DialogControl line;
        line.kind = CONTROL_STATIC;
        line.id = -1;
        line.x = 4;
        line.y = y + 1;
        line.cx = 32;
        line.cy = 1;
        line.fill = 0x00808080;
        line.flags = DC_GROUP;
        d.controls.push_back(line);
        y += 4;
      }
      DialogControl c;
      c.kind = CONTROL_BUTTON;
      c.id = buttons[i].id;
      c.x = 4;
      c.y = y;
      c.cx = 32;
      c.cy = 12;
      c.flags = DC_GROUP;
      d.controls.push_back(c);
      y += 12;
    }
    return d;
  }();
  return t;
}
