#include "platform/side_effects.h"

#include "platform/window.h"

SideEffectRecord SideEffects;

void side_effects_reset() {
  window_layer_reset();
  SideEffects = SideEffectRecord{};
}

int side_effect_event_index(const std::string& text, int from) {
  const auto& e = SideEffects.events;
  for (size_t i = from < 0 ? 0 : size_t(from); i < e.size(); ++i)
    if (e[i] == text) return int(i);
  return -1;
}
