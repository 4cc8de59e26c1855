// The program's resources as data: menu 109 (the main menu), the right-button tool menu,
// accelerator table 109, string 109 (the window class name), the pictures (the tool
// menu's bitmaps, the cursors, icons 107 and 209) and the dialog templates.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/window.h"
#include "records/config_settings.h"

constexpr int kMenuMain = 109;
constexpr int kAcceleratorsMain = 109;
constexpr int kStringClassName = 109;
constexpr int kIconMain = 107;
constexpr int kDialogProgress = 222;
constexpr int kDialogAutoResize = 127, kDialogExpandRate = 162, kDialogHandToolParams = 137,
              kDialogInitialCondition = 207, kDialogPitch = 139,
              kDialogOptimizeNcSettings = 227, kDialogControlPoint = 155,
              kDialogBasisPoint = 225, kDialogOffsetCodes = 234,
              kDialogWorkCoordinates = 263;
constexpr int kDialogVersion = 103, kDialogColors = 218, kDialogDiscoloration = 217,
              kDialogCommandMenu = 226, kDialogToolDisplay = 214;
// The tool display's buttons: "1-st", "Editor", "Change".
constexpr int kToolFirstButton = 1016, kToolEditorButton = 1015, kToolChangeButton = 1017;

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
// Dialog template 222, the progress dialog: a smooth bar 1037 and a centred text 1053.
const DialogTemplate& progress_dialog_template();
// The settings dialogs' templates: 127, 162, 137, 207, 139, 227, 155, 225, 234 and 263
// (Japanese texts; their procedures set the English ones).
const std::vector<DialogTemplate>& settings_dialog_templates();
// The colours of dialog 218: button, swatch, ColorTable index and the two labels.
struct ColorDialogEntry {
  int button, swatch, color;
  const char* japanese;
  const char* english;
};
const std::vector<ColorDialogEntry>& color_dialog_entries();
// Dialog templates 218 (colour settings) and 217 (discoloration band).
const DialogTemplate& color_dialog_template();
const DialogTemplate& discoloration_dialog_template();
// The buttons of dialog 226 top to bottom: id, the key each sends to the main window and
// whether the press first sets the pick skip.
struct CommandMenuButton {
  int id;
  int key;
  int skips_pick;
};
const std::vector<CommandMenuButton>& command_menu_buttons();
// Dialog template 226, the command-menu window.
const DialogTemplate& command_menu_template();
// Dialog template 214, the tool display: a 660 x 200 pixel client, its three buttons under
// the parameter column.
const DialogTemplate& tool_display_template();
// Dialog template 103, the version and environment dialog.
const DialogTemplate& version_dialog_template();
// The Work-menu edit dialogs: rotation and mirror 223, move 224, XYZ cut 216, the pen
// colour to clear 219, the offset 201 and the flip and press 159 (Japanese texts; their
// procedures set the English ones).
constexpr int kDialogRotateMirror = 223, kDialogMoveWork = 224, kDialogXyzCut = 216,
              kDialogClearPen = 219, kDialogOffset = 201, kDialogReverse = 159;
// With them: the work definitions 148 (two corners) and 275 (from the origin), the axis
// swing 235, the optional block skip 236, the removed volume 220 and the emphasis 272.
constexpr int kDialogDefineTwoPoints = 148, kDialogDefineFromOrigin = 275, kDialogRotary = 235,
              kDialogOptionalBlockSkip = 236, kDialogRemovedVolume = 220, kDialogEmphasis = 272;
const std::vector<DialogTemplate>& work_dialog_templates();
// The difference paint 271, the merge 273 and the thinning 274 dialogs (Japanese texts).
constexpr int kDialogDifferencePaint = 271, kDialogMerge = 273, kDialogThinning = 274;
const std::vector<DialogTemplate>& basic_model_dialog_templates();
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
