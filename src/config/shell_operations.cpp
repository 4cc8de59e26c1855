#include "config/shell_operations.h"

#include "platform/side_effects.h"

void load_message_file(void*) {}
void save_display_settings(void*) { SideEffects.events.push_back("save-display-settings"); }
