// Common dialogs (file, colour, printer) and the clipboard.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"

struct FileDialogRequest {
  int save = 0;                      // 1 a save dialog
  std::string title;
  std::string initial_folder;
  std::string initial_name;
  std::vector<std::string> filters;  // "description", "pattern;pattern", pairs
  int filter_index = 1;              // 1-based, in and out (the filter chosen)
  std::string accept_label;          // the Accept button's text ("" the default)
  int overwrite_prompt = 1;          // save: ask before replacing a file
  std::string chosen;                // the full path chosen
};
// 1 when a file was chosen (its path in chosen). An open dialog takes only existing files.
// A save adds the chosen filter's extension to a name typed without one ("work1" under
// "*.DMF" becomes "work1.dmf"). Headless: recorded (SideEffects.file_dialogs), then the
// scripted name and filter index, else 0.
int file_dialog(void* owner, FileDialogRequest& request);
// The extension a save adds under filter filter_index (1-based) of a filter list: the first
// pattern's, in lower case without its dot ("*.DMF;*.STL" gives "dmf"); "" when that pattern
// names no plain extension ("*.*", "*") or there is no such filter.
std::string filter_default_extension(const std::vector<std::string>& filters, int filter_index);
// path with "." and the extension appended when its file name has no extension of its own
// (no "." after its first character); path as it is otherwise or for an empty extension.
std::string with_default_extension(const std::string& path, const std::string& extension);
// 1 when a colour was chosen (0x00BBGGRR in colorref). Headless: scripted, else 0.
int choose_color(void* owner, uint32_t& colorref, uint32_t custom_colors[16]);
// 1 when a printer was chosen. Headless: 0.
int print_dialog(void* owner);
// The language of the toolkit's own texts in the common dialogs and the boxes' standard
// buttons ("Look in:", "Cancel"): Japanese for english 0, else English. Headless: nothing.
void set_toolkit_language(int english);
int set_clipboard_text(const std::string& text);
std::string get_clipboard_text();
// Puts a copy of the image on the clipboard as a bitmap (headless: kept and recorded as
// "clipboard:image"); 1 when done.
int set_clipboard_image(const Surface& image);
// The image this program last put on the clipboard; 0 when none.
int get_clipboard_image(Surface& out);
