// Stand-ins of the work-file operations that the load and save commands call and that are
// built later: flip and press, the swing and reverse
// dialogs, the loader and saver plug-ins and the Work-menu enabling.
// Each does what is said below until it is built.
#pragma once
#include <string>

// The swing dialog (235: axis, centre, angle into RotarySettings) until it is built: with a
// display it answers Cancel (0); headless, the scripted result (OK keeps RotarySettings as
// the caller left them).
int rotary_dialog(void* owner);
// The first held loader plug-in slot (0 to 2) whose extension list matches the name, -1
// none; and the saver plug-in save of a slot:
// PARAMETER, GETBASICMODEL (no basic model: nothing saved, "Please select!" when not
// unattended), GETSAVELEVEL, SAVEWORK; 1 when SAVEWORK was called, 0 refused.
int match_loader_plugin_slot(const std::string& name);
int save_through_plugin(int slot, const std::string& path);
// Enables the Work-menu items that need a work (32820 only in pen colour mode, 32822 only
// with the undo copy, 32893 only with a basic-model name); recorded as "menus:work-enabled".
void enable_work_menu_items();
// The work definition dialogs 148 (two corners) and 275 (from the work-coordinate origin)
// until they are built: with a display both answer Cancel (0); headless, dialog_box of the
// unregistered template answers the scripted result (default 1: OK with the records as the
// caller left them).
int define_work_2points_dialog(void* owner);
int define_work_origin_dialog(void* owner);
// The removed-volume dialog 220 (shows the text), as 148 and 275 until it is built.
int removed_volume_dialog(void* owner, const std::string& text);
