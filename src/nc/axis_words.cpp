// Axis and centre words, and the coordinate-system codes that act on them: work offsets
// G54 to G59 and G54.1, G52, G53, G92, G10, the "OSP" G15/G16 selection, rotation G68,
// mirror G51.1/G50.1 and scaling G51.
#include <cmath>

#include "engine/geometry.h"
#include "nc/block_hooks.h"
#include "nc/modal_state.h"
#include "nc/nc_lexer.h"
#include "records/config_codes.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/nc_motion.h"
#include "records/run.h"

namespace {

constexpr int kWorkOffsetEntries = 201;  // 0 external, 1 to 6 G54 to G59, 7 to 200 G54.1
constexpr int kToolOffsetEntries = 1000;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool valid_work_entry(int n) { return n >= 0 && n < kWorkOffsetEntries; }

int dialect_type() { return ControllerDef.controller_type; }

// G92 shift + external offset + the entry and its local offset (entry 0 is the external
// offset alone, so it is not counted twice).
std::array<double, 3> total_for_entry(int entry) {
  std::array<double, 3> t{};
  for (size_t k = 0; k < 3; ++k) {
    t[k] = WorkOffsets.g92_shift[k] + WorkOffsets.table[0][k] +
           WorkOffsets.local[size_t(entry)][k];
    if (entry > 0) t[k] += WorkOffsets.table[size_t(entry)][k];
  }
  return t;
}

// A new total offset while the tool stays where it is: the path end, the tool position,
// the end point and the programmed position are expressed in the new coordinates.
void change_total_offset(const std::array<double, 3>& total) {
  for (size_t k = 0; k < 3; ++k) {
    double shift = WorkOffsets.total[k] - total[k];
    PathMove.end[k] += shift;
    NcMove.end[k] += shift;
    ToolPosition[k] = NcMove.end[k];
    // The base of incremental words moves with the coordinates, so that a G91 word after
    // the change starts from where the tool is.
    NcModalState.programmed_position[k] += shift;
    WorkOffsets.total[k] = total[k];
  }
}

// "OSP": the entry's table value alone becomes the total.
void select_osp_entry(int entry) {
  WorkOffsets.index = entry;
  change_total_offset(WorkOffsets.table[size_t(entry)]);
}

// A plain position on axis k (G27 included).
void read_position(int k, int& pos, const char* line) {
  size_t a = size_t(k);
  double v = read_address_value(pos, line);
  if (AxisMapping.axis_reversed[a]) v = -v;
  NcMove.end[a] = v;
  int g = NcBlockWords.g_code;
  bool scaling = CoordTransformState.scaling_on && g != 92;
  if (dialect_type() == kOspController && k == 2 && CannedCycleState.osp_r_pending) {
    // "OSP" after G71: the R level of the following cycles.
    if (scaling) scale_axis_value(k, NcMove.end[a]);
    CannedCycleState.osp_r_level = NcMove.end[a];
    CannedCycleState.osp_r_pending = 0;
    NcMove.moved = 1;
    return;
  }
  if (NcModalState.incremental && g != 92) NcMove.end[a] += NcModalState.programmed_position[a];
  NcModalState.programmed_position[a] = NcMove.end[a];
  if (scaling) scale_axis_value(k, NcMove.end[a]);
  NcMove.moved = 1;
}

}  // namespace

void begin_block_hooks() { BlockParseScratch = {}; }

void parse_axis_word(int k, int& pos, const char* line) {
  size_t a = size_t(k);
  int g = NcBlockWords.g_code;
  int& cancel = CutterCompState.length_cancel_pending;
  if (cancel == 1 && g != 49) cancel = 2;  // the kept length offset goes with this word
  NcBlockWords.axis_word_seen = 1;
  if (CannedCycleState.cycle != 80 && k == NcModalState.normal_axis) {
    CannedCycleState.z_point = read_address_value(pos, line);
    return;
  }
  bool incremental = NcModalState.incremental != 0;
  CoordTransformStateRecord& t = CoordTransformState;
  if (g == 52 && dialect_type() == kStandardController) {
    double v = read_address_value(pos, line);
    int index = WorkOffsets.index;
    if (!valid_work_entry(index)) return;
    double& local = WorkOffsets.local[size_t(index)][a];
    local = incremental ? local + v : v;
  } else if (g == 53) {
    // A machine position: no mirror sign, no incremental addition, no scaling.
    double v = read_address_value(pos, line);
    NcMove.end[a] = v - WorkOffsets.total[a];
    NcModalState.programmed_position[a] = NcMove.end[a];
    NcMove.moved = 1;
  } else if (g == 51) {
    t.scaling_centre[a] = read_address_value(pos, line);
  } else if (g == 511) {
    t.mirror_centre[a] = read_address_value(pos, line);
    t.mirror_axes[a] = 1;
    t.mirror_on = 1;
  } else if (g == 501) {
    t.mirror_centre[a] = read_address_value(pos, line);
    t.mirror_axes[a] = 0;
    t.mirror_on = (t.mirror_axes[0] || t.mirror_axes[1] || t.mirror_axes[2]) ? 1 : 0;
  } else if (g > 500) {
    // passed over
  } else if (t.rotation_state == 1) {
    double v = read_address_value(pos, line);
    if (t.rotation_count < 2) t.rotation_centres[size_t(t.rotation_count)][a] = v;
  } else if (NcModalState.reference_return == 1) {
    double v = single_precision(read_address_value(pos, line));
    if (incremental) v += PathMove.end[a];
    NcModalState.intermediate_point[a] = v;
    NcModalState.intermediate_axes[a] = 1;
  } else if (NcModalState.reference_return == 2) {
    double v = single_precision(read_address_value(pos, line));
    if (incremental) v += NcModalState.intermediate_point[a];
    NcModalState.g29_point[a] = v;
    NcModalState.g29_axes[a] = 1;
  } else if (NcBlockWords.g10_l == 2) {
    double v = read_address_value(pos, line);
    int n = BlockParseScratch.g10_table;
    if (!valid_work_entry(n)) return;  // no P word, or outside the table: no write
    double& entry = WorkOffsets.table[size_t(n)][a];
    entry = incremental ? entry + v : v;
    WorkOffsets.total[a] = entry;
  } else {
    read_position(k, pos, line);
  }
}

void parse_centre_word(int k, int& pos, const char* line) {
  size_t a = size_t(k);
  CoordTransformStateRecord& t = CoordTransformState;
  int g = NcBlockWords.g_code;
  if (g == 51) {
    if (dialect_type() == kStandardController)
      t.axis_factors[a] = read_value_divided(pos, line, ControllerDef.scale_divisor);
    else if (dialect_type() == kOspController)
      t.axis_factors[a] = read_value_divided(pos, line, 1);
    return;
  }
  double v = read_address_value(pos, line);
  if (AxisMapping.axis_reversed[a]) v = -v;
  NcBlockWords.ijk[a] = v;
  if (dialect_type() == kStandardController && t.rotation_state == 1) {
    if (v != 0.0 && t.rotation_count < 2) t.rotation_axis_word[size_t(t.rotation_count)] = k + 1;
    return;
  }
  if (t.scaling_on && t.axis_scaling_enabled[a])
    NcBlockWords.ijk[a] *= t.common_factor_mode ? t.scaling_factor : t.axis_factors[a];
  NcBlockWords.ijk_seen = 1;
  BlockParseScratch.ijk_in_block = 1;
  NcModalState.centre_mode = 1;
}

void select_work_offset(int g_code, int& pos, const char* line) {
  int entry = g_code - 53;
  if (g_code == 54) {
    if (line[pos] == 'P') {
      int p = pos + 1;
      const int n = read_int_word(p, line);
      entry = n < kWorkOffsetEntries ? n + 6 : -1;  // beyond the table: ignored
    } else if (pos >= 2 && line[pos - 2] == '.' && line[pos - 1] == '1' &&
               (is_letter(line[pos]) || line[pos] == '\n' || line[pos] == '\0')) {
      entry = 7;  // G54.1 alone: P1
    }
  }
  if (!valid_work_entry(entry)) return;  // outside the table: the selection is ignored
  WorkOffsets.index = entry;
  change_total_offset(total_for_entry(entry));
}

void select_osp_work_offset(int& pos, const char* line) {
  int entry = read_int_word(pos, line);
  if (!valid_work_entry(entry)) return;
  if (NcBlockWords.osp_offset_select == 15) {
    select_osp_entry(entry);
  } else {
    WorkOffsets.index = entry;
    BlockParseScratch.osp_entry = entry;  // G16: at the end of the block
  }
}

void complete_osp_offset_block() {
  if (BlockParseScratch.osp_entry >= 0) select_osp_entry(BlockParseScratch.osp_entry);
}

void parse_g10_table_number(int& pos, const char* line) {
  BlockParseScratch.g10_table = read_int_word(pos, line);
  if (NcBlockWords.g10_l == 20) apply_g10_l20_to_table_number();
}

void apply_g10_l20_to_table_number() {
  if (BlockParseScratch.g10_table >= 0 && !BlockParseScratch.g10_l20_applied) {
    // A number beyond the tables stays beyond them (the block writes nothing).
    int& n = BlockParseScratch.g10_table;
    n = n < kToolOffsetEntries ? n + 6 : kToolOffsetEntries;
    BlockParseScratch.g10_l20_applied = 1;
  }
  NcBlockWords.g10_l = 2;
}

void parse_g10_offset_value(int& pos, const char* line) {
  float v = float(read_address_value(pos, line));
  int n = BlockParseScratch.g10_table;
  if (n < 0 || n >= kToolOffsetEntries) return;  // no P word, or outside the tables
  size_t i = size_t(n);
  ToolOffsetMemoryRecord& m = ToolOffsetMemory;
  bool incremental = NcModalState.incremental != 0;
  auto write = [&](std::array<float, 1000>& table) { table[i] = incremental ? table[i] + v : v; };
  int l = NcBlockWords.g10_l;
  switch (ControllerDef.offset_memory_type) {
    case 1:
      write(m.h_geometry), write(m.d_geometry);
      break;
    case 2:
      if (l == 10) write(m.h_geometry), write(m.d_geometry);
      else write(m.h_wear), write(m.d_wear);
      break;
    case 3:
      if (l == 10) write(m.h_geometry);
      else if (l == 11 || l == 1) write(m.h_wear);
      else if (l == 12) write(m.d_geometry);
      else write(m.d_wear);
      break;
    default:
      break;
  }
}

void parse_g51_scaling_factor(int& pos, const char* line) {
  CoordTransformStateRecord& t = CoordTransformState;
  if (dialect_type() == kStandardController) {
    t.scaling_factor = read_value_divided(pos, line, ControllerDef.scale_divisor);
    t.common_factor_mode = 1;
  } else if (dialect_type() == kOspController) {
    t.scaling_factor = read_value_divided(pos, line, 1);
  }
}

void complete_g92_block() {
  if (ControllerDef.g92_mode == 0 || WorkOffsets.first_g92_done) {
    for (size_t k = 0; k < 3; ++k) {
      double d = ToolPosition[k] - NcMove.end[k];
      if (dialect_type() == kStandardController) WorkOffsets.g92_shift[k] += d;
      WorkOffsets.total[k] += d;
    }
  }
  NcModalState.programmed_position = NcMove.end;
  ToolPosition = NcMove.end;
  PathMove.end = NcMove.end;
  PathMove.start = NcMove.end;
  NcMove.start = NcMove.end;
  if (!WorkOffsets.first_g92_done) {
    for (size_t k = 0; k < 3; ++k)
      WorkOffsets.machine_start[k] = NcMove.end[k] + WorkOffsets.total[k];
    WorkOffsets.first_g92_done = 1;
  }
}

void complete_g52_block() {
  WorkOffsets.total_before_g52 = WorkOffsets.total;
  if (valid_work_entry(WorkOffsets.index)) WorkOffsets.total = total_for_entry(WorkOffsets.index);
  WorkOffsets.total_after_g52 = WorkOffsets.total;
}

// ---- rotation ----

void begin_rotation_block(int pos, const char* line) {
  CoordTransformStateRecord& t = CoordTransformState;
  t.rotation_state = 1;
  if (t.rotation_count > 0 && t.rotation_axis_word[0] == 0) t.rotation_count = 0;
  int n = t.rotation_count;
  // An I, J or K word in the rest of the block names the axis; comments do not count.
  bool axis_rotation = false;
  for (int p = pos; line[p] != '\0';) {
    if (line[p] == '(') {
      skip_comment(p, line);
      continue;
    }
    if (line[p] == 'I' || line[p] == 'J' || line[p] == 'K') axis_rotation = true;
    ++p;
  }
  if (n < 2) {
    // A new level starts without an angle or an axis word of its own.
    t.rotation_angles[size_t(n)] = 0.0;
    t.rotation_axis_word[size_t(n)] = 0;
  }
  if (axis_rotation) {
    if (n < 2) {
      NcMove.end = {};
      t.rotation_centres[size_t(n)] = {};
    }
  } else {
    t.rotation_centres[0] = NcMove.end;
  }
}

void parse_rotation_angle(int& pos, const char* line) {
  CoordTransformStateRecord& t = CoordTransformState;
  if (t.rotation_count < 2)
    t.rotation_angles[size_t(t.rotation_count)] =
        read_value_divided(pos, line, ControllerDef.angle_divisor);
}

void complete_rotation_block() {
  CoordTransformStateRecord& t = CoordTransformState;
  int n = t.rotation_count;
  if (n >= 2) {
    t.rotation_state = 2;  // both levels in use: the rotation goes on as it was
    return;
  }
  size_t i = size_t(n);
  if (t.rotation_angles[i] == 0.0 && t.rotation_axis_word[i] == 0)
    t.rotation_angles[i] = ControllerDef.rotation_angle;
  switch (t.rotation_axis_word[i]) {
    case 1: t.rotation_axes[i] = {1, 2, 0}; break;
    case 2: t.rotation_axes[i] = {2, 0, 1}; break;
    case 3: t.rotation_axes[i] = {0, 1, 2}; break;
    default:
      t.rotation_axes[i] = {NcModalState.plane_axis_1, NcModalState.plane_axis_2,
                            NcModalState.normal_axis};
      break;
  }
  double radians = t.rotation_angles[i] * 0.0174532925199433;
  t.rotation_sines[i] = std::sin(radians);
  t.rotation_cosines[i] = std::cos(radians);
  t.rotation_count = n + 1;
  if (t.rotation_count == 2 && t.rotation_axis_word[0] != 0 && t.rotation_axis_word[1] == 0) {
    // A plane rotation after an axis rotation replaces it.
    t.rotation_angles[0] = t.rotation_angles[1];
    t.rotation_sines[0] = t.rotation_sines[1];
    t.rotation_cosines[0] = t.rotation_cosines[1];
    t.rotation_axes[0] = t.rotation_axes[1];
    t.rotation_axis_word[0] = 0;
    t.rotation_count = 1;
  }
  if (t.rotation_axis_word[0] == 0 && t.rotation_angles[0] == 0.0) {
    t.rotation_count = 0;
    t.rotation_state = 0;
  } else {
    t.rotation_state = 2;
  }
}
