// The template of the command-menu window and its buttons.
#pragma once
#include <vector>

#include "platform/window.h"
#include "records/dialog_ids.h"

// The command-menu window's twenty buttons, top to bottom: the initial view, the fit, the
// zoom, enlarge and shrink, the four quadrant views, -15 and +15 degrees, the back, XZ, YZ
// and XY views, the upper and lower side, draw, and (below a line) undo and save.
enum CommandMenuControl : int {
  kMenuButtonInitial = 165,
  kMenuButtonFit = 184,
  kMenuButtonZoom = 223,
  kMenuButtonEnlarge = 218,
  kMenuButtonShrink = 222,
  kMenuButtonView1 = 175,
  kMenuButtonView2 = 176,
  kMenuButtonView3 = 177,
  kMenuButtonView4 = 178,
  kMenuButtonTurnMinus15 = 217,
  kMenuButtonTurnPlus15 = 214,
  kMenuButtonBack = 215,
  kMenuButtonXz = 216,
  kMenuButtonYz = 219,
  kMenuButtonXy = 224,
  kMenuButtonUpper = 182,
  kMenuButtonLower = 183,
  kMenuButtonDraw = 185,
  kMenuButtonUndo = 221,
  kMenuButtonSave = 220,
};

// The buttons top to bottom: id, the key each sends to the main window and whether the
// press first sets the pick skip.
struct CommandMenuButton {
  int id;
  int key;
  int skips_pick;
};
const std::vector<CommandMenuButton>& command_menu_buttons();
// The template kDialogCommandMenu.
const DialogTemplate& command_menu_template();
