#include "nc/line_source.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "nc/comp_lookahead.h"
#include "nc/nc_lexer.h"
#include "nc/outbound.h"
#include "nc/subprograms.h"
#include "platform/files.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/run_codes.h"

namespace {

// What one read from the current level gave.
enum ReadResult { kLine, kInputEnded, kLevelEnded, kEndlessLine };

int selected_plugin_slot() {
  int slot = NcSelection.reader_slot;
  return (slot >= 0 && slot < kPluginSlots) ? slot : -1;
}

void call_read_path(int32_t* motion, double* end, int32_t& result) {
  int slot = selected_plugin_slot();
  QvReadPathFn path = slot >= 0 ? ReadPluginTable.path[size_t(slot)] : nullptr;
  result = 0;
  if (!path) return;
  int32_t block_number = 0;
  path(&block_number, motion, ReadPluginPath.start, end, ReadPluginPath.centre,
       &ReadPluginPath.plane, &ReadPluginPath.feed, ReadPluginPath.block,
       &ReadPluginPath.color_index, &result);
  NcSourceState.plugin_line = block_number;
  ReadPluginPath.block_number = block_number;
  ReadPluginPath.result = result;
}

void end_of_input() {
  NcModalState.incremental = 0;
  NcStatus.end_state =
      (MoveQueue.cycle_count > 0 || CutterCompState.lookahead_count > 0) ? 1 : 2;
}

bool compensation_idle() { return CutterCompState.state == kCompOff; }

// A CR LF end becomes one LF; a line without an LF at its end gets one.
void normalise_line_end(char* line) {
  int length = int(std::strlen(line));
  if (length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n') {
    line[length - 2] = '\n';
    line[length - 1] = '\0';
  } else if (length == 0 || line[length - 1] != '\n') {
    line[length] = '\n';
    line[length + 1] = '\0';
  }
}

// Reads up to kNcLineMax bytes of the next line of a stream; NUL bytes become blanks.
// line_run counts the bytes since the stream's last line break (LF or CR); with
// count_breaks the top level's line breaks are counted too.
int read_stream_line(std::FILE* f, char* line, int64_t& line_run, bool count_breaks = false) {
  int n = f ? read_raw_line_piece(line, kNcLineMax + 1, f) : -1;
  for (int i = 0; i < n; ++i) {
    if (line[i] == '\0') line[i] = ' ';
    const bool lf = line[i] == '\n', cr = line[i] == '\r';
    line_run = (lf || cr) ? 0 : line_run + 1;
    if (!count_breaks) continue;
    if (cr || (lf && !NcSourceState.after_cr)) ++NcSourceState.line_breaks;
    NcSourceState.after_cr = cr ? 1 : 0;
  }
  return n;
}

ReadResult read_top_level(char* line, int& length) {
  length = read_stream_line(NcSourceState.nc_file, line, NcSourceState.line_run, true);
  if (length < 0) return kInputEnded;  // a read error counts as the end of the file
  ++NcSourceState.file_line;
  if (compensation_idle()) ++NcSourceState.move_line;
  if (RunState.run_mode > kRunIdle && EditorLink.linked &&
      (ControllerDef.pre_read <= 0 || CutterCompState.lookahead_count == 0))
    editor_follow_line(ExecEditorSettings.editor_kind, NcSourceState.file_line);
  if (DefineSettings.progress_bar) add_progress(length);
  return NcSourceState.line_run > kNcLineRunMax ? kEndlessLine : kLine;
}

ReadResult read_file_level(int level, char* line, int& length) {
  int64_t& line_run = SubprogramStack.line_run[size_t(level)];
  length = read_stream_line(SubprogramStack.files[size_t(level)], line, line_run);
  if (length < 0) {
    end_subprogram_file();
    return kLevelEnded;
  }
  ++SubprogramStack.level_line[size_t(level)];
  if (compensation_idle()) ++NcSourceState.move_line;
  return line_run > kNcLineRunMax ? kEndlessLine : kLine;
}

// The next stored line of an in-memory sub-program, with an LF appended.
ReadResult read_memory_level(int level, char* line, int& length) {
  size_t l = size_t(level);
  int index = SubprogramStack.program_index[l];
  const std::vector<char>& text = SubprogramIndex.text;
  size_t start = (index >= 0 && index < kSubprogramIndexSize)
                     ? size_t(SubprogramIndex.offsets[size_t(index)]) +
                           size_t(SubprogramStack.read_offset[l])
                     : text.size();
  if (start >= text.size()) {
    // Only a return block ends an in-memory level; at the end of the text the level is
    // left as a sub-program file is at its end.
    end_subprogram_file();
    return kLevelEnded;
  }
  const char* stored = text.data() + start;
  size_t available = text.size() - start;
  const void* nul = std::memchr(stored, '\0', available);
  size_t stored_length = nul ? size_t(static_cast<const char*>(nul) - stored) : available;
  size_t copied = stored_length < size_t(kNcLineMax) ? stored_length : size_t(kNcLineMax);
  std::memcpy(line, stored, copied);
  line[copied] = '\n';
  line[copied + 1] = '\0';
  length = int(copied) + 1;

  NcSourceState.program_line = SubprogramStack.level_line[l] + 1;
  SubprogramStack.level_line[l] = NcSourceState.program_line;
  if (compensation_idle()) ++NcSourceState.move_line;
  if (RunState.run_mode > kRunIdle && EditorLink.linked && EditorLink.can_jump) {
    if (SubprogramStack.read_offset[l] == 0)
      editor_jump_to_line(ExecEditorSettings.editor_kind, NcSourceState.program_line, 0);
    else
      editor_follow_line(ExecEditorSettings.editor_kind, NcSourceState.program_line);
  }
  SubprogramStack.read_offset[l] += int(nul ? stored_length + 1 : stored_length);
  return kLine;
}

int fetch_from_plugin() {
  int32_t result = 0;
  read_plugin_path(result);
  int slot = selected_plugin_slot();
  if (slot >= 0 && ReadPluginTable.total_block[size_t(slot)]) add_progress(1);
  if (NcSourceState.plugin_line != 0) {
    NcSourceState.file_line = NcSourceState.plugin_line;
    if (compensation_idle()) NcSourceState.move_line = NcSourceState.plugin_line;
  } else {
    ++NcSourceState.file_line;
    if (compensation_idle()) ++NcSourceState.move_line;
  }
  if (result == 0) {
    end_of_input();
    return 0;
  }
  // A block with an end, centre or feed that is no number cannot be moved along.
  const ReadPluginPathRecord& p = ReadPluginPath;
  bool finite = std::isfinite(p.feed);
  for (int a = 0; a < 3; ++a) finite = finite && std::isfinite(p.end[a]) && std::isfinite(p.centre[a]);
  if (!finite) {
    NcStatus.error_code = kAlarmArcRadii;
    end_of_input();
    return 0;
  }
  return 1;
}

}  // namespace

void read_plugin_path(int32_t& result) {
  call_read_path(&ReadPluginPath.motion, ReadPluginPath.end, result);
}

void read_plugin_path_preview(int32_t& result) {
  int32_t motion = kMotionRapid;
  call_read_path(&motion, NcSourceState.preview_end.data(), result);
  NcSourceState.preview_motion = motion;
}

int fetch_nc_block() {
  if (RunState.resumable) {
    RunState.resumable = 0;
    return 1;
  }
  if (NcSelection.reader_slot >= 0) return fetch_from_plugin();

  if (ControllerDef.pre_read > 0) {
    if (CutterCompState.state == kCompActive && CutterCompState.lookahead_active) {
      int count = CutterCompState.lookahead_count, index = CutterCompState.lookahead_index;
      if (count > 1 && index < count - 1) return 1;
      if (index == count - 1) advance_lookahead_line();
    }
    if (CutterCompState.state >= kCompCancelRead) return 1;
  }
  return fetch_nc_continuation_line();
}

int fetch_nc_continuation_line() {
  if (NcSelection.reader_slot >= 0) return fetch_from_plugin();
  char* line = NcSourceState.line_buffer.data();
  for (;;) {
    int depth = SubprogramStack.depth;
    int length = 0;
    bool from_memory = false;
    ReadResult r;
    if (depth <= 0 || depth > kSubprogramDepthMax) {
      r = read_top_level(line, length);
    } else if (SubprogramStack.in_memory[size_t(depth)]) {
      r = read_memory_level(depth, line, length);
      from_memory = true;
    } else {
      r = read_file_level(depth, line, length);
    }
    if (r == kInputEnded) {
      end_of_input();
      return 0;
    }
    if (r == kLevelEnded) return 0;
    if (r == kEndlessLine) {
      // An input that never ends its line (a device, a file of one endless run of bytes)
      // would be read piece by piece for ever: the run ends on the alarm.
      NcStatus.error_code = kAlarmEndlessLine;
      // Its message names the NC line, not the count of pieces read of it (in a
      // sub-program file, the caller's line).
      if (depth <= 0 || depth > kSubprogramDepthMax)
        NcSourceState.file_line = int(std::min<int64_t>(NcSourceState.line_breaks + 1, INT_MAX));
      normalise_line_end(line);
      return 0;
    }

    // In-memory lines were replaced once at the pre-load; a second pass could rewrite the
    // output of a rule.
    if (ControllerDef.replace_count > 0 && !from_memory) apply_replacement_table(length, line);
    NcSourceState.line_length = length;
    if (ControllerDef.code_check && check_nc_syntax(line, NcStatus.bad_char_position)) {
      normalise_line_end(line);
      return 0;
    }
    if (BlockSkipSwitches.any_set && is_block_skipped()) continue;
    normalise_line_end(line);
    return 1;
  }
}
