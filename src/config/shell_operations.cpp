/*
 * A no-op: load_message_file ignores its argument and returns at once.
 */
#include "config/shell_operations.h"

#include "platform/side_effects.h"

void load_message_file(void*) {}
