/*
 * Describes the system and its memory and shows both in a dialog. The system text and the
 * composition flags go into AppState, where other code reads them; os_code has to be filled before
 * the composition query, which derives its answer from it. The dialog fills every field when it
 * opens, then refreshes only the changing figures from a timer until OK or Cancel stops it. The
 * window listing serves both as a plain counter for that dialog and as a writer of a text file.
 */
#include "app/environment_report.h"

#include <cinttypes>
#include <cstdio>

#include "app/dialog_fields.h"
#include "app/dialog_procedures.h"
#include "app/start_up_services.h"
#include "app/window_utilities.h"
#include "engine/work_grid.h"
#include "platform/files.h"
#include "platform/spawn.h"
#include "platform/window.h"
#include "records/app.h"
#include "resources/resources.h"

std::string os_text(const SystemInfo& info) {
  std::string text = "Linux " + info.kernel_release;
  std::string distribution = info.pretty_name;
  // PRETTY_NAME wins outright; NAME and VERSION_ID are joined only when it is empty. The blank
  // goes in only after a name, so a version standing alone gets no leading blank.
  if (distribution.empty()) {
    distribution = info.name;
    if (!info.version_id.empty())
      distribution += (distribution.empty() ? "" : " ") + info.version_id;
  }
  if (!distribution.empty()) text += ", " + distribution;
  // The limit covers the whole text, so with a long distribution name it is the end of that name
  // that is lost, not the kernel release in front.
  return cut_utf8(text, 64);
}

// Run this before query_dwm_composition: the code 75 set here falls in its range 40 to 99 and
// makes composition_capable 1.
void describe_windows_version() {
  // The gates elsewhere read a modern system: message pump, dispatch, long names and the
  // composition ranges all take their newest path.
  AppState.os_code = 75;
  AppState.os_build = 19045;
  AppState.os_name = os_text(system_info());
  AppState.os_detail = "     ";
}

// The ranges include both ends: 75 gives 1, 120 gives 0. The file dialogs choose their filter and
// name handling by composition_capable, not by composition_enabled.
void query_dwm_composition() {
  const int code = AppState.os_code;
  AppState.composition_capable =
      ((code >= 40 && code <= 99) || (code >= 140 && code <= 199) || (code >= 240 && code <= 299))
          ? 1
          : 0;
  // No window manager library is loaded by name: composition counts as off.
  AppState.composition_enabled = 0;
}

void get_memory_status(double* phys_total, double* phys_avail, double* page_total,
                       double* page_avail, double* virt_total, double* virt_avail) {
  // One snapshot feeds all six figures, so totals and free amounts belong to the same moment. A
  // null pointer skips its figure.
  const SystemInfo s = system_info();
  // The shift drops the remainder: 2047 bytes count as 1 KB.
  auto kb = [](uint64_t bytes) { return double(bytes >> 10); };
  if (phys_total) *phys_total = kb(s.mem_total);
  if (phys_avail) *phys_avail = kb(s.mem_available);
  if (page_total) *page_total = kb(s.mem_total + s.swap_total);
  if (page_avail) *page_avail = kb(s.mem_available + s.swap_free);
  if (virt_total) *virt_total = kb(s.address_limit);
  // The values are unsigned, so a use above the limit would wrap to a huge number; it gives 0
  // instead.
  if (virt_avail)
    *virt_avail = kb(s.address_limit > s.address_used ? s.address_limit - s.address_used : 0);
}

int list_other_windows(void* own, int write_flag) {
  const std::string path = "otherwin.txt";
  TempOutput out;
  bool writing = false;
  if (write_flag) {
    writing = temp_output_open(out, path) == 1;
    if (!writing) {
      message_box(AppState.english_ui ? "Write protect" : "書き込み保護されています", path,
                  MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
    }
  }
  // Counting goes on when the file could not be opened; the return value does not depend on the
  // writing.
  int count = 0;
  for (void* w : top_level_windows()) {
    if (w == own) continue;
    ++count;
    if (writing) {
      const std::string line = "\"" + get_window_title(w) + "\" " + get_class_name(w) + "\n";
      std::fputs(line.c_str(), out.file);
    }
  }
  if (writing) {
    // The commit comes before the display, so the viewer is given the path only once the output is
    // in place.
    if (temp_output_commit(out) != 1) {
      message_box(AppState.english_ui ? "Write protect" : "書き込み保護されています", path,
                  MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
    } else if (!AppState.batch_mode) {
      show_document(nullptr, path, AppState.english_ui != 0);
    }
  }
  return count;
}

namespace {

std::string thousands(uint64_t value) {
  std::string digits = std::to_string(value);
  insert_thousands_separators(digits);
  return digits;
}

// The totals are written only with all set, when the dialog opens; the timer passes false and
// renews the free amounts and the count. The page file figures are not shown, hence the two nulls.
// The count passes write flag 0, so no tick writes a file or opens a box.
void show_memory(void* d, bool all) {
  double pt = 0, pa = 0, vt = 0, va = 0;
  get_memory_status(&pt, &pa, &vt, &va, nullptr, nullptr);
  if (all) set_dlg_item_text(d, kVersionPhysicalTotal, thousands(uint64_t(pt)));
  set_dlg_item_text(d, kVersionPhysicalFree, thousands(uint64_t(pa)));
  if (all) set_dlg_item_text(d, kVersionVirtualTotal, thousands(uint64_t(vt)));
  set_dlg_item_text(d, kVersionVirtualFree, thousands(uint64_t(va)));
  set_dlg_item_text(d, kVersionWindowCount,
                    std::to_string(list_other_windows(AppWindows.main_window, 0)));
}

}  // namespace

void register_version_dialog_template() { register_program_template(kDialogVersion); }

intptr_t version_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  switch (message) {
    case WM_INITDIALOG: {
      if (AppState.english_ui) set_window_title(d, "Version/Environment");
      set_dlg_item_text(d, kVersionProduct, std::string("QUARVE2000") + " " + "Professional");
      set_window_topmost(d, 1);
      if (AppState.wheel_mode == 1)
        set_dlg_item_text(d, kVersionWheel, "(Wheel Type/98)");
      else if (AppState.wheel_mode == 2)
        set_dlg_item_text(d, kVersionWheel, "(Wheel Type/NT)");
      const uint64_t bytes = work_grid_bytes();
      set_dlg_item_text(d, kVersionWorkSize,
                        bytes == 0 ? std::string("undefined ") : thousands(bytes >> 10));
      set_dlg_item_text(d, kVersionSystem, "OS: " + AppState.os_name);
      show_memory(d, true);
      set_timer(d, kVersionDialogTimer, 1000);
      return 1;
    }
    case WM_TIMER:
      // Ticks of another timer change nothing but are still answered with 1.
      if (wparam == kVersionDialogTimer) show_memory(d, false);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        // The timer is stopped before the dialog ends, so that no refresh is started for a closing
        // window.
        kill_timer(d, kVersionDialogTimer);
        end_dialog(d, LOWORD(wparam));
        return 1;
      }
      return 0;
    default: return 0;
  }
}
