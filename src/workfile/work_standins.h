// Stand-ins of the work-file operations that the load and save commands call and that are
// built later: STL import and export, VRML export, flip and press, the swing and reverse
// dialogs, the loader and saver plug-ins and the Work-menu enabling.
// Each does what is said below until it is built.
#pragma once
#include <string>

// STL kind of a file: 0 not recognised (2 text, 3 binary little-endian, 4 big-endian once
// built). For now every file is refused with 0.
int detect_stl_kind(const std::string& path);
// Reads an STL file of a known kind into a new work; for now 0 (nothing read).
int read_stl_work(const std::string& path, int kind);
// STL (output types 2 to 5) and VRML "ElevationGrid" writers; for now 0 (nothing written).
int write_stl_vrml(const std::string& path, int output_type);
int write_vrml_elevation_grid(const std::string& path);
// The swing dialog (235); for now it answers Cancel (0).
int rotary_dialog(void* owner);
// The loader plug-in slot (0 to 2) whose extension list matches the name, -1 none; and the
// saver plug-in save of a slot (1 saved, 0 refused). No plug-in is bound yet: -1 and 0.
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
