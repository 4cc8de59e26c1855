// The optimised NC program: its name and file, the number format, the feed choice, and the
// pending move that collects the sub-steps of the optimised-output run into blocks.
#include "run/nc_output.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/geometry.h"
#include "engine/surface_queries.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/nc_output.h"
#include "records/run.h"
#include "run/output_files.h"
#include "run/run_interfaces.h"

namespace {

using Point = std::array<double, 3>;

// The NC file's name with everything from its first "." replaced by "." + suffix.
std::string auto_name(const std::string& suffix) {
  std::string title = file_name_of_path(NcSelection.path);
  // The first dot counts, not the last: "PART.V2.NC" with the suffix "OPT" becomes "PART.OPT".
  const size_t dot = title.find('.');
  if (dot != std::string::npos) title.resize(dot);
  return title + "." + suffix;
}

// An output without a folder of its own goes to the NC folder.
std::string output_folder(const std::string& own) {
  return own.empty() ? NcDataSettings.nc_folder : own;
}

// Output units per millimetre; a count of 0 or less falls back to 1000, which also keeps the
// divisions by it valid.
int unit() { return ControllerDef.unit_count > 0 ? ControllerDef.unit_count : 1000; }
// Applied only to X words as they are written; last_x and the points stay undoubled.
int machine_factor() { return OutputDataSettings.machine_type == 2 ? 2 : 1; }

// Needs the file as well as the setting, so an output that could not be opened is skipped for the
// whole run.
bool opt_nc_on() { return OptimizeSettings.opt_nc > 0 && NcOutputState.opt_nc_file; }

void put(const std::string& text) {
  NcOutputStateRecord& s = NcOutputState;
  if (!s.opt_nc_file || text.empty()) return;
  write_run_output(s.opt_nc_file, text.data(), text.size(), s.opt_nc_write_failed);
}

void put_eor_line(std::FILE* f) {
  // A blank eor_char means the program has no such line. The null test lets callers pass the
  // result of a failed open.
  if (ControllerDef.eor_char == ' ' || !f) return;
  const char line[2] = {ControllerDef.eor_char, '\n'};
  NcOutputStateRecord& s = NcOutputState;
  // A failure is charged to the file being written, since the two outputs are kept or dropped
  // separately.
  write_run_output(f, line, 2, f == s.opt_nc_file ? s.opt_nc_write_failed : s.cut_data_write_failed);
}

// The output frame: a point of the current work-offset frame moved into the frame the
// output declared last.
Point to_output_frame(const Point& p) {
  Point q = p;
  // With a current total of 100 and a declared total of 80, X 5 goes out as X 25. to_current_frame
  // is the exact inverse.
  for (size_t a = 0; a < 3; ++a) q[a] += WorkOffsets.total[a] - NcOutputState.frame_total[a];
  return q;
}
Point to_current_frame(const Point& p) {
  Point q = p;
  for (size_t a = 0; a < 3; ++a) q[a] -= WorkOffsets.total[a] - NcOutputState.frame_total[a];
  return q;
}

// At 1000 units, 12.345 mm becomes 12345. Positions are compared in these whole units, so rounding
// does not build up from block to block.
int units_of(double mm) { return round_to_int(double(unit()) * mm); }

std::string word(const char* prefix, long v) { return format_nc_word(prefix, v); }

// One output line: an optional motion word that goes out only in front of a first word.
struct Line {
  std::string text;
  std::string lead;  // e.g. "G00", written before the first word only
  bool any = false;
  void add(const std::string& w) {
    if (!any) {
      // The lead is cleared once used, so "G00" stands on the first line written and not on the
      // following lines of the same escape.
      text += lead;
      lead.clear();
    }
    text += w;
    any = true;
  }
  // Ends the line when it holds a word; true when it did.
  bool end() {
    // An empty line writes nothing and keeps its lead for the next words.
    if (!any) return false;
    text += "\n";
    put(text);
    text.clear();
    any = false;
    return true;
  }
};

bool write_x_word(Line& line, const Point& e) {
  const int v = units_of(e[0]);
  // A change too small to alter the rounded value gives no word, and last_x keeps what the program
  // last stated.
  if (v == NcOutputState.last_x) return false;
  line.add(word("X", long(v) * machine_factor()));
  NcOutputState.last_x = v;
  return true;
}
bool write_y_word(Line& line, const Point& e) {
  const int v = units_of(e[1]);
  if (v == NcOutputState.last_y) return false;
  line.add(word("Y", v));
  NcOutputState.last_y = v;
  return true;
}
bool write_z_word(Line& line, const Point& e) {
  const int v = units_of(e[2]);
  if (v == NcOutputState.last_z) return false;
  line.add(word("Z", v));
  NcOutputState.last_z = v;
  return true;
}

void write_ijk_words(Line& line) {
  const NcOutputStateRecord& s = NcOutputState;
  int d[3];
  // The centre is given relative to the block's start, so this must run before write_feed_block
  // moves last_point to the end.
  for (size_t a = 0; a < 3; ++a) d[a] = units_of(s.pending_centre[a] - s.last_point[a]);
  auto put_word = [&](const char* p, int v) {
    if (v != 0) line.add(word(p, v));
  };
  // The sign of the plane is dropped, as only its number selects the pair of words. Offsets of 0
  // are left out.
  const int plane = std::abs(s.pending_plane);
  if (plane == kPlaneXY) {
    put_word("I", d[0]);
    put_word("J", d[1]);
  } else if (plane == kPlaneZX) {
    put_word("K", d[2]);
    put_word("I", d[0]);
  } else {
    put_word("J", d[1]);
    put_word("K", d[2]);
  }
}

void write_feed_word(Line& line, int feed) {
  if (feed == NcOutputState.last_feed) return;
  line.add("F" + std::to_string(long(feed)));
  NcOutputState.last_feed = feed;
}

// The escape at the end of the output or before copied words: up, then over.
void write_final_escape() {
  NcOutputStateRecord& s = NcOutputState;
  // Uses the tool's present position, not pending_end, since no further sub-step will extend the
  // move.
  const Point e = to_output_frame(ToolPosition);
  Line line;
  // G00 is left out when rapid motion is already in force.
  if (s.last_motion != kMotionRapid) line.lead = "G00";
  bool written = false;
  write_z_word(line, e);
  // end() must stand on the left: with written already true, the other order would skip the call
  // and lose the line.
  written = line.end() || written;
  write_x_word(line, e);
  write_y_word(line, e);
  written = line.end() || written;
  if (written) {
    s.last_class = s.pending_class;
    s.last_motion = kMotionRapid;
    s.last_line = s.pending_line;
  }
  s.last_point = e;
}

// An escape between two blocks: a climb over the highest surface under it, over, down.
void write_escape() {
  NcOutputStateRecord& s = NcOutputState;
  const Point& start = s.last_point;
  const Point& e = s.pending_end;
  const double w = s.escape_width;
  // The hop is measured in X and Y separately, so a diagonal one may be longer than the width.
  const bool hop = std::abs(start[0] - e[0]) <= w && std::abs(start[1] - e[1]) <= w;
  // The escape must lie within one program line, the line last written and the one now running.
  // Last_point stays unchanged, so the following block covers the gap.
  if (s.pending_line == NcSourceState.file_line && s.pending_line == s.last_line && hop)
    return;  // dropped: the next block runs straight from the last point
  Line line;
  if (s.last_motion != kMotionRapid) line.lead = "G00";
  bool written = false;
  const double u = unit();
  const double total_z = s.frame_total[2];
  const double shift = CurrentTool.shift;
  // Turns the last Z written back into a tip height: 50000 units at 1000 with a total of 10 and a
  // shift of 5 gives 55. The climb is needed only when that is not above the top of the model.
  if (double(s.last_z) / u + total_z - shift <= WorkModel.top_z) {
    int z = 0;
    // Without a sideways move there is nothing to clear, so the start height is kept.
    if (start[0] == e[0] && start[1] == e[1]) {
      z = units_of(start[2]);
    } else {
      // Both points are held in the output frame, while the surface query is given the current
      // frame.
      const Point a = to_current_frame(start), b = to_current_frame(e);
      const double top = max_surface_height_along_move(a.data(), b.data());
      // The surface height is a tip height in machine coordinates.
      z = units_of(top - total_z + shift + OptimizeSettings.escape_height);
    }
    line.add(word("Z", z));
    s.last_z = z;
    written = line.end() || written;
  }
  // X and Y share one line and Z follows on its own, so the tool goes down only after it has
  // arrived over the end point.
  write_x_word(line, e);
  write_y_word(line, e);
  written = line.end() || written;
  write_z_word(line, e);
  written = line.end() || written;
  if (written) {
    s.last_class = 0;
    s.last_motion = kMotionRapid;
    s.last_line = s.pending_line;
  }
  // Start refers to last_point, so this assignment has to come after its last use.
  s.last_point = e;
}

// Whether the pending feed block is of the kind that is not escaped before it.
bool approach_wanted() {
  // True when moves of the other sort are turned into escapes: air moves with opt_aircut 1,
  // cutting moves with opt_cut 2. record_move_for_nc_output makes the same choice when it sets the
  // class.
  const NcOutputStateRecord& s = NcOutputState;
  return (s.pending_touched == 1 && OptimizeSettings.opt_aircut == 1) ||
         (s.pending_touched == 0 && OptimizeSettings.opt_cut == 2);
}

void write_feed_block() {
  NcOutputStateRecord& s = NcOutputState;
  const Point start = s.last_point;
  const Point& e = s.pending_end;
  Line line;
  if (s.last_motion == kMotionRapid && approach_wanted()) {
    // Words appear here only if the program has not yet stated the start's X or Y, as after a
    // dropped escape.
    const bool x = write_x_word(line, start);
    const bool y = write_y_word(line, start);
    if (x || y) {
      line.end();
      const int z = units_of(start[2]);
      if (z != s.last_z) {
        // Still in rapid motion, the tool stops 2 mm above the start and feeds the rest: for a
        // start at Z 10 it goes to 12, then G01 to 10.
        line.add(word("Z", units_of(start[2] + 2.0)));
        line.end();
        line.add("G01");
        line.add(word("Z", z));
        s.last_z = z;
        write_feed_word(line, s.pending_feed);
        line.end();
      }
      s.last_motion = kMotionLine;
      s.last_class = 1;
    }
  }
  const bool arc = is_arc_motion(s.pending_motion);
  // Motion and plane words go out only on a change. A block that continues the same motion at the
  // same feed holds just its coordinates.
  if (s.pending_class != s.last_class || s.pending_motion != s.last_motion ||
      s.pending_feed != s.last_feed) {
    const int plane = std::abs(s.pending_plane);
    // The plane word must come before G02 or G03; straight moves leave the plane in force alone.
    if (arc && plane != s.last_plane) {
      line.add("G" + std::to_string(plane));
      s.last_plane = plane;
    }
    // A rapid move that is output as a feed block becomes G01, at the feed choose_output_feed gave
    // it.
    const int motion = s.pending_motion == kMotionRapid ? kMotionLine : s.pending_motion;
    if (motion != s.last_motion)
      line.add(motion == kMotionLine ? "G01" : motion == kMotionClockwise ? "G02" : "G03");
    s.last_class = s.pending_class;
    s.last_motion = motion;
    s.last_line = s.pending_line;
  }
  write_x_word(line, e);
  write_y_word(line, e);
  write_z_word(line, e);
  if (arc) write_ijk_words(line);
  write_feed_word(line, s.pending_feed);
  line.end();
  s.last_point = e;
}

// Writes the pending move (final: no further sub-step joins it).
void write_opt_nc_block(int final) {
  NcOutputStateRecord& s = NcOutputState;
  // A negative class means nothing is pending. The caller must start a new move or clear the class
  // afterwards, or the same move would be written again.
  if (s.pending_class < 0) return;
  if (s.pending_class == 0) {
    if (final) write_final_escape();
    else write_escape();
  } else {
    write_feed_block();
  }
}

void start_pending(int output_class, int touched) {
  NcOutputStateRecord& s = NcOutputState;
  s.pending_class = output_class;
  s.pending_touched = touched;
  const int motion = NcModalState.motion;
  // A NURBS move goes out as straight pieces between the ends of its collected sub-steps.
  s.pending_motion = motion == kMotionNurbs ? kMotionLine : motion;
  s.pending_feed = s.output_feed;
  s.pending_line = NcSourceState.file_line;
  s.pending_plane = NcModalState.plane;
  // Points are converted when they are taken, so a later change of work offset does not move a
  // pending block.
  s.pending_centre = to_output_frame(PathMove.centre);
  s.pending_end = to_output_frame(ToolPosition);
}

int max_machine_feed() {
  const auto& f = MachineDef.max_feedrate;
  return int(std::max({f[0], f[1], f[2]}));
}

// An output that cannot be written: "Write protect" in a box, or in a logged run added to
// the run's log line with the path; the replay learns the run's output is missing.
void report_write_protect(const std::string& path) {
  // The box would hold up a logged run, so there the failure is only noted.
  if (!RunState.logging_run)
    message_box(write_protect_text(), path, MB_OK | MB_TOPMOST);
  note_unwritten_run_file(path);
}

// Opens an output under a temporary name beside its target; "Write protect" when it
// cannot (the output is then off for the run).
std::FILE* open_output(const std::string& path, std::string& temp_path) {
  TempOutput out;
  if (!temp_output_open(out, path)) {
    report_write_protect(path);
    // The empty temporary path goes with the null file, so nothing is left to commit or abandon.
    temp_path.clear();
    return nullptr;
  }
  temp_path = out.temp_path;
  return out.file;
}

// Renames the output over its target when every write and the close succeeded; else the
// temporary file goes, the old file stays and the path is cleared (nothing is opened).
void close_output(std::FILE*& f, std::string& path, std::string& temp_path, int& failed,
                  bool keep) {
  if (!f) {
    // After closing, a path that is not empty names a file that was put in place; every other way
    // out clears it.
    path.clear();
    return;
  }
  TempOutput out;
  out.file = f;
  out.target = path;
  out.temp_path = temp_path;
  // Cleared before the commit or abandon, so the record no longer refers to a file that is about
  // to be closed.
  f = nullptr;
  temp_path.clear();
  if (!keep) {
    temp_output_abandon(out);
    path.clear();
    return;
  }
  // After a failed write the commit is not tried, so an incomplete output cannot replace the old
  // file.
  const bool ok = !failed && temp_output_commit(out);
  if (failed) {
    temp_output_abandon(out);
    set_last_file_error(failed);  // the cause of the write that failed, for the report
  }
  failed = 0;
  if (!ok) {
    report_write_protect(path);
    path.clear();
  }
}

void open_cut_data() {
  NcOutputStateRecord& s = NcOutputState;
  const int mode = OptimizeSettings.cut_data;
  s.cut_data_path =
      join_path(output_folder(OptimizeSettings.cut_data_folder),
                make_cut_data_name(OptimizeSettings.cut_data_name_mode, mode));
  s.cut_data_write_failed = 0;
  s.cut_data_file = open_output(s.cut_data_path, s.cut_data_temp_path);
  if (!s.cut_data_file) return;
  // Modes 1 and 2 are text and open with the end-of-record line. The other modes are binary and
  // only prepare prev_cut_record with the start position; nothing is written for them here.
  if (mode == 1 || mode == 2) {
    put_eor_line(s.cut_data_file);
  } else {
    CutDataRecord r;
    r.tool = uint16_t(CurrentTool.number);
    r.line = 0;
    r.motion = kCutDataStartMotion;
    r.x = float(ToolPosition[0]);
    r.y = float(ToolPosition[1]);
    r.z = float(ToolPosition[2]);
    r.feed = 0;
    r.direction = 255;
    r.rate = 0.0f;
    r.output_feed = 0;
    s.prev_cut_record = r;
  }
}

}  // namespace

std::string make_opt_nc_name(int name_mode) {
  if (name_mode != 1) return "OPTNC.NC";
  return auto_name(OptimizeSettings.opt_nc_suffix);
}

std::string make_cut_data_name(int name_mode, int cut_data_mode) {
  const bool binary = cut_data_mode == 3 || cut_data_mode == 4;
  if (name_mode != 1) return binary ? "CUTDATA.BIN" : "CUTDATA.TXT";
  return auto_name(binary ? OptimizeSettings.cut_data_suffix_bin
                          : OptimizeSettings.cut_data_suffix_txt);
}

std::string format_fixed6(double v) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  // A failed conversion still gives a valid number, so the line around it keeps its form.
  if (r.ec != std::errc()) return "0.000000";
  return std::string(buf, r.ptr);
}

std::string format_nc_word(const char* prefix, long v) {
  std::string out = prefix;
  const int mode = ControllerDef.decimal_point_mode;
  // Modes other than 1 and 3 write whole units: 12050 stays "12050".
  if (mode != 1 && mode != 3) return out + std::to_string(v);
  if (v == 0) return out + "0.0";
  const long u = unit();
  // Counts the decimals the unit stands for: 1000 gives 3. For 2540 it gives 4 and a power of
  // 10000, which does not match and takes the branch below.
  int digits = 0;
  for (long p = 1; p < u; p *= 10) ++digits;
  long power = 1;
  for (int i = 0; i < digits; ++i) power *= 10;
  if (power != u) {
    // A unit that is not a power of ten: four decimals, trailing zeros dropped.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, double(v) / double(u),
                           std::chars_format::fixed, 4);
    std::string text(buf, r.ptr);
    while (text.size() > 1 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
    return out + text;
  }
  // Negated as unsigned, so even the smallest long has a valid magnitude.
  const unsigned long a = v < 0 ? 0UL - (unsigned long)v : (unsigned long)v;
  std::string frac = std::to_string(a % (unsigned long)u);
  // Leading zeros are put back before the trailing ones go: -12050 at 1000 splits into 12 and
  // "50", padded to "050", trimmed to "05", giving "-12.05".
  frac.insert(0, size_t(digits) - std::min(frac.size(), size_t(digits)), '0');
  while (frac.size() > 1 && frac.back() == '0') frac.pop_back();
  if (frac.empty()) frac = "0";
  // The sign is added apart from the whole part, so -500 at 1000 gives "-0.5" and does not lose
  // its minus.
  return out + (v < 0 ? "-" : "") + std::to_string(a / (unsigned long)u) + "." + frac;
}

int lookup_optimised_feed() {
  const ToolFeedTable& t = CurrentTool.feed_table;
  int d = CutStepResult.cut_direction;
  // A class out of range or without a table uses class 0; if that has none either, the program's
  // own feed is returned.
  if (d < 0 || d > 3 || !t.defined[size_t(d)]) d = 0;
  const size_t k = size_t(d);
  if (!t.defined[k]) return int(NcModalState.feed);
  // Feeds has one entry more than there are thresholds in use, so the count is held to 19 to stay
  // within index 19.
  const int n = std::clamp(t.count[k], 0, 19);
  // The first threshold below the rate decides, so they must be in falling order. With thresholds
  // 30 and 10 and feeds 200, 400 and 800, a rate of 15 gives 400, and a rate of 5 or exactly 10
  // gives 800.
  for (int i = 0; i < n; ++i)
    if (double(t.thresholds[k][size_t(i)]) < SubStepState.volume_rate)
      return int(t.feeds[k][size_t(i)]);
  return int(t.feeds[k][size_t(n)]);
}

int choose_output_feed(int output_class) {
  const OptimizeSettingsRecord& o = OptimizeSettings;
  auto after_escape = [&] {
    // The first feed block after an escape enters at the lowest feed. This reads the class of the
    // move before, so it must run before start_pending replaces it.
    if (output_class == 1 && NcOutputState.pending_class == 0) return int(OptFeedRange.lowest);
    return lookup_optimised_feed();
  };
  if (NcModalState.motion == kMotionRapid) {
    if (output_class == 0) return int(NcModalState.feed);
    // A rapid move written as a feed block cannot keep its rapid feed; without cut optimisation it
    // takes the lowest one.
    return o.opt_cut == 0 ? int(OptFeedRange.lowest) : after_escape();
  }
  if (output_class == 1) return o.opt_cut == 1 ? after_escape() : int(NcModalState.feed);
  if (o.opt_aircut == 2)
    return CurrentTool.feed_table.defined[0] ? int(OptFeedRange.highest) : max_machine_feed();
  if (o.opt_aircut == 3) return max_machine_feed();
  return int(NcModalState.feed);
}

void reset_nc_output_state() {
  NcOutputStateRecord& s = NcOutputState;
  SubStepState.volume_rate = 0.0;
  s.last_plane = kPlaneXY;
  // Values no real block has, so the first block states its class, motion and feed in full. The
  // plane starts as XY, so a first arc in that plane gets no plane word.
  s.last_feed = s.last_class = -1;
  s.pending_class = s.pending_touched = -1;
  s.last_motion = s.pending_motion = kNoOutputMotion;
  s.last_x = s.last_y = s.last_z = 0;
  s.pending_feed = 0;
  s.binary_header_pending = 1;
  // An unset width becomes three times the model's pitch: 1.5 for a pitch of 0.5.
  s.escape_width = OptimizeSettings.escape_width != 0.0f ? double(OptimizeSettings.escape_width)
                                                          : 3.0 * WorkModel.pitch;
}

void open_nc_outputs() {
  NcOutputStateRecord& s = NcOutputState;
  s.opt_nc_write_failed = 0;
  s.opt_nc_path.clear();
  if (OptimizeSettings.opt_nc > 0) {
    s.opt_nc_path = join_path(output_folder(OptimizeSettings.opt_nc_folder),
                              make_opt_nc_name(OptimizeSettings.opt_nc_name_mode));
    s.opt_nc_file = open_output(s.opt_nc_path, s.opt_nc_temp_path);
    put_eor_line(s.opt_nc_file);
  }
  s.cut_data_path.clear();
  if (OptimizeSettings.cut_data > 0) open_cut_data();
  // The output starts in the current frame; later offset changes are worked into the coordinates
  // until the next G92.
  s.frame_total = WorkOffsets.total;
  s.last_point = WorkOffsets.machine_start;
  s.pending_end = WorkOffsets.machine_start;
  reset_nc_output_state();
}

void write_nc_output_headers() {
  NcOutputStateRecord& s = NcOutputState;
  // The move cut before the G92 block is written first: dropping it would put every later
  // block off by it.
  if (opt_nc_on()) write_opt_nc_block(1);
  // The old move is written or dropped by now; clearing it keeps it from being written again in
  // the new frame.
  s.pending_class = s.pending_touched = s.last_class = -1;
  // Changed only after the pending block is out, since its points are in the old frame.
  s.frame_total = WorkOffsets.total;
  const Point start = NcMove.start;
  if (opt_nc_on()) {
    // G92 states all three axes, so the next block writes just those that differ from it.
    s.last_x = units_of(start[0]);
    s.last_y = units_of(start[1]);
    s.last_z = units_of(start[2]);
    put(word("G92X", long(s.last_x) * machine_factor()) + word("Y", s.last_y) +
        word("Z", s.last_z) + "\n");
  }
  if (OptimizeSettings.cut_data > 0 && s.cut_data_file) {
    if (OptimizeSettings.cut_data <= 2) {
      // The text cut data holds millimetres with six decimals, not output units.
      const std::string line = "G92X" + format_fixed6(start[0] * machine_factor()) + "Y" +
                               format_fixed6(start[1]) + "Z" + format_fixed6(start[2]) + "\n";
      write_run_output(s.cut_data_file, line.data(), line.size(), s.cut_data_write_failed);
    } else {
      s.prev_cut_record.x = float(start[0]);
      s.prev_cut_record.y = float(start[1]);
      s.prev_cut_record.z = float(start[2]);
    }
  }
  for (size_t a = 0; a < 3; ++a) s.last_point[a] = single_precision(start[a]);
  s.pending_end = s.last_point;
}

void write_run_output(std::FILE* f, const void* data, size_t n, int& failed) {
  // Cleared first so that an older error is not taken for the cause of this write.
  errno = 0;
  // The first failure is kept; later ones do not replace it. A short write that sets no errno
  // counts as EIO.
  if (std::fwrite(data, 1, n, f) == n || failed) return;
  failed = errno ? errno : EIO;
}

void record_move_for_nc_output(int touched, int sub_step) {
  NcOutputStateRecord& s = NcOutputState;
  const OptimizeSettingsRecord& o = OptimizeSettings;
  const int output_class = touched ? (o.opt_cut == 2 ? 0 : 1) : (o.opt_aircut == 1 ? 0 : 1);
  // Must come before start_pending, which takes over this feed, and while pending_class still
  // describes the previous move.
  s.output_feed = choose_output_feed(output_class);
  // Cut data is recorded for every sub-step, even when no optimised program is being written.
  if (o.cut_data > 0) write_cut_data_record(touched, sub_step);
  if (!opt_nc_on()) return;
  if (s.pending_class < 0) {
    start_pending(output_class, touched);
    return;
  }
  if (output_class == s.pending_class) {
    // Escapes join across program lines and feeds, since only the last end point matters.
    if (output_class == 0) {
      s.pending_end = to_output_frame(ToolPosition);
      return;
    }
    const bool arc = is_arc_motion(NcModalState.motion);
    // A sub_step of 1 begins a new program move and so a new block. Within ten sub-steps, a feed
    // of 300 for the first six and 500 for the rest gives two blocks.
    if (sub_step > 1 && (!arc || NcModalState.plane == s.pending_plane) &&
        s.output_feed == s.pending_feed) {
      s.pending_end = to_output_frame(ToolPosition);
      return;
    }
  }
  write_opt_nc_block(0);
  start_pending(output_class, touched);
}

void flush_nc_output_move() {
  NcOutputStateRecord& s = NcOutputState;
  if (opt_nc_on()) write_opt_nc_block(1);
  s.pending_class = s.pending_touched = -1;
  // Motion and feed are forgotten, so the next block states them again after whatever is written
  // in between. The last X, Y and Z stay valid.
  s.last_class = s.last_feed = -1;
  s.pending_motion = s.last_motion = kNoOutputMotion;
}

void write_nc_output_words(int t_word, int m_code, int s_word) {
  // The pending move is not written here; flush_nc_output_move has to run first if the words
  // belong after it.
  if (!opt_nc_on()) return;
  std::string line;
  char buf[32];
  // A T or S of 0 and an M of -1 mean no such word, so M00 can still be written: T 5 with M 6
  // gives "T05M06".
  if (t_word != 0) {
    std::snprintf(buf, sizeof buf, "T%02d", t_word);
    line += buf;
  }
  if (m_code != -1) {
    std::snprintf(buf, sizeof buf, "M%02d", m_code);
    line += buf;
  }
  if (s_word != 0) line += "S" + std::to_string(s_word);
  put(line + "\n");
}

void close_nc_outputs() {
  NcOutputStateRecord& s = NcOutputState;
  if (opt_nc_on()) {
    // The last collected move is still pending at this point and must go out before the end line
    // and the rename.
    write_opt_nc_block(1);
    put_eor_line(s.opt_nc_file);
  }
  close_output(s.opt_nc_file, s.opt_nc_path, s.opt_nc_temp_path, s.opt_nc_write_failed, true);
  const int mode = OptimizeSettings.cut_data;
  if (s.cut_data_file && (mode == 1 || mode == 2)) put_eor_line(s.cut_data_file);
  close_output(s.cut_data_file, s.cut_data_path, s.cut_data_temp_path, s.cut_data_write_failed,
               true);
}

void abandon_nc_outputs() {
  NcOutputStateRecord& s = NcOutputState;
  // No pending move or end line is written; the temporary files go and earlier outputs under the
  // same names stay.
  close_output(s.opt_nc_file, s.opt_nc_path, s.opt_nc_temp_path, s.opt_nc_write_failed, false);
  close_output(s.cut_data_file, s.cut_data_path, s.cut_data_temp_path, s.cut_data_write_failed,
               false);
}
