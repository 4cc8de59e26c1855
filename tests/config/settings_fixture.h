// Shared set-up of the INI reader tests: every record the reader touches back at its reset
// state, and an INI file written into a private folder that is the current folder.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/definition_loads.h"
#include "config/ini_values.h"
#include "config/tool_table.h"
#include "platform/side_effects.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_hand_tool.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/view.h"
#include "records/workfile.h"
#include "support/temp_dir.h"

inline void reset_settings_records() {
  AppPaths = {};
  TableSettings = {};
  DmfDataSettings = {};
  NcDataSettings = {};
  OutputDataSettings = {};
  OptimizeSettings = {};
  ExecEditorSettings = {};
  ExecSelfSettings = {};
  MouseSettings = {};
  SaveSettings = {};
  SyncSettings = {};
  DefineSettings = {};
  HandToolParams = {};
  ColorTable = {};
  DefinitionFiles = {};
  free_tool_table();
  ToolTable = {};
  AppState = {};
  CommandLineRequest = {};
  SpecifiedPoint = {};
  EditorHooks = {};
  WorkModel = {};
  CutWorkerPool = {};
  CheckModes = {};
  ToolPosition = {};
  ViewState = {};
  CommandPanel = {};
  WorkBox = {};
  BasicModel = {};
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_settings_records(); }
  void TearDown() override { reset_settings_records(); }

  // Writes quarve.ini with the given text into the current (private) folder and reads it.
  int read(const std::string& ini_text) {
    dir.write("quarve.ini", ini_text);
    AppPaths.ini_name = "quarve.ini";
    return load_ini_settings();
  }

  TempDir dir;
  ScopedCwd cwd{dir.path};
};
