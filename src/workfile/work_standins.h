// Stand-ins of the work-file operations that the load and save commands call and that are
// built later: the loader and saver plug-ins and the Work-menu enabling.
// Each does what is said below until it is built.
#pragma once
#include <string>

// The first held loader plug-in slot (0 to 2) whose extension list matches the name, -1
// none; and the saver plug-in save of a slot:
// PARAMETER, GETBASICMODEL (no basic model: nothing saved, "Please select!" when not
// unattended), GETSAVELEVEL, SAVEWORK; 1 when SAVEWORK was called, 0 refused.
int match_loader_plugin_slot(const std::string& name);
int save_through_plugin(int slot, const std::string& path);
// Enables the Work-menu items that need a work (32820 only in pen colour mode, 32822 only
// with the undo copy, 32893 only with a basic-model name); recorded as "menus:work-enabled".
void enable_work_menu_items();
