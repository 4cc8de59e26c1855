// The program's resources as data: menu 109 (the main menu), the right-button tool menu,
// accelerator table 109, string 109 (the window class name), the pictures (the tool
// menu's bitmaps, the cursors, icons 107 and 209) and the dialog templates. Each file of
// templates has its header with the names of their controls; this one includes them all.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/window.h"
#include "records/config_settings.h"
#include "records/dialog_ids.h"
#include "resources/basic_model_dialogs.h"
#include "resources/color_dialogs.h"
#include "resources/command_menu.h"
#include "resources/settings_dialogs.h"
#include "resources/tool_display_dialog.h"
#include "resources/version_dialog.h"
#include "resources/work_dialogs.h"

constexpr int kMenuMain = 109;
constexpr int kAcceleratorsMain = 109;
constexpr int kStringClassName = 109;
constexpr int kIconMain = 107;

// Menu 109 with its eight pop-ups, in menu-bar order. Items that need NC data start
// greyed.
const std::vector<MenuTemplateItem>& main_menu_template();
// The right-button tool menu: eleven bitmap items, each followed by a separator except the
// last; the sixth starts a new column with a bar. Each item's text is the tool's Japanese
// name; tool_popup_english_name gives the English one ("" for another command).
const std::vector<MenuTemplateItem>& tool_popup_template();
std::string tool_popup_english_name(unsigned command);
// Accelerator table 109: Alt+"?" and Alt+"/" send kCmdVersion.
const std::vector<Accelerator>& main_accelerators();
// String resources by id ("" when unknown): 109 is "QUARVE".
std::string load_string_resource(int id);
// The template kDialogProgress, the progress display: a smooth bar and a centred text
// (records/dialog_ids.h names both).
const DialogTemplate& progress_dialog_template();
// The program's template of this id among all of the headers above (null for none).
const DialogTemplate* program_dialog_template(int id);

// The program's pictures, kept as XPM text in src/resources/pictures/ (one character a
// pixel, the colours "#RRGGBB" or "None"; a cursor's header also gives its hot spot).
// decode_xpm: 0xAARRGGBB pixels, alpha 0 where the picture is transparent; 1, or 0 with
// an empty surface when the text is malformed or a side exceeds kMaxPictureSide.
constexpr int kMaxPictureSide = 256;
int decode_xpm(const char* const* lines, size_t count, Surface& out, int& hot_x, int& hot_y);
struct PictureResource {
  int id = 0;
  Surface picture;
  int hot_x = 0, hot_y = 0;  // cursors: the point that acts
};
// The bitmaps of the tool menu (228, 154, 264, 155, 150, 260, 149, 270, 151, 152, 153), each
// 32 x 32 pixels.
const std::vector<PictureResource>& bitmap_resources();
// The program's cursors (238 to 255, 257, 258, 265, 266), each 32 x 32 with its hot spot.
const std::vector<PictureResource>& cursor_resources();
// Icon 107, the program's (the version dialog's icon 209 is the same picture), 32 x 32.
constexpr int kIconVersion = 209;
const Surface& main_icon();
