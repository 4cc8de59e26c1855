// Headless window backend: message boxes.
#include <cstdio>

#include "platform/side_effects.h"
#include "platform/window.h"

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
  int answer = message_box_default_answer(type);
  if (!SideEffects.scripted_box_answers.empty()) {
    answer = SideEffects.scripted_box_answers.front();
    SideEffects.scripted_box_answers.pop_front();
  }
  SideEffects.boxes.push_back({caption, text, type, answer});
  if (SideEffects.boxes_to_stderr) std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  return answer;
}
