#include "nc/subprograms.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "nc/nc_lexer.h"
#include "nc/outbound.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/run_reports.h"

namespace {

constexpr size_t kNameMax = 31;

// Pre-load states: 0 main program, 1 after the end of a program, 2 inside a sub-program.
enum PreloadState { kMain = 0, kAfterEnd = 1, kInSub = 2 };

bool first_word_starter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '(' || c == ';' || c == '\n';
}

// Position of the character that classifies a pre-loaded line, or -1. A leading N word is
// passed over.
int classifying_position(const char* line) {
  int p = 0;
  while (line[p] != '\0' && !first_word_starter(line[p])) ++p;
  if (line[p] == '\0') return -1;
  if (line[p] == 'N' || line[p] == 'n') {
    ++p;
    while (line[p] != '\0' && !is_word_end_char(line[p])) ++p;
    if (line[p] == '\0') return -1;
  }
  return p;
}

std::string numbered_name(const char* format, int n) {
  char name[24];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

// The folder sub-program files are looked up in: the NC file's folder.
std::string subprogram_folder() {
  if (!SubprogramStack.folder.empty()) return SubprogramStack.folder;
  return folder_of_path(NcSelection.path);
}

void clear_level(int level) {
  size_t l = size_t(level);
  if (SubprogramStack.files[l]) std::fclose(SubprogramStack.files[l]);
  SubprogramStack.files[l] = nullptr;
  SubprogramStack.in_memory[l] = 0;
  SubprogramStack.level_line[l] = 0;
  SubprogramStack.program_index[l] = 0;
  SubprogramStack.read_offset[l] = 0;
  SubprogramStack.line_run[l] = 0;
}

// 1 pushed; 0 no such file (the call is ignored); -1 a file there that is no regular
// file, which stops the program with its alarm (a pipe or a device could block or never
// end).
int push_file_level(const std::string& name) {
  if (SubprogramStack.depth >= kSubprogramDepthMax) return 0;
  std::string folder = subprogram_folder();
  std::string found;
  std::FILE* f = open_file_nocase(folder, name, &found);
  const int error = f ? 0 : errno;
  SubprogramStack.path = found.empty() ? join_path(folder, name) : found;
  if (!f) {
    if (error != kNotRegularFile) return 0;
    NcStatus.error_code = kAlarmSubprogramNotRegular;
    return -1;
  }
  int level = ++SubprogramStack.depth;
  clear_level(level);
  SubprogramStack.names[size_t(level)] = name.substr(0, kNameMax);
  SubprogramStack.files[size_t(level)] = f;
  InterferenceLog.last_line = 0;
  return 1;
}

int push_memory_level(int index, int o_number) {
  if (SubprogramStack.depth >= kSubprogramDepthMax) return 0;
  int level = ++SubprogramStack.depth;
  clear_level(level);
  SubprogramStack.names[size_t(level)] = numbered_name(o_number < 1000 ? "O%04d" : "O%d", o_number);
  SubprogramStack.in_memory[size_t(level)] = 1;
  SubprogramStack.program_index[size_t(level)] = index;
  SubprogramStack.level_line[size_t(level)] = SubprogramIndex.first_lines[size_t(index)];
  InterferenceLog.last_line = SubprogramStack.level_line[size_t(level)];
  return 1;
}

// Reads the NC file's lines into the pre-loaded text and indexes its sub-programs.
void read_preloaded_text(std::FILE* f);

}  // namespace

void preload_nc_file() {
  if (NcSelection.reader_slot >= 0 || !SubprogramIndex.enabled) return;
  int64_t time = 0, size = 0;
  if (!file_stamp(NcSelection.path, &time, &size)) return;
  if (time == SubprogramIndex.file_time && size == SubprogramIndex.file_size) return;

  SubprogramIndex.text.clear();
  SubprogramIndex.count = 0;
  SubprogramIndex.main_length = 0;
  SubprogramIndex.file_time = 0;
  SubprogramIndex.file_size = -1;
  // A stream of our own: the run's NC file stream (possibly of a parked run) is untouched.
  std::FILE* f = input_open(NcSelection.path);
  if (!f) return;
  SubprogramIndex.file_time = time;
  SubprogramIndex.file_size = size;
  SubprogramStack.folder = folder_of_path(NcSelection.path);
  try {
    // Offsets are ints: the text never grows beyond what they reach.
    SubprogramIndex.text.reserve(size_t(size > 0 && size < INT_MAX ? size : 0) + 1);
    read_preloaded_text(f);
  } catch (const std::bad_alloc&) {
    // Too large to hold: nothing is pre-loaded, and the next pre-load tries again.
    SubprogramIndex.text.clear();
    SubprogramIndex.text.shrink_to_fit();
    SubprogramIndex.count = 0;
    SubprogramIndex.file_time = 0;
    SubprogramIndex.file_size = -1;
  }
  std::fclose(f);
}

namespace {

void read_preloaded_text(std::FILE* f) {
  int state = kMain;
  int line_number = 0;
  int sub_o_number = 0, sub_offset = 0, sub_first_line = 0;
  char line[kNcLineMax + 1];
  int64_t line_run = 0;  // bytes since the last line break
  for (int n; (n = read_raw_line_piece(line, sizeof line, f)) > 0;) {
    for (int i = 0; i < n; ++i) {
      if (line[i] == '\0') line[i] = ' ';  // text lines are C strings
      line_run = (line[i] == '\n' || line[i] == '\r') ? 0 : line_run + 1;
    }
    // A line that never ends (a device, a file of one endless run of bytes) ends the text
    // here; the run reads the file itself and stops on it with its alarm.
    if (line_run > kNcLineRunMax) break;
    ++line_number;
    if (SubprogramIndex.count == 0 && state == kMain) SubprogramIndex.main_length += n;
    int length = n;
    if (ControllerDef.replace_count > 0) apply_replacement_table(length, line);
    if (length > 0 && line[length - 1] == '\n') line[--length] = '\0';
    if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
    if (SubprogramIndex.text.size() > size_t(INT_MAX) - sizeof line) break;  // offsets are ints
    int offset = int(SubprogramIndex.text.size());
    SubprogramIndex.text.insert(SubprogramIndex.text.end(), line, line + length);
    SubprogramIndex.text.push_back('\0');

    int p = classifying_position(line);
    if (p < 0) continue;
    const char* word = line + p;
    if (word[0] == 'O' && state != kMain) {
      int q = p + 1;
      sub_o_number = read_int_word(q, line);
      sub_offset = offset;
      sub_first_line = line_number;
      state = kInSub;
    } else if (word[0] == 'M' && (std::strncmp(word + 1, "30", 2) == 0 ||
                                  std::strncmp(word + 1, "02", 2) == 0)) {
      state = kAfterEnd;
    } else if (state == kInSub && ((word[0] == 'M' && std::strncmp(word + 1, "99", 2) == 0) ||
                                   (word[0] == 'R' && std::strncmp(word + 1, "TS", 2) == 0 &&
                                    ControllerDef.dialect_osp))) {
      // Sub-programs beyond the index's capacity are not indexed.
      if (SubprogramIndex.count < kSubprogramIndexSize) {
        size_t i = size_t(SubprogramIndex.count++);
        SubprogramIndex.o_numbers[i] = sub_o_number;
        SubprogramIndex.offsets[i] = sub_offset;
        SubprogramIndex.first_lines[i] = sub_first_line - 1;
      }
      state = kAfterEnd;
    }
  }
}

}  // namespace

void free_preloaded_nc() {
  SubprogramIndex.text.clear();
  SubprogramIndex.text.shrink_to_fit();
  SubprogramIndex.o_numbers = {};
  SubprogramIndex.offsets = {};
  SubprogramIndex.first_lines = {};
  SubprogramIndex.count = 0;
  SubprogramIndex.file_time = 0;
  SubprogramIndex.file_size = -1;
  for (int level = 0; level <= kSubprogramDepthMax; ++level) {
    clear_level(level);
    SubprogramStack.names[size_t(level)].clear();
  }
  SubprogramStack.folder.clear();
  SubprogramStack.path.clear();
  SubprogramStack.depth = 0;
}

int call_subprogram_in_memory(int o_number) {
  if (!SubprogramIndex.enabled) return 0;
  int index = find_subprogram_index(o_number);
  if (index < 0) return 0;
  return push_memory_level(index, o_number);
}

int call_subprogram_file_by_number(int o_number) {
  if (SubprogramStack.depth >= kSubprogramDepthMax) return 0;
  // "O<n>" refused for its kind is the call's end: "O<nnnn>" is not tried in its place.
  const int pushed = push_file_level(numbered_name("O%d", o_number));
  if (pushed != 0) return pushed > 0 ? 1 : 0;
  return o_number < 1000 && push_file_level(numbered_name("O%04d", o_number)) > 0 ? 1 : 0;
}

int call_subprogram_file(const std::string& name) {
  if (name.empty() || name.size() > kNameMax) return 0;
  return push_file_level(name) > 0 ? 1 : 0;
}

int return_from_subprogram() {
  int leaving = SubprogramStack.depth;
  if (leaving <= 0) return 0;
  int depth = --SubprogramStack.depth;
  NcSourceState.program_line = depth == 0 ? NcSourceState.file_line
                                          : SubprogramStack.level_line[size_t(depth)];
  if (RunState.run_mode > kRunIdle && EditorLink.linked && EditorLink.can_jump &&
      (depth == 0 || SubprogramStack.in_memory[size_t(depth)]))
    editor_jump_to_line(ExecEditorSettings.editor_kind, NcSourceState.program_line, 0);
  clear_level(leaving);
  return 1;
}

void end_subprogram_file() {
  int leaving = SubprogramStack.depth;
  if (leaving <= 0) return;
  --SubprogramStack.depth;
  clear_level(leaving);
}

void end_program_block() { NcStatus.end_state = MoveQueue.cycle_count > 0 ? 1 : 2; }
