#include "app/definition_loads.h"

#include "config/definition_files.h"
#include "config/message_file.h"
#include "config/settings.h"
#include "engine/ini_apply.h"
#include "engine/tool_table_apply.h"
#include "nc/controller_apply.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_hand_tool.h"
#include "records/config_settings.h"
#include "records/view.h"
#include "run/ini_apply.h"
#include "view/command_panel.h"
#include "view/interface_labels.h"
#include "workfile/ini_apply.h"

namespace {

// The specified point of [Define]; a colour file the command line named is taken once.
void apply_ini_app_settings() {
  SpecifiedPoint = DefineSettings.specified_point;
  if (DefineSettings.color_file_taken) CommandLineRequest.color_file_given = 0;
}

}  // namespace

int load_ini_settings() {
  int result = read_ini_settings();
  apply_ini_workfile_settings();
  apply_ini_engine_settings();
  apply_ini_run_settings();
  apply_ini_settings();
  apply_ini_app_settings();
  return result;
}

int load_tool_table() {
  int result = read_tool_table();
  if (result == 1) {
    apply_tool_table(CommandLineRequest.initial_tool);
    ToolDisplay.state = 0;  // the tool display starts again on the new table
  }
  return result;
}

int load_ctl_file() {
  int result = read_ctl_file();
  apply_controller_settings();
  return result;
}

void load_message_file(void* main_menu) {
  MessageFileTexts texts;
  if (!read_message_file(main_menu, texts)) return;
  AppState.english_ui = 1;
  apply_message_file_labels(texts);
}
