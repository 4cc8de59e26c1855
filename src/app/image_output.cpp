/*
 * Saving an image and printing both take the view from the back buffer. Each asks for a
 * full-detail repaint, then draws the tool and the axis gizmo into that buffer, and last cuts out
 * the view rectangle as a PNG or as a page image. The overlays must follow the repaint, which
 * would otherwise cover them. Print settings stay in the shared PrintSetup record from one print
 * to the next.
 */
#include "app/image_output.h"

#include "app/file_dialogs.h"
#include "app/main_keys.h"
#include "platform/canvas.h"
#include "app/window_utilities.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/view.h"
#include "records/window.h"
#include "platform/print.h"
#include "records/workfile.h"
#include "run/outbound.h"
#include "view/gdi_resources.h"

int capture_to_png(void*, const std::string& file_name) {
  const PanelRect& v = ViewSurface.view_rect;
  return save_surface_png(ViewSurface.back_buffer, v.left, v.top, v.right, v.bottom, file_name);
}

void write_protect_box(void* window, const std::string& path) {
  message_box_owned(window, AppState.english_ui ? "Write protect" : "書き込み保護されています",
                    path, MB_OK | MB_ICONEXCLAMATION);
}

void image_save_command(void* window) {
  ViewState.redraw_all = 0;
  // 0 means that nothing was repainted, because the view was not thinned or the user declined.
  if (!redraw_view_full_detail(window)) set_cursor(GdiResources.wait_cursor);
  draw_view_overlays();
  std::string folder = DmfDataSettings.work_folder;
  std::string path = WorkFileNames.work_title;
  if (save_file_dialog(window, kSaveImage, folder, path) != 1) return;
  set_cursor(GdiResources.wait_cursor);
  const int written = capture_to_png(window, path);
  set_mode_cursor();
  if (!written) {
    write_protect_box(window, path);
    return;
  }
  // Reached only after a successful write, so a cancelled or failed save keeps the old proposal.
  WorkFileNames.work_title = file_title_of(path, 0);
}

void print_command(void* window) {
  redraw_view_full_detail(window);
  PrintSetupRecord& p = PrintSetup;
  // A failed fetch leaves fetched at 0, so the next print command tries again.
  if (!p.fetched) {
    p.settings = {};
    set_cursor(GdiResources.wait_cursor);
    const std::string title =
        WorkFileNames.work_title.empty() ? std::string("QUARVE2000") : WorkFileNames.work_title;
    std::string folder = DmfDataSettings.work_folder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    if (!print_fetch_default(p.settings, folder + title + ".pdf")) {
      set_mode_cursor();
      return;
    }
    // Set with the first fetch only; later prints do not force landscape again.
    p.settings.landscape = 1;
    p.fetched = 1;
  }
  set_cursor(GdiResources.wait_cursor);
  if (!print_dialog(window, p.settings)) {
    set_mode_cursor();
    return;
  }
  draw_view_overlays();
  const PanelRect& v = ViewSurface.view_rect;
  const int w = v.right - v.left, h = v.bottom - v.top;
  Surface image;
  if (w <= 0 || h <= 0 || !create_surface(image, w, h)) {
    set_mode_cursor();
    return;
  }
  blit(image, 0, 0, ViewSurface.back_buffer, v.left, v.top, w, h);
  // The back buffer is 96 dpi: integer products first, then the division truncates.
  const int width = int(int64_t(w) * p.settings.dpi_x / 96);
  // The height uses the vertical resolution: 500 rows at 600 dpi give 500 * 600 / 96 = 3125 device
  // dots.
  const int height = int(int64_t(h) * p.settings.dpi_y / 96);
  set_cursor(GdiResources.wait_cursor);
  print_pages(p.settings, "QUARVE2000", image, width, height);
  set_mode_cursor();
}
