// Shared set-up of the definition-file reader tests: every record the readers touch back
// at its reset state, and the files written into a private folder that is the current one.
#pragma once
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "app/definition_loads.h"
#include "config/definition_files.h"
#include "config/tool_table.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/reset.h"
#include "support/temp_dir.h"

inline void reset_definition_records() {
  free_tool_table();
  reset_all_records();
  AppState.batch_mode = 1;
  files_inject_commit_failures(0);
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
}

// Switches LC_ALL to a locale for the test's lifetime ("C" again afterwards).
struct ScopedLocale {
  explicit ScopedLocale(const char* name) { set = std::setlocale(LC_ALL, name) != nullptr; }
  ~ScopedLocale() { std::setlocale(LC_ALL, "C"); }
  bool set = false;
};

class DefinitionsTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_definition_records(); }
  void TearDown() override { reset_definition_records(); }

  std::string write(const std::string& name, const std::string& text) {
    dir.write(name, text);
    return dir.file(name);
  }
  int read_ctl(const std::string& text) {
    DefinitionFiles.ctl_path = write("test.ctl", text);
    return load_ctl_file();
  }
  int read_mtl(const std::string& text) {
    DefinitionFiles.mtl_path = write("test.mtl", text);
    return read_mtl_file();
  }
  // The tool table with MAX MAGAZINE `magazine`.
  int read_ttl(const std::string& text, int magazine = 20) {
    DefineSettings.max_magazine = magazine;
    if (!alloc_tool_table()) return 0;
    DefinitionFiles.ttl_path = write("test.ttl", text);
    return load_tool_table();
  }

  TempDir dir;
  ScopedCwd cwd{dir.path};
};
