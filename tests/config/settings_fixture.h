// Shared set-up of the INI reader tests: every record the reader touches back at its reset
// state, and an INI file written into a private folder that is the current folder.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/definition_loads.h"
#include "config/ini_values.h"
#include "config/tool_table.h"
#include "platform/side_effects.h"
#include "records/config_settings.h"
#include "records/reset.h"
#include "support/temp_dir.h"

inline void reset_settings_records() {
  free_tool_table();
  reset_all_records();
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
