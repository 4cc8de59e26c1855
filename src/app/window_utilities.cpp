#include "app/window_utilities.h"

#include <cstdio>

#include "app/app_state.h"
#include "app/shell_services.h"
#include "config/definitions.h"
#include "config/settings.h"
#include "engine/work_model.h"
#include "nc/nc_state.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "records/window.h"
#include "run/run_state.h"
#include "view/view_state.h"

std::string cut_utf8(const std::string& text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t n = max_bytes;
  // Step back over continuation bytes so that no character is split.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

std::string file_title_of(const std::string& path, int with_extension) {
  std::string name = file_name_of_path(path);
  if (!with_extension) {
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
  }
  return cut_utf8(name, 127);
}

namespace {

char check_letter(int value, const char* letters) {
  return value >= 0 && value <= 3 ? letters[value] : 'S';
}

}  // namespace

std::string compose_window_title(int& unchanged) {
  unchanged = 0;
  const bool en = AppState.english_ui != 0;
  if (RunState.external_wait && (SyncSettings.sync_mode == 1 || SyncSettings.sync_mode == 2)) {
    unchanged = 1;
    return std::string();
  }
  std::string t = MachineDef.name;
  const bool waiting_for_file = RunState.resumable && RunState.external_wait;
  if (waiting_for_file) {
    if (RunState.pause_blink == 1) {
      const int i = RunState.wait_index;
      const int m = i >= 0 && i < int(WaitMCodeList.entries.size())
                        ? WaitMCodeList.entries[size_t(i)].m_code
                        : 0;
      char buf[32];
      std::snprintf(buf, sizeof buf, " - M%d", m);
      t += buf;
    }
  } else {
    t += " - ";
    if (NcSelection.loaded > 0) t += file_title_of(NcSelection.path, 1);
    else t += en ? "Not Selected" : "NCデータ未選択";
    if (!CommandLineRequest.work_file.empty())
      t += "/" + file_title_of(CommandLineRequest.work_file, 1);
    t += "(" + file_title_of(DefinitionFiles.ttl_path, 0) + "," +
         file_title_of(DefinitionFiles.ctl_path, 0) + "," +
         file_title_of(DefinitionFiles.mtl_path, 0) + ")";
    if (WorkModel.state > 0) {
      if (DefineSettings.color_mode == 0) t += en ? " Pen Color" : " ペン色";
      else t += en ? " Cut Color" : " 方向色";
      if (GridView.mesh_step > 1) {
        t += en ? "/Skip:" : "/粗さ:";
        t += std::to_string(GridView.mesh_step - 1);
      }
      if (RunState.resumable && RunState.pause_blink == 1) {
        t += " --- ";
        if (CutterCompState.radius_interference) t += "OFFSET ALARM";
        else if (InterferenceLog.report_state != 0) t += en ? "INTERFERENCE" : "干渉";
        else t += en ? "STOP" : "停止中";
        t += "! (G or ESC)";
      }
    }
  }
  t += en ? "Check-" : " 干渉チェック-";
  t += check_letter(CheckModes.rapid, "NYSS");
  t += check_letter(CheckModes.arbor, "NOCY");
  t += check_letter(CheckModes.edge_length, "NOYS");
  t += check_letter(CheckModes.tip, "NOYS");
  return cut_utf8(t, 1023);
}

void update_window_title(void* main_window) {
  int unchanged = 0;
  const std::string title = compose_window_title(unchanged);
  if (!unchanged) set_window_title(main_window, title);
}

int mouse_in_rect(int left, int top, int right, int bottom) {
  const CursorPoint p = PickState.cursor;
  return p.x >= left && p.x < right && p.y >= top && p.y < bottom ? 1 : 0;
}

int restore_cursor(void* main_window, uintptr_t timer_id) {
  set_class_cursor(main_window, load_cursor(IDC_ARROW));
  set_window_cursor(nullptr);
  const int killed = kill_timer(main_window, timer_id);
  MouseState.cursor_override = 0;
  return killed;
}

void frame_adjust_for_os(int c, int b, int& x, int& y) {
  auto in = [c](int lo, int hi) {
    return (c >= lo && c <= hi) || (c >= lo + 100 && c <= hi + 100) ||
           (c >= lo + 200 && c <= hi + 200);
  };
  if (in(70, 99)) {
    x = 2;
    y = 7;
  } else if (in(60, 69)) {
    if (b > 4) {
      x = 3 - b;
      y = 9 - 3 * b;
    } else {
      x = 0;
      y = 0;
    }
  } else {
    x = 4 - b;
    y = 12 - 3 * b;
  }
}

int repost_deferred_messages() {
  if (DeferredMessages.kept.empty()) return 0;
  std::vector<WindowMessage> kept;
  kept.swap(DeferredMessages.kept);
  for (const WindowMessage& m : kept) {
    if (!is_window(m.window)) {
      if (m.message == WM_DROPFILES) drag_finish(m.wparam);
      continue;
    }
    post_message(m.window, m.message, m.wparam, m.lparam);
  }
  return int(kept.size());
}
