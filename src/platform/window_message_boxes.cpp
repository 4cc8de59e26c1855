// Message boxes: the backend's box in our modal loop, or the headless answer.
#include "platform/window_message_boxes.h"

#include <cstdio>

#include "platform/ascii.h"
#include "platform/side_effects.h"
#include "platform/window_internal.h"

// Asks the user through the backend's box inside the modal loop, or takes the headless answer when
// the backend has no boxes, and records each box with its answer. The default answer comes from
// two fields of the type: the low four bits name the button set, bits 8 to 11 the default button.
// MB_YESNO | MB_DEFBUTTON2 is 0x104, so the second button gives IDNO.
int message_box_default_answer(unsigned type) {
  unsigned buttons = type & 0xF;
  int def = (type & 0xF00) >> 8;  // 0 first, 1 second, 2 third button
  switch (buttons) {
    case MB_OKCANCEL: return def == 1 ? IDCANCEL : IDOK;
    case MB_ABORTRETRYIGNORE: return def == 1 ? IDRETRY : def == 2 ? IDIGNORE : IDABORT;
    case MB_YESNOCANCEL: return def == 1 ? IDNO : def == 2 ? IDCANCEL : IDYES;
    case MB_YESNO: return def == 1 ? IDNO : IDYES;
    case MB_RETRYCANCEL: return def == 1 ? IDCANCEL : IDRETRY;
    default: return IDOK;
  }
}

int message_box(const std::string& text, const std::string& caption, unsigned type) {
  return message_box_owned(get_active_window(), text, caption, type);
}

int message_box_owned(void* owner, const std::string& text, const std::string& caption,
                      unsigned type) {
  SideEffects.events.push_back("box:" + caption);
  int answer = 0;
  if (g_backend->box_open) {
    if (int box = g_backend->box_open(owner, text, caption, type); box > 0) {
      // An answer of 0 means still open, so the loop runs until the backend reports a button.
      run_modal_loop(owner, [&] { return (answer = g_backend->box_answer(box)) != 0; });
      if (g_backend->box_close) g_backend->box_close(box);
    }
    // Reached with 0 when no box could be opened: the default button stands in.
    if (answer == 0) answer = message_box_default_answer(type);
  } else {
    // One line a box: "quarve: ", the caption and the text, its lines joined by " - ".
    if (SideEffects.boxes_to_stderr) {
      // Line breaks at both ends are dropped; a text of nothing else prints as empty.
      const size_t first = text.find_first_not_of("\r\n");
      const size_t last = text.find_last_not_of("\r\n");
      const std::string_view body =
          first == std::string::npos ? std::string_view()
                                     : std::string_view(text).substr(first, last - first + 1);
      std::fprintf(stderr, "quarve: %s: %s\n", caption.c_str(), one_line(body).c_str());
    }
    answer = headless_message_box(owner, type);
  }
  SideEffects.boxes.push_back({caption, text, type, answer});
  return answer;
}
