// Words of the dialects that "PRODUCT" selects: the "SIEMENS" tool names and numbers after
// "T=", the "HEIDENHAIN" "TOOL CALL", its cycle call M99 and its P sub-addresses.
#include <cstring>

#include "nc/block_hooks.h"
#include "nc/nc_lexer.h"
#include "platform/ascii.h"
#include "records/config_defs.h"
#include "records/nc.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int skip_blanks(const char* line, int p) {
  while (ascii_is_blank(line[p])) ++p;
  return p;
}

// True when a number starts at p: blanks, an optional sign, then a digit.
bool number_at(const char* line, int p) {
  p = skip_blanks(line, p);
  if (line[p] == '+' || line[p] == '-') ++p;
  return is_digit(line[p]);
}

void select_tool(int t) {
  NcBlockWords.t_word = t;
  if (t >= 0) NcModalState.tool = t;
}

// "TOOL CALL" at the T (pos is behind it): the number 10 characters after the T.
int heidenhain_tool_call(int pos, const char* line) {
  int t_at = pos - 1;
  if (!ascii_istarts_with(line + t_at, "TOOL CALL")) return 0;
  int length = int(std::strlen(line));
  int p = t_at + 10;
  if (p < length && number_at(line, p)) select_tool(read_int_word(p, line));
  return 1;
}

int siemens_t_word(int pos, const char* line) {
  int p = skip_blanks(line, pos);
  bool equals = line[p] == '=';
  if (equals) p = skip_blanks(line, p + 1);
  if (line[p] == '"') {
    // The name runs to the next double quote, or to the line end without one.
    const char* name = line + p + 1;
    int n = 0;
    while (name[n] != '"' && name[n] != '\n' && name[n] != '\0') ++n;
    int pocket = find_tool_by_name(name, n);
    NcBlockWords.t_word = pocket;
    NcModalState.tool = pocket;
    return 1;
  }
  if (!equals) return 0;
  select_tool(read_int_word(p, line));
  return 1;
}

}  // namespace

int parse_dialect_t_word(int& pos, const char* line) {
  if (ControllerDef.dialect_heidenhain) return heidenhain_tool_call(pos, line);
  if (ControllerDef.dialect_siemens) return siemens_t_word(pos, line);
  return 0;
}

void call_heidenhain_cycle() {
  CannedCycleState.cycle = CannedCycleState.last_cycle;
  CannedCycleState.initial_level = NcMove.start[size_t(NcModalState.normal_axis)];
  NcModalState.feed = CannedCycleState.param_feed;
  NcBlockWords.m_code = 0;
  NcBlockWords.repeat_count = 1;
  NcBlockWords.axis_word_seen = 1;
}

void read_indexed_subaddress(int& pos, const char* line) {
  int p = pos;
  if (line[p] == '0') ++p;
  char digit = line[p];
  if (!is_digit(digit)) return;
  int at = p + 1;
  CannedCycleStateRecord& c = CannedCycleState;
  bool pecking = c.last_cycle == 73 || c.last_cycle == 83;
  switch (digit) {
    case '1': c.param_clearance = read_value_decimal_mode(at, line); break;
    case '2':
      c.param_depth = read_address_value(at, line);
      NcBlockWords.axis_word_seen = 1;
      break;
    case '3':
      if (pecking) c.param_peck = read_address_value(at, line);
      else c.param_dwell = read_scaled_value(at, line);
      break;
    case '4':
      if (pecking) c.param_dwell = read_scaled_value(at, line);
      else c.param_feed = read_plain_value(at, line);
      break;
    case '5':
      if (pecking) c.param_feed = read_plain_value(at, line);
      break;
    default: return;
  }
  pos = at;
}
