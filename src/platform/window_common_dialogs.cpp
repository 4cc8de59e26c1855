// Common dialogs (file, colour, printer) and the clipboard.
#include "platform/window_common_dialogs.h"

#include <algorithm>
#include <string>

#include "platform/ascii.h"
#include "platform/side_effects.h"
#include "platform/window_internal.h"

namespace {

// What this program last put on the clipboard (headless, the clipboard itself).
struct ClipboardState {
  // Written on each set even when a backend has its own clipboard, but read back only when the
  // backend has no get_clipboard_text hook.
  std::string clipboard_text;
  // A width of 0 or less means that no image has been put here. Reads come from this copy, with or
  // without a backend.
  Surface clipboard_image;
};
ClipboardState g_clipboard;

}  // namespace

std::string filter_default_extension(const std::vector<std::string>& filters, int filter_index) {
  // Filters are description and pattern pairs, so index 1 reads element 1 and index 2 reads
  // element 3. An index below 1 is turned away on the next line before at is used.
  const size_t at = size_t(filter_index - 1) * 2 + 1;
  if (filter_index < 1 || at >= filters.size()) return "";
  const std::string& patterns = filters[at];
  const std::string first = patterns.substr(0, patterns.find(';'));
  if (first.size() < 3 || first.compare(0, 2, "*.") != 0) return "";
  std::string extension;
  for (char c : first.substr(2)) {
    // A wildcard or a second dot leaves no single extension to add: "*.dmf" gives "dmf", while
    // "*.*" and "*.tar.gz" give "".
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '.' || c == ' ' || c == '/')
      return "";
    extension += ascii_lower(c);
  }
  return extension;
}

std::string with_default_extension(const std::string& path, const std::string& extension) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The search starts at the second character, so a leading dot does not count as an extension:
  // ".work" under "dmf" becomes ".work.dmf". A path ending in "/" has no name and is returned as
  // it is.
  if (extension.empty() || name.empty() || name.find('.', 1) != std::string::npos) return path;
  return path + "." + extension;
}

namespace {

// The backend's dialog comes first; without one, the scripted queues answer. An empty scripted
// name stands for a cancelled dialog.
int chosen_file(void* owner, FileDialogRequest& request) {
  if (g_backend->file_dialog) return g_backend->file_dialog(owner, request);
  if (SideEffects.scripted_file_names.empty()) return 0;
  request.chosen = SideEffects.scripted_file_names.front();
  SideEffects.scripted_file_names.pop_front();
  if (!SideEffects.scripted_filter_indexes.empty()) {
    if (!request.chosen.empty()) request.filter_index = SideEffects.scripted_filter_indexes.front();
    // Removed even when the name was empty, so that a cancel uses up its filter index and the two
    // queues stay in step.
    SideEffects.scripted_filter_indexes.pop_front();
  }
  return request.chosen.empty() ? 0 : 1;
}

}  // namespace

void set_toolkit_language(int english) {
  if (g_backend->set_language) g_backend->set_language(english);
}

int file_dialog(void* owner, FileDialogRequest& request) {
  SideEffects.events.push_back(request.save ? "file-dialog:save" : "file-dialog:open");
  // Recorded before the dialog runs, so the entry holds the caller's filter index and not the one
  // chosen.
  SideEffects.file_dialogs.push_back({request.save, request.title, request.initial_folder,
                                      request.initial_name, request.accept_label,
                                      request.filters, request.filter_index});
  const int chosen = chosen_file(owner, request);
  // Uses the filter index as the dialog left it, so the extension follows the filter the user
  // picked.
  if (chosen == 1 && request.save)
    request.chosen = with_default_extension(
        request.chosen, filter_default_extension(request.filters, request.filter_index));
  return chosen;
}

int choose_color(void* owner, uint32_t& colorref, uint32_t custom_colors[16]) {
  SideEffects.events.push_back("color-dialog");
  if (g_backend->choose_color) return g_backend->choose_color(owner, colorref, custom_colors);
  SideEffectRecord::ColorChooserRecord r;
  r.initial = colorref;
  if (custom_colors) std::copy(custom_colors, custom_colors + 16, r.custom.begin());
  SideEffects.color_choosers.push_back(r);
  // Custom colours are handed back before the choice is looked at, so they change even when the
  // dialog then counts as cancelled. An entry is used up also when the caller passed no array.
  if (!SideEffects.scripted_custom_colors.empty()) {
    if (custom_colors) {
      const auto& kept = SideEffects.scripted_custom_colors.front();
      std::copy(kept.begin(), kept.end(), custom_colors);
    }
    SideEffects.scripted_custom_colors.pop_front();
  }
  if (SideEffects.scripted_colors.empty()) return 0;
  colorref = SideEffects.scripted_colors.front();
  SideEffects.scripted_colors.pop_front();
  return 1;
}

int print_dialog(void*) {
  SideEffects.events.push_back("print-dialog");
  return 0;
}

int set_clipboard_text(const std::string& text) {
  g_clipboard.clipboard_text = text;
  // The local copy is already stored, so a backend failure is reported but does not undo it.
  if (g_backend->set_clipboard_text) return g_backend->set_clipboard_text(text);
  return 1;
}

std::string get_clipboard_text() {
  if (g_backend->get_clipboard_text) return g_backend->get_clipboard_text();
  return g_clipboard.clipboard_text;
}

int set_clipboard_image(const Surface& image) {
  g_clipboard.clipboard_image = image;
  SideEffects.events.push_back("clipboard:image");
  if (g_backend->set_clipboard_image) return g_backend->set_clipboard_image(image);
  return 1;
}

int get_clipboard_image(Surface& out) {
  if (g_clipboard.clipboard_image.width <= 0) return 0;
  out = g_clipboard.clipboard_image;
  return 1;
}

// Drops both the text and the image kept here; a backend's own clipboard is not touched.
void reset_clipboard_state() { g_clipboard = ClipboardState{}; }
