/*
 * Hands the values read from the INI over to the engine; an unread pitch keeps what WorkModel
 * already holds.
 */
#include "engine/ini_apply.h"

#include "records/config_settings.h"
#include "records/engine.h"

void apply_ini_engine_settings() {
  const DefineSettingsRecord& d = DefineSettings;
  if (d.work_pitch_read) WorkModel.pitch = d.work_pitch;
  CutWorkerPool.cut_threads = d.cut_threads;
  CutWorkerPool.dilation_bands = d.dilation_bands;
  CutWorkerPool.dilation_threads = d.dilation_threads;
}
