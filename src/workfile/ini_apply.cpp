#include "workfile/ini_apply.h"

#include "records/config_settings.h"
#include "records/workfile.h"

void apply_ini_workfile_settings() {
  const DmfDataSettingsRecord& d = DmfDataSettings;
  if (!d.basic_model_path.empty()) BasicModel.file_name = d.basic_model_path;
}
