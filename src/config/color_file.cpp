// The colour file (".CTC"): one "KEY value" line per colour into the working copy.

#include <cstdio>
#include <string>

#include "config/outbound.h"
#include "config/settings.h"
#include "config/tokens.h"
#include "platform/files.h"
#include "records/config_settings.h"

namespace {

struct FileKey {
  const char* key;
  int working;  // index into the working copy
};
// Longer keys before the keys they begin with ("WORK COLOR2" before "WORK COLOR").
const FileKey kFileKeys[] = {
    {"WORK COLOR2", 8},        {"WORK COLOR", 0},          {"UP-CUT COLOR", 11},
    {"DOWN-CUT COLOR", 12},    {"VERTICAL-CUT COLOR", 10}, {"PENKI COLOR", 9},
    {"TOOL-TOP COLOR", 13},    {"TOOL-SIDE COLOR", 14},    {"ARBOR COLOR", 15},
    {"ATTACHMENT COLOR", 16},  {"TOP-PATH COLOR", 17},     {"CUT-PATH COLOR", 18},
    {"CONTROL-PATH COLOR", 19}, {"CONSTRUCTION COLOR", 20}, {"PLUS COLOR", 21},
    {"MINUS COLOR", 22},       {"BACKGROUND COLOR", 23},   {"PEN7 COLOR", 7},
    {"PEN6 COLOR", 6},         {"PEN5 COLOR", 5},          {"PEN4 COLOR", 4},
    {"PEN3 COLOR", 3},         {"PEN2 COLOR", 2},          {"PEN1 COLOR", 1}};

void apply_line(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  for (const FileKey& k : kFileKeys) {
    if (!begins_with_nocase(line.c_str(), k.key)) continue;
    // The value begins one separator character behind the key; a key at the line's end
    // has an empty value.
    const size_t at = std::string(k.key).size() + 1;
    const std::string value = at < line.size() ? line.substr(at) : std::string();
    parse_color_value(value.c_str(), ColorWorkingCopy[size_t(k.working)]);
    return;
  }
}

}  // namespace

int read_color_file(const std::string& path) {
  // Only a regular file is read: a folder opens but reads nothing, a pipe may never end.
  std::FILE* f = input_open(path);
  if (!f) return 0;
  copy_colors_to_working();
  // Lines of at most 255 bytes: a longer one is read in pieces, each taken as a line.
  char piece[256];
  while (read_line_piece(piece, int(sizeof piece), f)) apply_line(piece);
  std::fclose(f);
  return 1;
}

int read_color_file_changed(const std::string& path) {
  if (read_color_file(path) != 1) return -1;
  for (int i = 0; i < COLOR_WORKING_COUNT; ++i)
    if (ColorWorkingCopy[size_t(i)] != ColorTable[size_t(kColorWorkingOrder[size_t(i)])])
      return 1;
  return 0;
}
