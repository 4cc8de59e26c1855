#include "engine/ini_apply.h"

#include "records/config_settings.h"
#include "records/engine.h"

void apply_ini_engine_settings() {
  const DefineSettingsRecord& d = DefineSettings;
  if (d.work_pitch_read) WorkModel.pitch = d.work_pitch;
}
