// Headless spawn backend: records the requests and starts nothing.
#include "platform/side_effects.h"
#include "platform/spawn.h"

int spawn_program(const std::string& program, const std::vector<std::string>& args) {
  SideEffects.spawns.push_back({program, args});
  SideEffects.events.push_back("spawn:" + program);
  return 1;
}

int open_document(const std::string& path) {
  SideEffects.spawns.push_back({"", {path}});
  SideEffects.events.push_back("open:" + path);
  return 1;
}
