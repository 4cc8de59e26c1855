#include "nc/block_parser.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "nc/plugin_tools.h"
#include "nc/block_hooks.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_lexer.h"
#include "nc/nurbs.h"
#include "nc/subprograms.h"
#include "platform/ascii.h"
#include "records/app_command_line.h"
#include "records/config_codes.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/nc_motion.h"
#include "records/plugin.h"
#include "records/run_reports.h"

namespace {

// Dialects as bits, so a code rule can name several.
enum Dialect { kDefault = 1, kOsp = 2, kHeidenhain = 4, kAll = 7 };

int current_dialect() {
  switch (ControllerDef.controller_type) {
    case kOspController: return kOsp;
    case kHeidenhainController: return kHeidenhain;
    default: return kDefault;
  }
}

// The scan of one text block.
struct Scan {
  const char* line;
  int length;      // bytes of the line; the last one (the LF) is never a word
  int pos;         // the scan position
  int word_start;  // first character after the letter of the word being read
  int dialect;
  bool ended = false;  // a word ended the block: the rest of the line is not read
  bool g30_block = false;
};

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_letter(char c) { return is_upper(c) || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True when the text of the word just read (from word_start to pos), trailing blanks
// passed over, ends with the two characters of `tail` (".1" of G50.1, ".2" of G6.2).
bool word_ends_with(const Scan& s, const char* tail) {
  int e = s.pos;
  while (e > s.word_start && ascii_is_blank(s.line[e - 1])) --e;
  return e - s.word_start >= 2 && s.line[e - 2] == tail[0] && s.line[e - 1] == tail[1];
}

int bounded_offset_number(int n) { return (n < 0 || n > 999) ? 0 : n; }

float d_offset_sum(int n) {
  size_t i = size_t(bounded_offset_number(n));
  return ToolOffsetMemory.d_geometry[i] + ToolOffsetMemory.d_wear[i];
}
float h_offset_sum(int n) {
  size_t i = size_t(bounded_offset_number(n));
  return ToolOffsetMemory.h_geometry[i] + ToolOffsetMemory.h_wear[i];
}

void set_length_offset(int mode, float value) {
  CutterCompState.length_mode = mode;
  CutterCompState.length_offset = value;
  CutterCompState.last_length_offset = value;
}

// Length offset off; under "G49MODE" "KEEP" an offset that was on is taken off later, at
// the next axis word.
void cancel_length_offset() {
  int was = CutterCompState.length_mode;
  CutterCompState.length_offset = 0.0;
  CutterCompState.length_mode = 0;
  if (ControllerDef.g49_mode == 1 && was != 0) CutterCompState.length_cancel_pending = 1;
}

double start_on_normal_axis() { return NcMove.start[size_t(NcModalState.normal_axis)]; }

// ---- G codes ----

void g_motion(int g, Scan&) {
  NcModalState.motion = g;
  NcModalState.programmed_motion = g;
  CannedCycleState.r_level = 0.0;
  CannedCycleState.cycle = 80;  // a motion word ends a canned cycle
}

void g_arc(int g, Scan& s) {
  // On a reversed plane the direction as it runs on the machine is the other one.
  const int reversed = g == kMotionClockwise ? kMotionCounterClockwise : kMotionClockwise;
  g_motion(NcModalState.plane < 0 ? reversed : g, s);
  CoordTransformState.arc_swap_pending = 1;
}

void g_dwell(int, Scan& s) {
  NcBlockWords.dwell = 1;
  if (s.dialect == kHeidenhain) return;
  // The time is the first later P word, or X (default dialect) or F ("OSP"); the words
  // between are not read.
  char other = s.dialect == kOsp ? 'F' : 'X';
  for (int p = s.pos; p < s.length - 1;) {
    char c = s.line[p];
    if (c == 'P' || c == other) {
      NcBlockWords.p_value = read_scaled_value(p + 1, s.line);
      s.pos = p + 1;
      return;
    }
    if (c == '(') skip_comment(p, s.line);
    else ++p;
  }
  s.pos = s.length;
}

void g_nurbs_k(int, Scan& s) {
  if (!word_ends_with(s, ".2")) return;  // plain G06
  parse_nurbs_block(s.line, s.pos, 'K');
  NcModalState.motion = kMotionNurbs;
  s.ended = true;
}

void g_nurbs_q(int, Scan& s) {
  parse_nurbs_block(s.line, s.pos, 'Q');
  NcModalState.motion = kMotionNurbs;
  s.ended = true;
}

void g_offset_memory(int, Scan&) {
  if (ControllerDef.offset_memory_type > 0) NcBlockWords.g10_active = 1;
}

void g_osp_offset_select(int g, Scan&) { NcBlockWords.osp_offset_select = g; }

void g_plane(int g, Scan&) {
  NcModalState.plane = g;
  set_plane_axes();
}

void g_reference(int g, Scan& s) {
  switch (g) {
    case 27: NcModalState.reference_return = 3; break;
    case 28: NcModalState.reference_return = 1, NcModalState.reference_point = 0; break;
    case 29: NcModalState.reference_return = 2; break;
    default:
      NcModalState.reference_return = 1, NcModalState.reference_point = 1;
      s.g30_block = true;
      break;
  }
}

void g_corner_arc(int, Scan&) { NcModalState.corner_arc = 1; }

void g_comp_cancel(int, Scan&) {
  CutterCompState.side = 0;
  int& state = CutterCompState.state;
  if (ControllerDef.pre_read <= 0) {
    if (state == kCompOn) state = kCompCancel;
  } else if (state == kCompActive) {
    state = kCompCancelRead;
  } else if (state <= kCompStartUpRead) {
    state = kCompOff;
  }
}

void g_comp_on(int g, Scan& s) {
  int side = g == 41 ? 1 : -1;
  if (NcModalState.plane < 0) side = -side;
  CutterCompState.side = side;
  float offset;
  if (s.dialect == kHeidenhain) {
    // The tool in the spindle gives the radius; without a D entry half its diameter.
    int tool = bounded_offset_number(CurrentTool.number);
    if (ToolOffsetMemory.d_geometry[size_t(tool)] == 0.0f)
      offset = float(side) * CurrentTool.tool.diameter * 0.5f;
    else
      offset = float(side) * d_offset_sum(tool);
  } else {
    offset = float(side) * d_offset_sum(NcBlockWords.d_word);
  }
  CutterCompState.radius_offset = offset;
  // On, or under "PRE READ" the start-up pending (the same number).
  if (CutterCompState.state == kCompOff) CutterCompState.state = kCompOn;
}

void g_length_plus(int, Scan&) { set_length_offset(1, h_offset_sum(NcBlockWords.h_word)); }
void g_length_minus(int, Scan&) { set_length_offset(-1, -h_offset_sum(NcBlockWords.h_word)); }
void g_length_cancel(int, Scan&) { cancel_length_offset(); }

void g_length_off(int, Scan&) {
  CutterCompState.length_offset = 0.0;
  CutterCompState.length_mode = 0;
}

void g_scaling_off(int, Scan&) { CoordTransformState.scaling_on = 0; }

void g50_default(int, Scan& s) {
  if (word_ends_with(s, ".1")) NcBlockWords.g_code = 501;  // mirror cancel by the axis words
  else CoordTransformState.scaling_on = 0;
}

void g51_default(int, Scan& s) {
  if (word_ends_with(s, ".1")) {
    NcBlockWords.g_code = 511;  // mirror by the axis words
    return;
  }
  CoordTransformState.scaling_on = 1;
  CoordTransformState.common_factor_mode = 0;
  CoordTransformState.scaling_centre = NcMove.end;
}

void g51_other(int, Scan&) {
  CoordTransformState.scaling_factor = 1.0;
  CoordTransformState.scaling_centre = NcMove.end;
  CoordTransformState.scaling_on = 1;
  CoordTransformState.common_factor_mode = 1;
}

void g_local_offset(int, Scan&) { NcBlockWords.local_offset_block = 1; }
void g_machine_coordinates(int, Scan&) { NcBlockWords.machine_coordinates = 1; }
void g_work_offset(int g, Scan& s) { select_work_offset(g, s.pos, s.line); }
void g_end_block(int, Scan& s) { s.ended = true; }  // macro calls are not carried out
void g_rotation_on(int, Scan& s) { begin_rotation_block(s.pos, s.line); }
void g_rotation_off(int, Scan&) { CoordTransformState.rotation_state = 3; }

void g_cycle_7x(int g, Scan& s) {
  if (s.dialect == kOsp && g == 71) {
    CannedCycleState.osp_r_pending = 1;  // the next third-axis word is the R level
    return;
  }
  CannedCycleState.incremental_at_start = NcModalState.incremental;
  if (g == 73 || g == 74 || g == 76) {
    CannedCycleState.cycle = g;
    CannedCycleState.initial_level = start_on_normal_axis();
    NcBlockWords.repeat_count = 1;
  } else {
    CannedCycleState.r_level = 0.0;
    CannedCycleState.cycle = 80;
  }
}

void g_cycle_define(int g, Scan&) { CannedCycleState.last_cycle = g; }  // M99 calls it

void g_cycle_cancel(int, Scan&) {
  CannedCycleState.cycle = 80;
  CannedCycleState.incremental_at_start = NcModalState.incremental;
  if (NcModalState.return_level == 0)
    NcModalState.programmed_position[size_t(NcModalState.normal_axis)] = start_on_normal_axis();
  CannedCycleState.r_level = 0.0;
}

void g_cycle_8x(int g, Scan&) {
  CannedCycleState.cycle = g;
  CannedCycleState.incremental_at_start = NcModalState.incremental;
  CannedCycleState.initial_level = start_on_normal_axis();
  NcBlockWords.repeat_count = 1;
}

void g_distance_mode(int g, Scan&) { NcModalState.incremental = g == 91 ? 1 : 0; }
void g_return_level(int g, Scan&) { NcModalState.return_level = g == 98 ? 1 : 0; }
void g_nothing(int, Scan&) {}  // G92: the coordinate setting is made at the end of the block

struct CodeRule {
  int first, last;
  int dialects;
  void (*apply)(int code, Scan& s);
};

// The G codes the parser acts on; the first rule that matches the code and the dialect
// applies. Codes without a rule only set NcBlockWords.g_code.
constexpr CodeRule kGCodeRules[] = {
    {0, 1, kAll, g_motion},
    {2, 3, kAll, g_arc},
    {4, 4, kAll, g_dwell},
    {6, 6, kAll, g_nurbs_k},
    {10, 10, kDefault, g_offset_memory},
    {15, 16, kOsp, g_osp_offset_select},
    {17, 19, kAll, g_plane},
    {27, 30, kAll, g_reference},
    {39, 39, kAll, g_corner_arc},
    {40, 40, kAll, g_comp_cancel},
    {41, 42, kAll, g_comp_on},
    {43, 43, kDefault, g_length_plus},
    {44, 44, kDefault, g_length_minus},
    {49, 49, kDefault, g_length_cancel},
    {50, 50, kDefault, g50_default},
    {50, 50, kOsp | kHeidenhain, g_scaling_off},
    {51, 51, kDefault, g51_default},
    {51, 51, kOsp | kHeidenhain, g51_other},
    {52, 52, kDefault, g_local_offset},
    {53, 53, kDefault, g_machine_coordinates},
    {53, 53, kOsp | kHeidenhain, g_length_off},
    {54, 59, kDefault, g_work_offset},
    {56, 56, kOsp | kHeidenhain, g_length_plus},
    {65, 67, kAll, g_end_block},
    {68, 68, kDefault, g_rotation_on},
    {69, 69, kDefault, g_rotation_off},
    {70, 79, kDefault | kOsp, g_cycle_7x},
    {70, 89, kHeidenhain, g_cycle_define},
    {80, 80, kDefault | kOsp, g_cycle_cancel},
    {81, 89, kDefault | kOsp, g_cycle_8x},
    {90, 91, kAll, g_distance_mode},
    {92, 92, kAll, g_nothing},
    {98, 99, kAll, g_return_level},
    {132, 132, kAll, g_nurbs_q},
};

// ---- M codes ----

void m_spindle(int m, Scan&) { NcModalState.spindle = m == 3 ? 1 : m == 4 ? -1 : 0; }

void m_program_end(int, Scan& s) {
  if (!SubprogramIndex.enabled) return;  // without memory mode the file end ends the program
  end_program_block();
  s.ended = true;
}

void m_osp_return_level(int m, Scan&) { NcModalState.return_level = m == 52 ? 1 : m == 53 ? 2 : 0; }

// M98 or M198 with a name in "<" ">" on the default dialect: a sub-program file of that
// name. Without the closing ">" (or with a name that is no name) the block is read on.
void m_call(int, Scan& s) {
  if (s.dialect != kDefault) return;
  int q = s.word_start;
  while (ascii_is_blank(s.line[q])) ++q;
  if (s.line[q] == '+' || s.line[q] == '-') ++q;
  while (is_digit(s.line[q])) ++q;
  while (ascii_is_blank(s.line[q])) ++q;
  if (s.line[q] != '<' || !is_letter(s.line[q + 1])) return;
  const char* name = s.line + q + 1;
  int n = 0;
  while (name[n] != '>' && name[n] != '\n' && name[n] != '\0') ++n;
  if (name[n] != '>' || n > 31) return;
  call_subprogram_file(std::string(name, size_t(n)));
  s.ended = true;
}

void m_return(int, Scan& s) {
  if (return_from_subprogram()) s.ended = true;
}

void m_cycle_call(int, Scan&) { call_heidenhain_cycle(); }

constexpr CodeRule kMCodeRules[] = {
    {2, 2, kAll, m_program_end},
    {3, 5, kAll, m_spindle},
    {30, 30, kAll, m_program_end},
    {52, 54, kOsp, m_osp_return_level},
    {98, 98, kAll, m_call},
    {99, 99, kDefault | kOsp, m_return},
    {99, 99, kHeidenhain, m_cycle_call},
    {198, 198, kAll, m_call},
};

void apply_code_rules(const CodeRule* rules, size_t count, int code, Scan& s) {
  for (size_t i = 0; i < count; ++i) {
    const CodeRule& r = rules[i];
    if (code >= r.first && code <= r.last && (r.dialects & s.dialect)) {
      r.apply(code, s);
      return;
    }
  }
}

void mark_code_seen(std::array<uint8_t, 200>& seen, int code) {
  if (CheckResults.mode && code >= 0 && code < 200) seen[size_t(code)] = 1;
}

// ---- words ----

void word_g(Scan& s) {
  int g = read_int_word(s.pos, s.line);
  if (s.dialect == kOsp && (g == 274 || g == 283 || g == 284)) g -= 200;
  NcBlockWords.g_code = g;
  mark_code_seen(CheckResults.g_seen, g);
  apply_code_rules(kGCodeRules, std::size(kGCodeRules), g, s);
}

void word_m(Scan& s) {
  int m = read_int_word(s.pos, s.line);
  NcBlockWords.m_code = m;
  mark_code_seen(CheckResults.m_seen, m);
  apply_code_rules(kMCodeRules, std::size(kMCodeRules), m, s);
}

void word_t(Scan& s) {
  if ((ControllerDef.dialect_siemens || ControllerDef.dialect_heidenhain) &&
      parse_dialect_t_word(s.pos, s.line)) {
    s.ended = true;
    return;
  }
  // A T number beyond the int range is refused, not taken as the range's end: that would
  // call (and name) a tool nobody wrote.
  bool out_of_range = false;
  int t = read_int_word(s.pos, s.line, &out_of_range);
  if (out_of_range) {
    NcStatus.error_code = kAlarmToolNumberRange;
    return;
  }
  NcBlockWords.t_word = t;
  if (MachineDef.t_split_mode != 4) {
    if (t >= 0) NcModalState.tool = t;
    return;
  }
  // The T word holds the tool and, in its last m digits, the length offset number.
  if (t < 0) return;
  int digits = MachineDef.t_offset_digits;
  if (digits < 0) digits = 0;
  if (digits > 9) digits = 9;  // 10^9 is the largest power of ten an int holds
  int divisor = 1;
  for (int i = 0; i < digits; ++i) divisor *= 10;
  int remainder = t % divisor;
  NcModalState.tool = t / divisor;
  NcBlockWords.h_word = bounded_offset_number(remainder);
  if (remainder == 0) {
    cancel_length_offset();
  } else {
    set_length_offset(1, h_offset_sum(NcBlockWords.h_word));
    NcBlockWords.t_word = NcModalState.tool;
  }
}

int word_text_length(const char* line, int pos) {
  int n = 0;
  while (!is_word_end_char(line[pos + n])) ++n;
  return n;
}

void word_f(Scan& s) {
  if (CannedCycleState.rigid_tap && (CannedCycleState.cycle == 74 || CannedCycleState.cycle == 84)) {
    const double pitch = read_plain_value(s.pos, s.line);
    if (pitch < 0.0) NcStatus.error_code = kAlarmNegativeFeed;
    else CannedCycleState.rigid_tap_feed = pitch;
    return;
  }
  read_feed_word(s.pos, s.line);
}

}  // namespace

void read_feed_word(int& pos, const char* line) {
  int text_length = word_text_length(line, pos);
  double feed = read_plain_value(pos, line);
  // A negative F is an alarm, as on the controller; the feed in force stays.
  if (feed < 0.0) {
    NcStatus.error_code = kAlarmNegativeFeed;
    return;
  }
  bool code = false;
  switch (ControllerDef.feedrate_mode) {
    case 1: code = true; break;
    case 2: code = text_length <= 1; break;
    case 3: code = text_length <= 2; break;
    default: break;
  }
  // An F-code number outside the table is no code: the feed stays as written.
  if (code && feed > -1.0 && feed < 1000.0) {
    int number = int(feed);
    NcBlockWords.f_number = number;
    feed = ToolOffsetMemory.f_table[size_t(number)];
  }
  NcModalState.feed = feed;
  NcModalState.modal_feed = feed;
}

namespace {

void word_s(Scan& s) {
  if (NcBlockWords.m_code == 29) {
    CannedCycleState.rigid_tap = 1;
    CannedCycleState.rigid_tap_speed = read_plain_value(s.pos, s.line);
    return;
  }
  NcBlockWords.s_word = read_int_word(s.pos, s.line);
  NcModalState.spindle_speed = NcBlockWords.s_word;
}

void word_o(Scan& s) { NcBlockWords.o_word = read_int_word(s.pos, s.line); }

void word_n(Scan& s) {
  if (s.dialect == kOsp && ascii_istarts_with(s.line + s.pos, "CYL")) {
    CannedCycleState.ncyl = 1;
    s.pos += 3;
    return;
  }
  NcBlockWords.n_word = read_int_word(s.pos, s.line);
}

void word_d(Scan& s) {
  int d = bounded_offset_number(read_int_word(s.pos, s.line));
  NcBlockWords.d_word = d;
  if (d > 0 && ControllerDef.d_code_auto)
    ToolOffsetMemory.d_geometry[size_t(d)] = CurrentTool.tool.diameter * 0.5f;
  CutterCompState.radius_offset = float(CutterCompState.side) * d_offset_sum(d);
}

void word_h(Scan& s) {
  if (s.dialect == kOsp && NcBlockWords.osp_offset_select) {
    select_osp_work_offset(s.pos, s.line);
    return;
  }
  int h = bounded_offset_number(read_int_word(s.pos, s.line));
  NcBlockWords.h_word = h;
  if (h == 0) {
    CutterCompState.length_offset = 0.0;
    CutterCompState.length_mode = 0;
    return;
  }
  if (ControllerDef.h_code_auto)
    ToolOffsetMemory.h_geometry[size_t(h)] = float(ToolProfile.outer_section_height);
  float offset = float(CutterCompState.length_mode) * h_offset_sum(h);
  CutterCompState.length_offset = offset;
  CutterCompState.last_length_offset = offset;
}

void word_p(Scan& s) {
  if (NcBlockWords.g_code == 51) {
    parse_g51_scaling_factor(s.pos, s.line);
    return;
  }
  if (NcBlockWords.g10_active || NcBlockWords.g10_l == 2 || NcBlockWords.g10_l == 20) {
    parse_g10_table_number(s.pos, s.line);
    return;
  }
  int m = NcBlockWords.m_code;
  if (m == 98 || (CannedCycleState.cycle == 80 && CannedCycleState.last_cycle == 80)) {
    if (NcBlockWords.dwell) {
      NcBlockWords.p_value = read_scaled_value(s.pos, s.line);
    } else if (s.g30_block) {
      // Reference points 1 to 4 exist; another number keeps the second one.
      int p = read_int_word(s.pos, s.line);
      NcModalState.reference_point = (p >= 1 && p <= 4) ? p - 1 : 1;
    } else if (m == 98 || m == 198) {
      int n = read_int_word(s.pos, s.line);
      if (m == 98) call_subprogram_in_memory(n);
      else call_subprogram_file_by_number(n);
      s.ended = true;  // a call, made or ignored, ends the block
    } else {
      NcBlockWords.p_value = read_plain_value(s.pos, s.line);
    }
    return;
  }
  if (s.dialect == kHeidenhain) read_indexed_subaddress(s.pos, s.line);
  else NcBlockWords.p_value = read_scaled_value(s.pos, s.line);
}

void word_q(Scan& s) {
  double q = read_address_value(s.pos, s.line);
  if (s.dialect == kHeidenhain && CannedCycleState.cycle != 80) q = std::abs(q);
  NcBlockWords.q_value = q;
}

void word_l(Scan& s) {
  int l = read_int_word(s.pos, s.line);
  bool arc =
      NcModalState.motion == kMotionClockwise || NcModalState.motion == kMotionCounterClockwise;
  if (s.dialect == kDefault && NcBlockWords.g_code == 10 && (l == 2 || l == 20)) {
    NcBlockWords.g10_l = l;
    // "G10 P2 L20": the table number read before the L20 still names a G54.1 entry.
    if (l == 20 && BlockParseScratch.g10_table >= 0) apply_g10_l20_to_table_number();
  } else if (s.dialect == kDefault && arc) {
    // ignored on arcs
  } else if (NcBlockWords.g10_active) {
    NcBlockWords.g10_l = l;
  } else if (s.dialect == kHeidenhain) {
    NcBlockWords.repeat_count = 1;
  } else {
    NcBlockWords.repeat_count =
        (l == 0 && CannedCycleState.cycle != 80 && ControllerDef.cycle_l0_ignore) ? 1 : l;
  }
}

// K while a canned cycle is active: the repeat count, or the peck depth on "OSP".
void word_k_in_cycle(Scan& s) {
  if (s.dialect == kOsp) {
    double depth = read_address_value(s.pos, s.line);
    if (CannedCycleState.cycle == 83) ControllerDef.g83_d = float(depth);
    else if (CannedCycleState.cycle == 73) ControllerDef.g73_d = float(depth);
    return;
  }
  int k = read_int_word(s.pos, s.line);
  if (s.dialect == kHeidenhain || (k == 0 && ControllerDef.cycle_k0_ignore)) k = 1;
  NcBlockWords.repeat_count = k;
}

void word_r(Scan& s) {
  if (s.dialect == kDefault && CoordTransformState.rotation_state == 1) {
    parse_rotation_angle(s.pos, s.line);
  } else if (NcBlockWords.g10_active) {
    parse_g10_offset_value(s.pos, s.line);
  } else if (ControllerDef.dialect_osp && SubprogramStack.depth >= 1 &&
             SubprogramStack.depth <= kSubprogramDepthMax && s.line[s.pos] == 'T' &&
             s.line[s.pos + 1] == 'S') {
    return_from_subprogram();  // "RTS"
    s.ended = true;
  } else if (CannedCycleState.cycle == 80) {
    NcModalState.centre_mode = 2;
    NcMove.start_radius = read_address_value(s.pos, s.line);
  } else {
    CannedCycleState.r_level = read_address_value(s.pos, s.line);
  }
}

// "CALL" on "OSP": CALL O<n> from the index in memory mode, else the file named by the
// rest of the line from the "O" on. Another word after CALL is read on as usual.
bool word_call(Scan& s) {
  if (!ControllerDef.dialect_osp || !ascii_istarts_with(s.line + s.pos, "CALL")) return false;
  int q = s.pos + 4;
  while (ascii_is_blank(s.line[q])) ++q;
  if (s.line[q] != 'O') {
    s.pos = q;
    return true;
  }
  if (SubprogramIndex.enabled) {
    int p = q + 1;
    call_subprogram_in_memory(read_int_word(p, s.line));
  } else {
    int n = 0;
    while (s.line[q + n] != '\n' && s.line[q + n] != '\0') ++n;
    call_subprogram_file(std::string(s.line + q, size_t(n)));  // over 31 characters: none
  }
  s.ended = true;
  return true;
}

// Dispatch of one position of the scan, in the fixed order of the letters.
void scan_position(Scan& s) {
  char c = s.line[s.pos];
  s.word_start = s.pos + 1;
  auto read_word = [&s](void (*word)(Scan&)) {
    s.pos = s.word_start;
    word(s);
  };
  if (c == 'G') return read_word(word_g);
  if (c == 'T') return read_word(word_t);
  if (c == 'M') return read_word(word_m);
  if (is_upper(c)) {
    for (int k = 0; k < 3; ++k) {
      if (c == AxisMapping.axis_letters[size_t(k)]) {
        s.pos = s.word_start;
        parse_axis_word(k, s.pos, s.line);
        return;
      }
    }
    if (c == 'K' && CannedCycleState.cycle != 80) return read_word(word_k_in_cycle);
    for (int k = 0; k < 3; ++k) {
      if (c == AxisMapping.centre_letters[size_t(k)]) {
        s.pos = s.word_start;
        parse_centre_word(k, s.pos, s.line);
        return;
      }
    }
  }
  if ((c == 'C' || c == 'c') && word_call(s)) return;
  switch (c) {
    case 'R': return read_word(word_r);
    case 'P': return read_word(word_p);
    case 'Q': return read_word(word_q);
    case 'L': return read_word(word_l);
    case 'D': return read_word(word_d);
    case 'H': return read_word(word_h);
    case 'F': return read_word(word_f);
    case 'O': return read_word(word_o);
    case 'S': return read_word(word_s);
    case 'N': return read_word(word_n);
    case '(':
      if (NcSelection.reader_slot < 0) query_tool_plugin_for_line();
      skip_comment(s.pos, s.line);
      return;
    case ';':
      if (s.dialect == kHeidenhain) {
        s.ended = true;
        return;
      }
      break;
    default:
      break;
  }
  ++s.pos;  // digits, signs, points, blanks, "/", lower-case and other letters
}

void parse_plugin_block() {
  NcMove.start = NcMove.end;
  int motion = ReadPluginPath.motion;
  if (motion >= kMotionPluginToolChange) {
    // A tool change; the end point stays, so the block does not move.
    CurrentTool.from_plugin = 0;
    NcBlockWords.t_word = motion - kMotionPluginToolChange;
    if (NcBlockWords.t_word > 0) NcModalState.tool = NcBlockWords.t_word;
    return;
  }
  for (int k = 0; k < 3; ++k) {
    NcMove.end[size_t(k)] = ReadPluginPath.end[k];
    NcMove.centre[size_t(k)] = ReadPluginPath.centre[k];
  }
  NcModalState.feed = ReadPluginPath.feed;
  NcModalState.motion = motion;
  NcModalState.plane = ReadPluginPath.plane;
  if (is_arc_motion(motion)) {
    set_plane_axes();
    compute_plugin_arc_geometry();
  }
}

void begin_text_block() {
  NcMove.start = NcMove.end;
  NcMove.moved = 0;
  begin_block_hooks();
  if (ControllerDef.controller_type != kHeidenhainController) {
    NcBlockWords.ijk = {};
    NcBlockWords.ijk_seen = 0;
  }
  NcModalState.feed = NcModalState.modal_feed;
  InterferenceLog.report_state = 0;
  CutterCompState.radius_interference = 0;
  NcModalState.reference_return = 0;
  NcBlockWords.dwell = 0;
  NcBlockWords.axis_word_seen = 0;
  NcBlockWords.machine_coordinates = 0;
  NcBlockWords.local_offset_block = 0;
}

void complete_text_block(int dialect) {
  if (CoordTransformState.rotation_state == 1) complete_rotation_block();
  if (dialect == kHeidenhain) store_heidenhain_circle_centre();
  if (NcModalState.motion == kMotionClockwise || NcModalState.motion == kMotionCounterClockwise)
    compute_arc_geometry();
  if (dialect == kHeidenhain && NcBlockWords.ijk_seen > 0 && NcModalState.motion < kMotionClockwise)
    NcMove.arc_length = 0.0;
  NcBlockWords.g10_l = 0;
  NcBlockWords.g10_active = 0;
  if (dialect == kOsp && NcBlockWords.osp_offset_select == 16) complete_osp_offset_block();
  NcBlockWords.osp_offset_select = 0;
  if (NcBlockWords.g_code == 92) complete_g92_block();
  if (NcBlockWords.local_offset_block) complete_g52_block();
  check_zero_feed();
}

// "HEIDENHAIN": the block ends at the first ";" outside a comment, also where it stands
// inside the text of a word ("G01 X10. ; Y20." moves X only). The copy ends there with
// the line feed every word reader expects.
const char* cut_at_block_end(const char* line, std::array<char, kNcLineBufferSize>& copy) {
  bool comment = false;
  size_t i = 0;
  for (; line[i] != '\0' && i + 2 < copy.size(); ++i) {
    char c = line[i];
    if (c == '(') comment = true;
    else if (c == ')') comment = false;
    else if (c == ';' && !comment) break;
    copy[i] = c;
  }
  if (line[i] != ';') return line;
  copy[i] = '\n';
  copy[i + 1] = '\0';
  return copy.data();
}

}  // namespace

void parse_nc_block(const char* line) {
  if (NcSelection.reader_slot >= 0) {
    parse_plugin_block();
    return;
  }
  begin_text_block();
  int dialect = current_dialect();
  std::array<char, kNcLineBufferSize> copy;
  if (dialect == kHeidenhain) line = cut_at_block_end(line, copy);
  Scan s{line, int(std::strlen(line)), 0, 0, dialect};
  while (!s.ended && s.pos < s.length - 1) scan_position(s);
  complete_text_block(s.dialect);
}

void parse_until_motion() {
  for (;;) {
    if (!fetch_nc_block()) return;
    parse_nc_block(NcSourceState.line_buffer.data());
    if (NcMove.start != NcMove.end) return;
    if (NcModalState.motion != kMotionRapid && NcModalState.motion != kMotionLine) return;
  }
}
