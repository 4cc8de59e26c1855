// The plug-in host: binding the libraries at start-up, starting them with the main window,
// their release entries at window destruction and unloading them at the end.
#pragma once
#include <string>

// Binds every plug-in library found, kinds in the order read, sim, load, mod, save,
// NC-comment, editor, sync, then asks the read, loader and saver plug-ins for their
// extension lists and the read plug-ins for their path colours. A file that does not
// load, is no plug-in of its kind or lacks a required entry is released with a stderr line.
void load_plugins();
// Calls the start entries; a plug-in that refuses is released and its entries cleared.
// The accepted ones give their names; the simulator, modifier and NC-comment plug-ins get
// their menu items in the menu bar (pop-ups 2, 1 and 3). english is AppState.english_ui.
void init_plugins(void* main_window, void* main_menu, int english_ui);
// FREE of every started plug-in, kinds and slots in order, then the NC-comment and sync
// plug-ins; every entry but the editor's is cleared afterwards, so nothing is called later.
void call_plugin_free_entries();
// Releases every library still held and clears its entries.
void unload_plugins();
// Releases the editor plug-in, clears its entries and reads EXEC_OPTION of [ExecEditor]
// again (the plug-in may have rewritten it at start-up).
void unload_editor_plugin();
// A simulator menu name with the suffix of its key (slot 0 " or F8", slot 1 " or F9", in
// Japanese with "キー"; slot 2 none), cut so that text and terminator fit 50 bytes and the
// text ends on a whole UTF-8 character.
std::string simulator_menu_text(const std::string& name, int slot, int english);
// Text of a plug-in's out-buffer: up to its first NUL within size bytes, cut back to a
// whole UTF-8 character.
std::string plugin_text(const char* buffer, size_t size);
