// Every template of the program by its id.
#include "resources/resources.h"

// Looks an id up by linear search, first among the six single templates, then in the three groups.
// The first match wins, and the result points at the listed template itself, not a copy.
const DialogTemplate* program_dialog_template(int id) {
  const DialogTemplate* singles[] = {
      &progress_dialog_template(), &color_dialog_template(), &discoloration_dialog_template(),
      &command_menu_template(),    &tool_display_template(), &version_dialog_template()};
  for (const DialogTemplate* t : singles)
    if (t->id == id) return t;
  for (const auto* group :
       {&settings_dialog_templates(), &work_dialog_templates(), &basic_model_dialog_templates()})
    for (const DialogTemplate& t : *group)
      if (t.id == id) return &t;
  return nullptr;
}
