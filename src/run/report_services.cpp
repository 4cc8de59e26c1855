#include "run/report_services.h"

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "config/settings.h"
#include "platform/paths.h"

namespace {

std::string title_with_suffix(const std::string& suffix) {
  std::string title = file_name_of_path(NcSelection.path);
  if (title.size() > 64) title.resize(64);
  const size_t dot = title.find('.');
  if (dot == std::string::npos) return title + "." + suffix;
  return title.substr(0, dot + 1) + suffix;
}

}  // namespace

std::string make_opt_nc_name(int naming_mode) {
  if (naming_mode == 0) return "OPTNC.NC";
  return title_with_suffix(OptimizeSettings.opt_nc_suffix);
}

std::string make_cut_data_name(int naming_mode, int cut_data_mode) {
  const bool text = cut_data_mode < 3;
  if (naming_mode == 0) return text ? "CUTDATA.TXT" : "CUTDATA.BIN";
  return title_with_suffix(text ? OptimizeSettings.cut_data_suffix_txt
                                : OptimizeSettings.cut_data_suffix_bin);
}

void write_paint_path_nc() {}
