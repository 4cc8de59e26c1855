#include "platform/side_effects.h"

SideEffectRecord SideEffects;

void side_effects_reset() { SideEffects = SideEffectRecord{}; }
