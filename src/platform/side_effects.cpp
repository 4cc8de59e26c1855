/*
 * Holds the one global record that recording code appends to and tests read or script, with
 * lookups by event text, template id and control id. A lookup that finds nothing gives -1 or a
 * shared empty record, so callers need no null check.
 */
#include "platform/side_effects.h"

#include "platform/spawn.h"
#include "platform/window.h"

SideEffectRecord SideEffects;

void side_effects_reset() {
  window_layer_reset();
  // Follows the window layer reset, because this call only zeroes the timer id and does not kill
  // the timer.
  forget_watched_openers();
  SideEffects = SideEffectRecord{};
}

int side_effect_event_index(const std::string& text, int from) {
  const auto& e = SideEffects.events;
  for (size_t i = from < 0 ? 0 : size_t(from); i < e.size(); ++i)
    if (e[i] == text) return int(i);
  return -1;
}

namespace {
const ControlRecord kNoControl{};
const DialogRecord kNoDialog{};
}  // namespace

const ControlRecord& DialogRecord::control(int id) const {
  for (const ControlRecord& c : controls)
    if (c.id == id) return c;
  return kNoControl;
}

const ControlRecord& DialogRecord::read(int id, int n) const {
  for (const ControlRecord& c : reads)
    if (c.id == id && n-- == 0) return c;
  return kNoControl;
}

void script_dialog(int template_id, std::vector<DialogStep> steps) {
  SideEffects.scripted_dialogs[template_id].push_back(std::move(steps));
}

const DialogRecord& last_dialog(int template_id) {
  const auto& d = SideEffects.dialogs;
  for (auto it = d.rbegin(); it != d.rend(); ++it)
    if (it->template_id == template_id) return *it;
  return kNoDialog;
}
