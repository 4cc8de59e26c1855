// The machine definition file: keywords at the start of a line in the order of one table.
// Speeds, accelerations, times and the name persist across reads; the tool-changer fields
// and the attachments start afresh with every read.
#include <cstring>
#include <string>

#include "config/definition_files.h"
#include "config/definition_lines.h"
#include "config/tokens.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "records/config_codes.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "records/plugin.h"

namespace {

constexpr size_t kMachineNameCapacity = 255;  // the name is kept terminated in 256 bytes

// The first number: read_float_at from behind the keyword and the character after it.
float first_number(const char* line, int c) {
  advance_within(c, line, 1);
  float v = 0.0f;
  read_float_at(c, line, v);
  return v;
}

void on_name(const char* line, int c) {
  advance_within(c, line, 1);
  skip_blank_equals(c, line);
  std::string text = text_to_line_end(line, c);
  if (text.size() > kMachineNameCapacity) text.resize(kMachineNameCapacity);
  MachineDef.name = text;
  MachineDef.name_length = int(text.size());
  if (SyncPlugin.get_name) {
    char name[256] = {};  // the plug-in reads a terminated 256-byte name
    std::memcpy(name, text.data(), text.size());
    SyncPlugin.get_name(name, &SyncPlugin.enabled);
  }
}

// DIRECT (optionally "DIRECT T n,m": the T word split into n tool and m offset digits),
// WAIT2 or WAIT.
void on_atc_type(const char* line, int c) {
  advance_within(c, line, 1);
  skip_blank_equals(c, line);
  if (word_at(line, c, "DIRECT")) {
    MachineDef.atc_type = kDirectChanger;
    int t = c + 6;  // the blank behind the word, then "T"
    if (line[t] == '\0' || ascii_upper(line[t + 1]) != 'T') return;
    MachineDef.t_split_mode = 4;
    MachineDef.t_tool_digits = parse_int(line + t + 2);
    const char* comma = std::strchr(line + t + 2, ',');
    int at = comma ? find_number_char(line, int(comma - line)) : -1;
    MachineDef.t_offset_digits = at >= 0 ? parse_int(line + at) : 0;
  } else if (word_at(line, c, "WAIT2")) {
    MachineDef.atc_type = kWait2Changer;
  } else if (word_at(line, c, "WAIT")) {
    MachineDef.atc_type = kWaitChanger;
  }
}

// "INI ATTACHMENT n": the integer behind the ten characters after the blanks.
void on_initial_attachment(const char* line, int c) {
  skip_blank_equals(c, line);
  advance_within(c, line, 10);
  float v = 0.0f;
  read_float_at(c, line, v);
  MachineDef.initial_attachment = saturate_int(v);
}

// "ATTACHMENT n SQUARE s0, h0, s1, h1, ...". Returns false when ten were read already,
// which ends the reading of the file.
bool on_attachment(const char* line, int c) {
  MachineDefRecord& m = MachineDef;
  if (m.attachment_count >= int(m.attachment_numbers.size())) return false;
  double number = 0.0;
  read_double_at(c, line, number);
  const char* end = line + c;
  parse_number(line + c, &end);
  int n = saturate_int(number);
  if (n < 0 || n >= int(m.attachment_shapes.size())) return true;  // no such shape: ignored
  m.attachment_numbers[size_t(m.attachment_count++)] = n;
  AttachmentShape& shape = m.attachment_shapes[size_t(n)];
  shape = {};
  c = int(end - line);
  skip_blank_equals(c, line);
  if (!word_at(line, c, "SQUARE")) return true;
  shape.kind = 1;
  c += 6;
  float size = 0.0f;
  read_float_at(c, line, size);
  while (size != 0.0f) {
    float height = 0.0f;
    read_float_after_comma(c, line, height);
    shape.sizes[size_t(shape.count)] = size;
    shape.heights[size_t(shape.count)] = height;
    if (++shape.count == int(shape.sizes.size())) break;
    read_float_after_comma(c, line, size);
  }
  return true;
}

enum class Target {
  name,
  atc,
  change_time,
  rapid,
  rapid_acceleration,
  feed,
  all_feeds,
  acceleration,
  initial_attachment,
  attachment
};

struct MtlKeyword {
  const char* word;
  Target target;
  int axis;
};

// The keywords in the order tried (the per-axis forms before the general ones).
const MtlKeyword kKeywords[] = {
    {"NAME", Target::name, 0},
    {"ATC TYPE", Target::atc, 0},
    {"TOOL CHANGE TIME", Target::change_time, 0},
    {"RAPID(X)", Target::rapid, 0},
    {"RAPID(Y)", Target::rapid, 1},
    {"RAPID(Z)", Target::rapid, 2},
    {"RAPID ACCELERATION(X)", Target::rapid_acceleration, 0},
    {"RAPID ACCELERATION(Y)", Target::rapid_acceleration, 1},
    {"RAPID ACCELERATION(Z)", Target::rapid_acceleration, 2},
    {"MAXIMUM FEEDRATE(X)", Target::feed, 0},
    {"MAXIMUM FEEDRATE(Y)", Target::feed, 1},
    {"MAXIMUM FEEDRATE(Z)", Target::feed, 2},
    {"MAXIMUM FEEDRATE", Target::all_feeds, 0},
    {"ACCELERATION(X)", Target::acceleration, 0},
    {"ACCELERATION(Y)", Target::acceleration, 1},
    {"ACCELERATION(Z)", Target::acceleration, 2},
    {"MAXIMUM ACCELERATION(X)", Target::acceleration, 0},
    {"MAXIMUM ACCELERATION(Y)", Target::acceleration, 1},
    {"MAXIMUM ACCELERATION(Z)", Target::acceleration, 2},
    {"INI", Target::initial_attachment, 0},
    {"ATTACHMENT", Target::attachment, 0},
};

// Handles one line; false ends the reading of the file.
bool handle_mtl_line(const char* line) {
  MachineDefRecord& m = MachineDef;
  for (const MtlKeyword& k : kKeywords) {
    if (!begins_with_nocase(line, k.word)) continue;
    int c = int(std::strlen(k.word));
    size_t axis = size_t(k.axis);
    switch (k.target) {
      case Target::name:
        on_name(line, c);
        break;
      case Target::atc:
        on_atc_type(line, c);
        break;
      case Target::change_time:
        m.tool_change_time = first_number(line, c);
        break;
      case Target::rapid:
        m.rapid_speed[axis] = first_number(line, c);
        break;
      case Target::rapid_acceleration:
        m.rapid_acceleration[axis] = first_number(line, c);
        break;
      case Target::feed:
        m.max_feedrate[axis] = first_number(line, c);
        break;
      case Target::all_feeds:
        m.max_feedrate.fill(first_number(line, c));
        break;
      case Target::acceleration:
        m.acceleration[axis] = first_number(line, c);
        break;
      case Target::initial_attachment:
        on_initial_attachment(line, c);
        break;
      case Target::attachment:
        return on_attachment(line, c);
    }
    return true;
  }
  return true;
}

}  // namespace

int read_mtl_file() {
  MachineDef.t_split_mode = 0;
  MachineDef.atc_type = kDirectChanger;
  const std::string& path = DefinitionFiles.mtl_path;
  record_definition_stamp(path, DefinitionFiles.mtl_time, DefinitionFiles.mtl_size);
  std::FILE* f = open_definition_file(path, DefinitionFiles.mtl_error);
  if (!f) {
    DefinitionFiles.mtl_state = -1;
    return -1;
  }
  DefinitionFiles.mtl_state = 1;
  CurrentTool.attachment = {};
  MachineDef.attachment_count = 0;
  MachineDef.initial_attachment = 0;
  MachineDef.attachment_numbers = {};
  MachineDef.attachment_shapes = {};  // shapes of the previous file are not inherited
  for_each_definition_line(f, handle_mtl_line);
  std::fclose(f);
  return 1;
}
