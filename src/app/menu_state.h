// The main menu's check marks and grey states: the settings shown as marks, the positions
// greyed while a run goes on, the NC-data items enabled by a selection. The menu bar's
// pop-ups by position: 0 NC data, 1 Work, 2 Machining, 3 Setting files, 4 Display,
// 5 Options, 6 Output, 7 Help.
#pragma once

constexpr int kMenuBarNcData = 0, kMenuBarWork = 1, kMenuBarMachining = 2,
              kMenuBarSettingFiles = 3, kMenuBarDisplay = 4, kMenuBarOptions = 5;

// The items that need NC data, enabled by the first selection (the report, the editor, the
// runs, the fast runs, the optimised output and one simulator item per loaded slot).
void enable_nc_menu_items(void* main_menu);

// Enables the Work-menu items that need a work (the pen colour removal only in pen colour
// mode, the removed volume only with the undo copy, the difference paint only with a
// basic-model name) and one modifier item per loaded slot; recorded as "menus:work-enabled".
void enable_work_menu_items();
// Greys again what enable_work_menu_items enabled (a definition that ended without a grid).
void grey_work_menu_items(void* main_menu);
