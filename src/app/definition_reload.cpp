// The re-read of definition files changed on disk, through the same reads and apply steps
// as start-up, each announced in a box.
#include <string>

#include "app/definition_loads.h"
#include "config/definition_files.h"
#include "engine/tool_profile.h"
#include "nc/outbound.h"
#include "platform/event_trace.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/view.h"
#include "config/settings.h"
#include "run/outbound.h"
#include "run/run_sounds.h"

namespace {

// A watched file (state 1) whose time or size is no longer the one seen at its read; a
// file that is gone counts as changed, so the read marks it missing.
bool changed(int state, const std::string& path, int64_t seen_time, int64_t seen_size) {
  if (state != 1 || path.empty()) return false;
  int64_t time = -1, size = -1;
  if (!file_stamp(path, &time, &size)) return true;
  return time != seen_time || size != seen_size;
}

void notice(const char* english, const char* japanese) {
  message_box(AppState.english_ui ? english : japanese, "QUARVE2000", MB_OK | MB_TOPMOST);
}

// A missing file's box names the path looked at on a line of its own, as the log line of
// unattended work does, with the cause after it when the file is there but was refused
// ("path: not a regular file").
void notice_missing(const char* english, const char* japanese, const std::string& path,
                    int error) {
  const std::string text = AppState.english_ui ? english : japanese;
  message_box(path.empty() ? text : text + "\n" + path + input_cause_suffix(error),
              "QUARVE2000", MB_OK | MB_TOPMOST);
}

void event_sound(int index) {
  if (DefineSettings.sound == 1 && !AppState.batch_mode) play_table_sound(index, SoundMode::once);
}

// The tool window, then the tool and the command panel on the screen.
void redraw_tool_views(void* window) {
  if (SaveSettings.view_t == 1) repaint_tool_window();
  if (WorkModel.state > 0 && DefineSettings.tool_display == 1) {
    begin_screen_dc(window);
    redraw_tool(ViewSurface.window_dc, ViewSurface.memory_dc, ToolPosition.data());
    draw_command_panel();
    end_screen_dc(window);
  }
}

std::string with_slash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool same_folder(const std::string& a, const std::string& b) {
  return with_slash(a) == with_slash(b);
}

}  // namespace

int reload_changed_definition_files(void* window) {
  trace_event("reload-definitions");
  // A run or a pause holds the tool and the controller's program; the recorded times stay,
  // so the first check after the run reads what changed meanwhile.
  if (RunState.run_mode > kRunIdle || RunState.resumable == 1) return 0;
  // Relative definition paths mean the start folder; full paths, compared exactly.
  if (!same_folder(current_folder(), AppPaths.start_folder)) return 0;
  DefinitionFilesRecord& d = DefinitionFiles;
  d.reload_guard = 2;
  int reread = 0;

  if (changed(d.ttl_state, d.ttl_path, d.ttl_time, d.ttl_size)) {
    notice("Because the TTL-file has been update, it reads.",
           "工具設定ファイルが更新されているので読み込みます。");
    load_tool_table();
    update_window_title(window);
    event_sound(SOUND_TOOLCHG);
    redraw_tool_views(window);
    ++reread;
  } else if (d.ttl_state == -1) {
    notice_missing("The TTL-file is not found.", "工具設定ファイルが見つかりません。", d.ttl_path,
                   d.ttl_error);
    d.ttl_state = 0;
  }

  if (changed(d.atl_state, d.atl_path, d.atl_time, d.atl_size)) {
    notice("Because the ATL-file has been update, it reads.",
           "アーバー定義ファイルが更新されているので読み込みます。");
    load_tool_table();
    update_window_title(window);
    event_sound(SOUND_TOOLCHG);
    if (SaveSettings.view_t == 1) repaint_tool_window();
    ++reread;
  }

  if (changed(d.ctl_state, d.ctl_path, d.ctl_time, d.ctl_size)) {
    notice("Because the CTL-file has been update, it reads.",
           "コントローラー定義ファイルが更新されているので読み込みます。");
    load_ctl_file();
    event_sound(SOUND_WORKSET);
    invalidate_window(window);
    update_window(window);
    ++reread;
  } else if (d.ctl_state == -1) {
    notice_missing("The CTL-file is not found.", "コントローラー定義ファイルが見つかりません。",
                   d.ctl_path, d.ctl_error);
    d.ctl_state = 0;
  }

  if (changed(d.mtl_state, d.mtl_path, d.mtl_time, d.mtl_size)) {
    notice("Because the MTL-file has been update, it reads.",
           "機械定義ファイルが更新されているので読み込みます。");
    read_mtl_file();
    set_current_tool(CurrentTool.number, 1, 0.0);
    set_current_tool(CurrentTool.number, 0, WorkModel.pitch);
    if (SyncPlugin.module) {
      begin_screen_dc(window);
      draw_command_panel();
      end_screen_dc(window);
    }
    update_window_title(window);
    event_sound(SOUND_WORKSET);
    redraw_tool_views(window);
    ++reread;
  } else if (d.mtl_state == -1) {
    notice_missing("The MTL-file is not found.", "機械定義ファイルが見つかりません。", d.mtl_path,
                   d.mtl_error);
    d.mtl_state = 0;
  }

  d.reload_guard = 1;
  return reread;
}
