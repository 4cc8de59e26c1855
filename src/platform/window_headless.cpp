// Headless window backend: message boxes to stderr, scripted dialogs, keys and foreground,
// and a record of every other window effect.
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
  SideEffects.events.push_back("box:" + caption);
  if (SideEffects.boxes_to_stderr) std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  return answer;
}

int16_t get_async_key_state(int vk) {
  if (vk < 0 || vk > 255) return 0;
  const size_t k = size_t(vk);
  const int read = ++SideEffects.key_reads[k];
  const bool tapped = SideEffects.key_tap_at_read[k] == read;
  return SideEffects.keys_down[k] || tapped ? int16_t(0x8000) : int16_t(0);
}

int is_foreground_window(void*) { return SideEffects.foreground ? 1 : 0; }

int set_foreground_window(void*) {
  ++SideEffects.foreground_requests;
  SideEffects.events.push_back("foreground");
  return 1;
}

void set_focus(void*) {
  ++SideEffects.focus_requests;
  SideEffects.events.push_back("focus");
}

intptr_t dialog_box(int template_id, void*, DialogProc) {
  intptr_t result = IDOK;
  if (!SideEffects.scripted_dialog_results.empty()) {
    result = SideEffects.scripted_dialog_results.front();
    SideEffects.scripted_dialog_results.pop_front();
  }
  SideEffects.dialogs.push_back({template_id, result});
  SideEffects.events.push_back("dialog:" + std::to_string(template_id));
  return result;
}

uintptr_t set_timer(void*, uintptr_t id, unsigned elapse_ms) {
  SideEffects.timers.push_back({id, elapse_ms, false});
  SideEffects.events.push_back("timer:" + std::to_string(id));
  return id;
}

int kill_timer(void*, uintptr_t id) {
  SideEffects.timers.push_back({id, 0, true});
  SideEffects.events.push_back("kill-timer:" + std::to_string(id));
  return 1;
}

void set_window_title(void*, const std::string& title) {
  SideEffects.titles.push_back(title);
  SideEffects.events.push_back("title:" + title);
}

void invalidate_window(void*) {
  ++SideEffects.invalidations;
  SideEffects.events.push_back("invalidate");
}

void update_window(void*) {
  ++SideEffects.updates;
  SideEffects.events.push_back("update");
}

void enable_menu_item(void*, unsigned id, int enabled) {
  SideEffects.menu_items[id].greyed = enabled ? 0 : 1;
}

void check_menu_item(void*, unsigned id, int checked) {
  SideEffects.menu_items[id].checked = checked ? 1 : 0;
}

void draw_menu_bar(void*) { ++SideEffects.menu_bar_draws; }

int menu_item_greyed(unsigned id) {
  auto it = SideEffects.menu_items.find(id);
  return it == SideEffects.menu_items.end() ? -1 : it->second.greyed;
}

int menu_item_checked(unsigned id) {
  auto it = SideEffects.menu_items.find(id);
  return it == SideEffects.menu_items.end() ? -1 : it->second.checked;
}

void set_window_cursor(void* cursor) {
  SideEffects.cursors.push_back(cursor);
  SideEffects.events.push_back("cursor");
}
