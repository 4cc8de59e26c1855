// The re-read of definition files changed on disk, through the same reads and apply steps
// as start-up.
#include "app/definition_loads.h"
#include "config/definition_files.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "config/settings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/side_effects.h"

namespace {

// 1 when the file was read and its write time is no longer the one seen then.
bool changed(int state, const std::string& path, int64_t seen) {
  if (state != 1 || path.empty()) return false;
  const int64_t now = file_write_time_ns(path);
  if (now < 0) return false;
  return now != seen;
}

}  // namespace

int reload_changed_definition_files(void*) {
  SideEffects.events.push_back("reload-definitions");
  if (current_folder() != AppPaths.start_folder) return 0;
  DefinitionFiles.reload_guard = 2;
  int reread = 0;
  if (changed(DefinitionFiles.ttl_state, DefinitionFiles.ttl_path, DefinitionFiles.ttl_time) ||
      changed(DefinitionFiles.atl_state, DefinitionFiles.atl_path, DefinitionFiles.atl_time)) {
    load_tool_table();
    ++reread;
  }
  if (changed(DefinitionFiles.ctl_state, DefinitionFiles.ctl_path, DefinitionFiles.ctl_time)) {
    load_ctl_file();
    ++reread;
  }
  if (changed(DefinitionFiles.mtl_state, DefinitionFiles.mtl_path, DefinitionFiles.mtl_time)) {
    read_mtl_file();
    ++reread;
  }
  DefinitionFiles.reload_guard = 1;
  return reread;
}
