#include "app/definition_loads.h"

#include "config/definition_files.h"
#include "config/settings.h"
#include "engine/tool_table_apply.h"
#include "nc/controller_apply.h"
#include "view/command_panel.h"

int load_ini_settings() {
  int result = read_ini_settings();
  apply_ini_settings();
  return result;
}

int load_tool_table() {
  int result = read_tool_table();
  if (result == 1) apply_tool_table();
  return result;
}

int load_ctl_file() {
  int result = read_ctl_file();
  apply_controller_settings();
  return result;
}
