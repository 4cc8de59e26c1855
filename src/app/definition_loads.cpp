#include "app/definition_loads.h"

#include <cstdio>
#include <string>

#include "config/definition_files.h"
#include "config/message_file.h"
#include "config/settings.h"
#include "engine/ini_apply.h"
#include "engine/tool_table_apply.h"
#include "nc/controller_apply.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_hand_tool.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "run/outbound.h"
#include "engine/outbound.h"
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

int report_unread_definition_files() {
  const CommandLineRequestRecord& r = CommandLineRequest;
  if (!(AppState.batch_mode || r.exit_after_run) || !r.nc_given) return 0;
  DefinitionFilesRecord& d = DefinitionFiles;
  const bool en = AppState.english_ui != 0;
  struct Unread {
    const std::string& path;
    bool unread;
    int* state;  // the file's load state, set to "missing and reported" once logged
    const char* english;
    const char* japanese;
    int error;  // the cause after the message when the file was refused for its kind
  };
  bool any_tool = false;
  for (size_t p = 1; p < ToolTable.tools.size(); ++p)
    any_tool = any_tool || ToolTable.tools[p].defined == 1;
  const Unread files[] = {
      {d.ttl_path, d.ttl_state == -1, &d.ttl_state, "The TTL-file is not found.",
       "工具設定ファイルが見つかりません。", d.ttl_error},
      {d.ttl_path, d.ttl_state == 1 && !any_tool, nullptr, "The TTL-file defines no tool.",
       "工具設定ファイルに工具が定義されていません。", 0},
      {d.ctl_path, d.ctl_state == -1, &d.ctl_state, "The CTL-file is not found.",
       "コントローラー定義ファイルが見つかりません。", d.ctl_error},
      {d.mtl_path, d.mtl_state == -1, &d.mtl_state, "The MTL-file is not found.",
       "機械定義ファイルが見つかりません。", d.mtl_error},
  };
  int reported = 0;
  for (const Unread& f : files) {
    if (!f.unread) continue;
    open_log_file();
    write_log_line((f.path + " - " + (en ? f.english : f.japanese) +
                    input_cause_suffix(f.error) + "\n")
                       .c_str());
    close_log_file();
    // Missing and reported: the log's line says it, so no box says it once more.
    if (f.state) *f.state = 0;
    ++reported;
  }
  if (reported && AppState.exit_code == 0) AppState.exit_code = 1;
  return reported;
}

namespace {

// A message file that is no regular file: the interface stays as it is, and the refusal is
// said with the cause and fails the exit status: in unattended work in the log (which says
// it on stderr too), else in a box, or without a display on stderr.
void report_refused_message_file(const std::string& path) {
  const CommandLineRequestRecord& r = CommandLineRequest;
  const std::string text =
      AppState.english_ui ? "The message file cannot be read." : "メッセージファイルを読めません。";
  const std::string cause = file_error_text(kNotRegularFile);
  if (AppState.batch_mode || r.exit_after_run || r.report_mode >= 5) {
    open_log_file();
    write_log_line((path + " - " + text + input_cause_suffix(kNotRegularFile) + "\n").c_str());
    close_log_file();
  } else if (window_backend_has_display()) {
    message_box(text + "\n" + cause, path, MB_OK | MB_TOPMOST);
  } else {
    std::fprintf(stderr, "quarve: %s - %s: %s\n", path.c_str(), text.c_str(), cause.c_str());
  }
  if (AppState.exit_code == 0) AppState.exit_code = 1;
}

}  // namespace

void load_message_file(void* main_menu) {
  MessageFileTexts texts;
  std::string path;
  const int read = read_message_file(main_menu, texts, &path);
  if (read < 0) report_refused_message_file(absolute_path(path));
  if (read != 1) return;
  AppState.english_ui = 1;
  apply_message_file_labels(texts);
}
