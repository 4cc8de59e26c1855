/*
 * Copies INI settings into the work-model records.
 */
#include "workfile/ini_apply.h"

#include "records/config_settings.h"
#include "records/workfile.h"

void apply_ini_workfile_settings() {
  const DmfDataSettingsRecord& d = DmfDataSettings;
  double* box[6] = {&WorkBox.xmin, &WorkBox.ymin, &WorkBox.zmin,
                    &WorkBox.xmax, &WorkBox.ymax, &WorkBox.zmax};
  // A count of 4 replaces the minimum corner and xmax only; 0 leaves the whole box alone.
  for (int i = 0; i < d.initial_size_count && i < 6; ++i) *box[i] = d.initial_size[size_t(i)];
  if (!d.basic_model_path.empty()) BasicModel.file_name = d.basic_model_path;
  WorkFileNames.start_work_folder = d.work_folder;  // "Target_DMFdir" as read at start-up
}
