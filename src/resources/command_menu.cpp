// The template of the command-menu window: twenty buttons in a column, a separator line
// above the last two. The procedure sets the caption and the labels.
#include "resources/command_menu.h"

// Lists the command-menu buttons and builds the window's template from that list, top to bottom in
// list order. Only the id of an entry goes into the template; the button texts stay unset here.
// Both the list and the template are made once, on first use, and then shared by reference.
const std::vector<CommandMenuButton>& command_menu_buttons() {
  static const std::vector<CommandMenuButton> all = {
      {kMenuButtonInitial, 'R', 1},     {kMenuButtonFit, 'F', 1},        {kMenuButtonZoom, 'Z', 1},
      {kMenuButtonEnlarge, 'W', 1},     {kMenuButtonShrink, 'S', 1},     {kMenuButtonView1, '1', 1},
      {kMenuButtonView2, '2', 1},       {kMenuButtonView3, '3', 1},      {kMenuButtonView4, '4', 1},
      {kMenuButtonTurnMinus15, '5', 1}, {kMenuButtonTurnPlus15, '6', 1}, {kMenuButtonBack, '7', 1},
      {kMenuButtonXz, '8', 1},          {kMenuButtonYz, '9', 1},         {kMenuButtonXy, '0', 1},
      {kMenuButtonUpper, 'U', 1},       {kMenuButtonLower, 'D', 1},      {kMenuButtonDraw, 'P', 1},
      {kMenuButtonUndo, 'C', 0},        {kMenuButtonSave, 'B', 0}};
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
    // The 20 is the number of buttons and must follow the list. The last button ends at y 246 (2 +
    // 20 * 12 + 4 for the separator), which leaves 4 of the 250 units below it.
    d.cy = 4 + 20 * 12 + 6;
    d.tool_window = 1;
    int y = 2;
    const auto& buttons = command_menu_buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
      // The index is fixed, so a button added or removed before the last two entries shifts the
      // separator unless 18 changes too. The line lies at y 219, between the button ending at 218
      // and the next at 222.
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
