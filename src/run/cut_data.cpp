// The cutting-monitoring data: one record per sub-step or air move of the optimised-output
// run, as text lines or as binary records that carry only the fields that changed.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/nc_output.h"
#include "records/run.h"
#include "run/nc_output.h"
#include "run/run_interfaces.h"

namespace {

// Writes a record for each sub-step in one of two forms, chosen by OptimizeSettings.cut_data, and
// both forms end in write_bytes, which does nothing without an open file. The binary form stores
// differences against prev_cut_record, kept in NcOutputState between calls, so the records make
// sense only when read in order from the header on. The text form stands alone line by line.
void write_bytes(const void* data, size_t n) {
  NcOutputStateRecord& s = NcOutputState;
  if (!s.cut_data_file) return;
  write_run_output(s.cut_data_file, data, n, s.cut_data_write_failed);
}

void write_text(const std::string& text) { write_bytes(text.data(), text.size()); }

// Little-endian fields.
void append_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char(uint8_t(v >> (8 * i)));
}
void append_float(std::string& out, float f) {
  uint32_t bits;
  // Copies the bit pattern; a cast would convert the value instead. 1.0f is written as the bytes
  // 00 00 80 3F.
  std::memcpy(&bits, &f, sizeof bits);
  append_u32(out, bits);
}

bool binary_mode() { return OptimizeSettings.cut_data == 3 || OptimizeSettings.cut_data == 4; }

void write_binary_record() {
  NcOutputStateRecord& s = NcOutputState;
  // The header goes out once, before the first record: the starting X, Y and Z as three floats. A
  // reader needs them because the first record leaves out any axis that has not moved from there.
  if (s.binary_header_pending) {
    std::string header;
    append_float(header, s.prev_cut_record.x);
    append_float(header, s.prev_cut_record.y);
    append_float(header, s.prev_cut_record.z);
    write_text(header);
    s.binary_header_pending = 0;
  }
  CutDataRecord& r = s.cut_record;
  r.tool = uint16_t(CurrentTool.number);
  r.line = NcSourceState.move_line;
  r.motion = uint8_t(NcModalState.motion);
  // The position is narrowed to float before it is compared, so a move too small for a float
  // counts as no change.
  r.x = float(ToolPosition[0]);
  r.y = float(ToolPosition[1]);
  r.z = float(ToolPosition[2]);
  r.feed = int32_t(NcModalState.feed);
  r.direction = uint8_t(CutStepResult.cut_direction);
  r.rate = float(OptimizeSettings.v_value == 1 ? SubStepState.moment_rate
                                                : SubStepState.volume_rate);
  r.output_feed = s.output_feed;

  const CutDataRecord& p = s.prev_cut_record;
  // Two mask bytes tell which fields follow, and the fields must be appended in the order of the
  // bits. If only X and the output feed changed, the record is 08 02, four bytes of X and four of
  // feed, ten bytes in all; with no change it is just 00 00.
  uint8_t first = 0, second = 0;
  std::string fields;
  if (r.tool != p.tool) {
    first |= 0x01;
    fields += char(uint8_t(r.tool));
    fields += char(uint8_t(r.tool >> 8));
  }
  if (r.line != p.line) {
    first |= 0x02;
    append_u32(fields, uint32_t(r.line));
  }
  if (r.motion != p.motion) {
    first |= 0x04;
    fields += char(r.motion);
  }
  if (r.x != p.x) {
    first |= 0x08;
    append_float(fields, r.x);
  }
  if (r.y != p.y) {
    first |= 0x10;
    append_float(fields, r.y);
  }
  if (r.z != p.z) {
    first |= 0x20;
    append_float(fields, r.z);
  }
  if (r.feed != p.feed) {
    first |= 0x40;
    append_u32(fields, uint32_t(r.feed));
  }
  if (r.direction != p.direction) {
    first |= 0x80;
    fields += char(r.direction);
  }
  if (r.rate != p.rate) {
    second |= 0x01;
    append_float(fields, r.rate);
  }
  if (r.output_feed != p.output_feed) {
    second |= 0x02;
    append_u32(fields, uint32_t(r.output_feed));
  }
  std::string out;
  out += char(first);
  out += char(second);
  write_text(out + fields);
  // Must come after the comparisons, as the next record is measured against this one.
  s.prev_cut_record = r;
}

void write_text_record(int sub_step) {
  char head[64];
  const int motion = NcModalState.motion;
  if (motion == kMotionNurbs)
    std::snprintf(head, sizeof head, "N%d(%04d)NURBS", NcSourceState.move_line, sub_step);
  else
    std::snprintf(head, sizeof head, "N%d(%04d)G%02d", NcSourceState.move_line, sub_step, motion);
  std::string line = head;
  line += "X" + format_fixed6(ToolPosition[0]) + "Y" + format_fixed6(ToolPosition[1]) + "Z" +
          format_fixed6(ToolPosition[2]);
  static const char kClass[4] = {'A', 'V', 'U', 'D'};
  const int d = CutStepResult.cut_direction;
  // The range check guards the index into kClass; any other direction gives "(N)" without feed or
  // rate. The rate here is the volume rate whatever v_value says, unlike in the binary record.
  if (d >= 0 && d <= 3) {
    line += "F" + std::to_string(int(NcModalState.feed)) + "(" + kClass[d] +
            format_fixed6(SubStepState.volume_rate) + "F" +
            std::to_string(NcOutputState.output_feed) + ")\n";
  } else {
    line += "(N)\n";
  }
  write_text(line);
}

}  // namespace

void write_cut_data_record(int, int sub_step) {
  if (!NcOutputState.cut_data_file) return;
  if (binary_mode()) write_binary_record();
  else write_text_record(sub_step);
}

void write_cut_data_tool(int pocket) {
  // Binary data needs no tool line, since a change of tool shows in the next record's first mask
  // bit.
  if (!NcOutputState.cut_data_file || binary_mode()) return;
  char line[32];
  std::snprintf(line, sizeof line, "T%02d\n", pocket);
  write_text(line);
}
