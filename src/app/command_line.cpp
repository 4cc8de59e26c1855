#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/file_dialogs.h"
#include "app/log_file.h"
#include "app/value_ranges.h"
#include "config/tokens.h"
#include "engine/outbound.h"
#include "platform/file_utilities.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/reset.h"
#include "records/run_codes.h"
#include "records/workfile.h"
#include "run/outbound.h"
#include "workfile/plugin_work.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A blank followed by "-" and a letter or "(": where the next option begins.
bool option_starts_at(const std::string& t, size_t i) {
  if (i >= t.size() || !is_blank(t[i])) return false;
  while (i < t.size() && is_blank(t[i])) ++i;
  if (i + 1 >= t.size() || t[i] != '-') return false;
  const unsigned char c = static_cast<unsigned char>(t[i + 1]);
  return std::isalpha(c) || c == '(';
}

void skip_blanks(const std::string& t, size_t& i) {
  while (i < t.size() && is_blank(t[i])) ++i;
}

void skip_word(const std::string& t, size_t& i) {
  while (i < t.size() && !is_blank(t[i])) ++i;
}

// A file name: quoted up to the next quote (which is skipped), else up to a blank (or a ","
// when stop_at_comma). Blanks before it are skipped.
std::string read_name(const std::string& t, size_t& i, bool stop_at_comma, bool* quoted) {
  skip_blanks(t, i);
  std::string name;
  if (quoted) *quoted = false;
  if (i < t.size() && t[i] == '"') {
    if (quoted) *quoted = true;
    ++i;
    while (i < t.size() && t[i] != '"') name += t[i++];
    if (i < t.size()) ++i;
    return name;
  }
  while (i < t.size() && !is_blank(t[i]) && !(stop_at_comma && t[i] == ',')) name += t[i++];
  return name;
}

// The length of the decimal number at t[at]: an optional sign, digits with an optional
// point, an optional exponent; 0 when none stands there.
size_t decimal_length(const std::string& t, size_t at) {
  auto digit = [&t](size_t p) {
    return p < t.size() && std::isdigit(static_cast<unsigned char>(t[p]));
  };
  size_t p = at;
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
  size_t digits = 0;
  for (; digit(p); ++p) ++digits;
  if (p < t.size() && t[p] == '.')
    for (++p; digit(p); ++p) ++digits;
  if (digits == 0) return 0;
  if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
    size_t q = p + 1;
    if (q < t.size() && (t[q] == '+' || t[q] == '-')) ++q;
    if (digit(q)) {
      while (digit(q)) ++q;
      p = q;
    }
  }
  return p - at;
}

// The number at the cursor, after blanks. Missing (the text ends or the next option begins
// there): 0, *found false, the cursor stays. Text that is no decimal number ("abc", "inf",
// "nan"), or a number that runs on into more than a blank when whole_word: NaN, which no
// range holds, so the option is refused; the cursor then passes the word.
// Where the option being read begins (its "-"): the start of its text in a refusal.
size_t g_option_start = 0;
// The first text of the option being read that stands where a number belongs and is none,
// for the refusal of its value ("" none).
std::string g_not_a_number;

// A value that is no number: NaN, which no range holds, and its text kept for the refusal.
double not_a_number(const std::string& text) {
  if (g_not_a_number.empty()) g_not_a_number = text.empty() ? " " : text;
  return std::nan("");
}

double read_number(const std::string& t, size_t& i, bool* found = nullptr,
                   bool whole_word = true) {
  size_t j = i;
  skip_blanks(t, j);
  if (found) *found = false;
  if (j >= t.size() || option_starts_at(t, i)) return 0.0;
  if (found) *found = true;
  const size_t n = decimal_length(t, j);
  if (n == 0 || (whole_word && j + n < t.size() && !is_blank(t[j + n]))) {
    i = j;
    skip_word(t, i);
    return not_a_number(t.substr(j, i - j));
  }
  i = j + n;
  return std::strtod(t.substr(j, n).c_str(), nullptr);
}
constexpr size_t kRefusedTextChars = 120;

// The option's text from its "-" to the first blank at or after the cursor, at most
// kRefusedTextChars characters.
std::string option_text(const std::string& t, size_t cursor) {
  size_t end = std::min(std::max(cursor, g_option_start), t.size());
  while (end < t.size() && !is_blank(t[end])) ++end;
  std::string text = t.substr(g_option_start, end - g_option_start);
  if (text.size() > kRefusedTextChars) text = text.substr(0, kRefusedTextChars) + "...";
  return text;
}

// Keeps the first refusal: the option's text, what was refused and why.
void refuse_option(const std::string& option, const std::string& why) {
  if (CommandLineRequest.refused.empty()) CommandLineRequest.refused = option + ": " + why;
}

void refuse(const std::string& t, size_t cursor, const std::string& why) {
  refuse_option(option_text(t, cursor), why);
}

// The option being read as written, up to its first blank.
std::string this_option(const std::string& t) { return option_text(t, g_option_start); }

// The texts of the run, edit and report options read so far ("" none): the end rules name
// them when they cannot be carried out together.
struct OptionTexts {
  std::string run, edit, report;
};
OptionTexts g_options;

// A file name where one belongs (rule of read_name). Another option standing there, the end
// of the text or a quoted "" leave the name missing: refused with what, the cursor left
// before the option so that it is read as one.
std::string read_value_name(const std::string& t, size_t& i, bool stop_at_comma, bool* quoted,
                            const char* what) {
  if (option_starts_at(t, i)) {
    size_t j = i;
    skip_blanks(t, j);
    size_t end = j;
    skip_word(t, end);
    refuse(t, i, std::string(what) + " is missing before " + t.substr(j, end - j));
    return "";
  }
  bool was_quoted = false;
  std::string name = read_name(t, i, stop_at_comma, &was_quoted);
  if (quoted) *quoted = was_quoted;
  if (name.empty()) refuse(t, i, std::string(what) + " is empty");
  return name;
}

// A value that is no number is refused as that, naming the text, not as one outside the
// range: "the control point "abc" is not a number".
bool refused_as_no_number(const std::string& t, size_t cursor, double value,
                          const char* what) {
  if (!std::isnan(value)) return false;
  const std::string text = g_not_a_number == " " ? "" : g_not_a_number;
  refuse(t, cursor, std::string(what) + (text.empty() ? "" : " \"" + text + "\"") +
                        " is not a number");
  return true;
}

// The values all lie within the range; otherwise the first refusal is kept and false.
bool accepted(const std::string& t, size_t cursor, const double* values, int count,
              const ValueRange& range, const char* what) {
  for (int k = 0; k < count; ++k) {
    if (value_in_range(values[k], range)) continue;
    if (!refused_as_no_number(t, cursor, values[k], what))
      refuse(t, cursor, std::string(what) + " must lie " + range_text(range, true));
    return false;
  }
  return true;
}

bool accepted(const std::string& t, size_t cursor, double value, const ValueRange& range,
              const char* what) {
  return accepted(t, cursor, &value, 1, range, what);
}

// A pitch: 0 (left to the INI file) or within the pitch range.
bool accepted_pitch(const std::string& t, size_t cursor, double value, const char* what) {
  if (value == 0.0 || value_in_range(value, kPitchRange)) return true;
  if (!refused_as_no_number(t, cursor, value, what))
    refuse(t, cursor, std::string(what) + " must be 0 or lie " + range_text(kPitchRange, true));
  return false;
}

// A value missing where the option needs one: refused, naming the option that stands
// there instead when one does.
void refuse_missing(const std::string& t, size_t i, const char* what) {
  if (!option_starts_at(t, i)) {
    refuse(t, i, std::string(what) + " is missing");
    return;
  }
  size_t j = i;
  skip_blanks(t, j);
  size_t end = j;
  skip_word(t, end);
  refuse(t, i, std::string(what) + " is missing before " + t.substr(j, end - j));
}

// An integer option value within the range (the number truncated); the fallback, and the
// refusal kept, for a value outside it or none at all (the end of the text, or the next
// option, where the value belongs).
int read_int(const std::string& t, size_t& i, const ValueRange& range, const char* what,
             int fallback) {
  bool found = false;
  const double v = read_number(t, i, &found);
  if (!found) {
    refuse_missing(t, i, what);
    return fallback;
  }
  return accepted(t, i, v, range, what) ? int(v) : fallback;
}

// "(a,b,...)": exactly count values separated by ",", closed by ")" before the next option
// or the end; blanks around a value are skipped, text that is no decimal number reads NaN
// (which no range holds). Another count, a missing "(" or ")", a value left out ("(,,)"):
// the refusal names what and the form it is written in; false, the cursor past the word.
bool read_list(const std::string& t, size_t& i, double* values, int count, const char* what,
               const char* form) {
  for (int k = 0; k < count; ++k) values[k] = 0.0;
  auto malformed = [&] {
    refuse(t, i, std::string(what) + " must be written " + form);
    skip_word(t, i);
    return false;
  };
  if (option_starts_at(t, i)) return malformed();
  skip_blanks(t, i);
  if (i >= t.size() || t[i] != '(') return malformed();
  size_t close = i + 1;
  while (close < t.size() && t[close] != ')' && !option_starts_at(t, close)) ++close;
  if (close >= t.size() || t[close] != ')') return malformed();
  const std::string list = t.substr(i + 1, close - i - 1);
  int given = 1;
  for (char c : list) given += c == ',' ? 1 : 0;
  if (given != count) return malformed();
  size_t p = 0;
  for (int k = 0; k < count; ++k) {
    size_t comma = list.find(',', p);
    if (comma == std::string::npos) comma = list.size();
    std::string part = list.substr(p, comma - p);
    while (!part.empty() && is_blank(part.back())) part.pop_back();
    size_t q = 0;
    skip_blanks(part, q);
    if (q >= part.size()) {
      refuse(t, i, std::string(what) + " must be written " + form + ", value " +
                       std::to_string(k + 1) + " is missing");
      i = close + 1;
      return false;
    }
    values[k] = read_number(part, q);
    // A value is one number: more words before its comma read no number.
    skip_blanks(part, q);
    if (q < part.size()) values[k] = not_a_number(part.substr(part.find_first_not_of(" \t")));
    p = comma + 1;
  }
  i = close + 1;
  return true;
}

std::string with_extension(const std::string& name, const char* ext) {
  return ends_with_nocase(name, ext) ? name : name + ext;
}

// A work file: ".DMF", ".DMFZ", ".STL" or a name a loaded loader plug-in's list matches.
bool is_work_name(const std::string& name) {
  return ends_with_nocase(name, ".DMF") || ends_with_nocase(name, ".DMFZ") ||
         ends_with_nocase(name, ".STL") || match_loader_plugin_slot(name) >= 0;
}

// The work-file rule: ".DMF" unless the name is a work file already.
std::string with_work_extension(const std::string& name) {
  return is_work_name(name) ? name : name + ".DMF";
}

// A file that opens as an input (input_open: never waiting, only a regular file).
bool can_open(const std::string& path) { return input_probe(path) == 1; }

// A bare name tried as an NC file: one look-up. A name that is there but is no regular file
// (a folder, a device, a pipe) counts as found: the NC selection then refuses it by its
// name.
bool nc_name_opens(const std::string& path) {
  ++CommandLineRequest.name_lookups;
  return input_probe(path) != 0;
}

// Whether some entry of the prefix's folder begins with the rest of it: a joined name that
// begins so can still be found. One look-up (a scan of the folder).
bool some_name_begins(const std::string& prefix) {
  ++CommandLineRequest.name_lookups;
  const size_t slash = prefix.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : prefix.substr(0, slash + 1);
  const std::string start = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec))
    if (it->path().filename().string().compare(0, start.size(), start) == 0) return true;
  return false;
}

// A bare name that no ending makes another kind of file: NC data.
bool classifies_as_nc(const std::string& name) {
  for (const char* ending : {".INI", ".CTC", ".TTL", ".CTL", ".MTL", ".lnk"})
    if (ends_with_nocase(name, ending)) return false;
  return !is_work_name(name);
}

void classify_bare(const std::string& t, size_t& i, const std::string& name, bool quoted);

// The NC name: a bare name that cannot be opened takes the next word while that word is no
// option and some file's name begins with the words joined so far (so a command line of
// missing names costs two look-ups a word). A joined name that opens is classified again
// by its ending, as a name written in quotes would be; when nothing opens, the name stays
// as written. A quoted name is whole and joins nothing.
void take_nc_name(const std::string& t, size_t& i, const std::string& written, bool quoted) {
  if (nc_name_opens(written) || quoted) {
    CommandLineRequest.nc_given = 1;
    NcSelection.path = written;
    return;
  }
  std::string name = written;
  size_t at = i;
  for (;;) {
    size_t j = at;
    skip_blanks(t, j);
    if (j >= t.size() || t[j] == '-' || t[j] == '"') break;
    const std::string blanks = t.substr(at, j - at);
    if (!some_name_begins(name + blanks)) break;
    size_t end = j;
    skip_word(t, end);
    name += blanks + t.substr(j, end - j);
    at = end;
    if (!nc_name_opens(name)) continue;
    i = at;
    if (classifies_as_nc(name)) {
      CommandLineRequest.nc_given = 1;
      NcSelection.path = name;
    } else {
      classify_bare(t, i, name, true);
    }
    return;
  }
  CommandLineRequest.nc_given = 1;
  NcSelection.path = written;
}

void classify_bare(const std::string& t, size_t& i, const std::string& name, bool quoted) {
  if (ends_with_nocase(name, ".INI")) {
    if (!CommandLineRequest.ini_given) {
      AppPaths.ini_name = find_file_any_case(name);
      CommandLineRequest.ini_given = 1;
    }
  } else if (ends_with_nocase(name, ".CTC")) {
    if (!CommandLineRequest.color_file_given) {
      CommandLineRequest.color_file = find_file_any_case(name);
      CommandLineRequest.color_file_given = 1;
    }
  } else if (ends_with_nocase(name, ".TTL")) {
    if (!CommandLineRequest.ttl_given) {
      DefinitionFiles.ttl_path = find_file_any_case(name);
      CommandLineRequest.ttl_given = 1;
    }
  } else if (ends_with_nocase(name, ".CTL")) {
    if (!CommandLineRequest.ctl_given) {
      DefinitionFiles.ctl_path = find_file_any_case(name);
      CommandLineRequest.ctl_given = 1;
    }
  } else if (ends_with_nocase(name, ".MTL")) {
    if (!CommandLineRequest.mtl_given) {
      DefinitionFiles.mtl_path = find_file_any_case(name);
      CommandLineRequest.mtl_given = 1;
    }
  } else if (is_work_name(name)) {
    if (!CommandLineRequest.work_given) {
      CommandLineRequest.work_file = find_file_any_case(name);
      CommandLineRequest.work_given = 1;
    }
  } else if (ends_with_nocase(name, ".lnk")) {
    std::string target = name;
    if (resolve_shortcut(target) && !ends_with_nocase(target, ".lnk")) {
      classify_bare(t, i, target, true);
      return;
    }
    // A shortcut that cannot be followed: the NC path stays empty.
    CommandLineRequest.nc_given = 1;
    NcSelection.path.clear();
  } else {
    take_nc_name(t, i, name, quoted);
  }
}

// The first saver plug-in slot whose extension list matches the name, -1 none.
int saver_slot_of(const std::string& name) {
  for (int n = 0; n < kPluginSlots; ++n)
    if (match_extension_list(SaverPluginTable.modules[size_t(n)], name,
                             SaverPluginTable.extensions[size_t(n)]))
      return n;
  return -1;
}

// The output kinds by the name's ending, without regard to case, in this order; the
// suffix after the extension is cut from the name.
struct OutputKind {
  const char* ending;
  int type;
  size_t cut;
};
constexpr OutputKind kOutputKinds[] = {{".STL", 2, 0}, {".STL,b2", 4, 3}, {".STL,b", 3, 2},
                                       {".WRL", 5, 0}, {".WRL,z", 6, 2},  {".DMF", 1, 0},
                                       {".DMFZ", 1, 0}};

void read_output(const std::string& t, size_t& i) {
  bool quoted = false;
  std::string name = read_value_name(t, i, false, &quoted, "the output file name");
  if (quoted && i < t.size() && t[i] == ',') {
    // The binary or grid forms after a quoted name: lower case only.
    if (ends_with_nocase(name, ".STL") && t.compare(i, 3, ",b2") == 0) {
      name += ",b2";
      i += 3;
    } else if (ends_with_nocase(name, ".STL") && t.compare(i, 2, ",b") == 0) {
      name += ",b";
      i += 2;
    } else if (ends_with_nocase(name, ".WRL") && t.compare(i, 2, ",z") == 0) {
      name += ",z";
      i += 2;
    } else {
      // Any other form would be read as a bare name of its own.
      refuse(t, i, "after a quoted output name only ,b or ,b2 (.STL) or ,z (.WRL) can follow, "
                   "in lower case");
      skip_word(t, i);
    }
  }
  int type = 0;
  for (const OutputKind& k : kOutputKinds) {
    if (!ends_with_nocase(name, k.ending)) continue;
    type = k.type;
    name.resize(name.size() - k.cut);
    break;
  }
  if (const int slot = type ? -1 : saver_slot_of(name); slot >= 0)
    type = 7 + slot;  // a saver plug-in's own format
  CommandLineRequest.output_written = name;
  CommandLineRequest.output_option = option_text(t, i);
  // A name with no extension of its own is a DMF; any other extension, or a binary or grid
  // suffix after another extension, names a kind no save writes.
  const std::string leaf = name.substr(name.find_last_of('/') + 1);
  const bool suffixed = ends_with_nocase(name, ",b2") || ends_with_nocase(name, ",b") ||
                        ends_with_nocase(name, ",z");
  if (!type && !suffixed && leaf.find('.', 1) == std::string::npos) {
    type = 1;
    name += ".DMF";
  }
  CommandLineRequest.output_type = 1;
  CommandLineRequest.output_file = name;
  // A name without a file name of its own would be saved as ".DMF" or "outdir/.DMF".
  if (CommandLineRequest.output_written.empty()) return;  // refused as missing or empty
  if (leaf.empty() || leaf == "." || leaf == "..")
    refuse(t, i, "the output file name has no file name");
  else if (!type)
    refuse(t, i, "the output must end with .DMF, .DMFZ, .STL, .STL,b, .STL,b2, .WRL, .WRL,z or "
                 "a saver plug-in's extension, or have no extension (.DMF is added)");
  else
    CommandLineRequest.output_type = type;
}

// A file name where one belongs with its extension appended, looked up in any case; ""
// refused as missing.
std::string read_file_option(const std::string& t, size_t& i, const char* ext, const char* what,
                             bool stop_at_comma = false) {
  const std::string name = read_value_name(t, i, stop_at_comma, nullptr, what);
  return name.empty() ? name : find_file_any_case(with_extension(name, ext));
}

// A work file where one belongs (work-file rule), looked up in any case; "" refused as
// missing.
std::string read_work_name(const std::string& t, size_t& i, const char* what) {
  const std::string name = read_value_name(t, i, false, nullptr, what);
  return name.empty() ? name : find_file_any_case(with_work_extension(name));
}

void read_work_option(const std::string& t, size_t& i) {
  CommandLineRequest.work_given = 1;
  const char form = i < t.size() ? char(std::toupper(static_cast<unsigned char>(t[i]))) : 0;
  if (form == 'X' || form == 'Y' || form == 'Z') {
    ++i;
    OpenDialogMode.rotary = 1;
    RotarySettings.axis = form - 'X';
    size_t j = i;
    skip_blanks(t, j);
    if (j < t.size() && t[j] == '(') {
      double v[3];
      i = j;
      if (read_list(t, i, v, 3, "the swing", "(a,b,angle)") &&
          accepted(t, i, v, 2, kLengthRange, "the swing centre") &&
          accepted(t, i, v[2], kSwingAngleRange, "the swing angle")) {
        // (a, b) are the centre's two other axes, in X, Y, Z order.
        const int first = RotarySettings.axis == 0 ? 1 : 0;
        const int second = RotarySettings.axis == 2 ? 1 : 2;
        RotarySettings.centre[first] = v[0];
        RotarySettings.centre[second] = v[1];
        RotarySettings.angle = v[2];
        RotarySettings.sine = std::sin(v[2] * kPi / 180.0);
        RotarySettings.cosine = std::cos(v[2] * kPi / 180.0);
      }
    }
    CommandLineRequest.work_file = read_work_name(t, i, "the work file name");
    return;
  }
  if (form == 'P') {
    const char axis =
        i + 1 < t.size() ? char(std::toupper(static_cast<unsigned char>(t[i + 1]))) : 0;
    if (axis != 'X' && axis != 'Y') {
      // Without its direction the load would not flip the work asked to be flipped.
      refuse(t, i, "the flip must be PX or PY");
      skip_word(t, i);
      return;
    }
    i += 2;
    OpenDialogMode.reverse = 1;
    ReverseSettings.direction = axis == 'X' ? 1 : 2;
    if (i < t.size() && !is_blank(t[i])) {
      const std::string flags = t.substr(i, 3);
      ReverseSettings.keep_paint = flags.size() > 0 && flags[0] == '1';
      ReverseSettings.keep_pen = flags.size() > 1 && flags[1] == '1';
      ReverseSettings.keep_direction = flags.size() > 2 && flags[2] == '1';
      i += flags.size();
    }
    CommandLineRequest.work_file = read_work_name(t, i, "the work file name");
    return;
  }
  size_t j = i;
  skip_blanks(t, j);
  if (j < t.size() && t[j] == '(') {
    double v[6];
    i = j;
    CommandLineRequest.work_file.clear();
    CommandLineRequest.work_box_given = 1;
    if (!read_list(t, i, v, 6, "the work box", "(xmax,ymax,zmax,xmin,ymin,zmin)") ||
        !accepted(t, i, v, 6, kLengthRange, "a corner of the work box"))
      return;
    WorkBox.xmax = v[0];
    WorkBox.ymax = v[1];
    WorkBox.zmax = v[2];
    WorkBox.xmin = v[3];
    WorkBox.ymin = v[4];
    WorkBox.zmin = v[5];
    return;
  }
  CommandLineRequest.work_file = read_work_name(t, i, "the work file name");
}

char upper_at(const std::string& t, size_t i) {
  return i < t.size() ? char(std::toupper(static_cast<unsigned char>(t[i]))) : 0;
}

// The run suffixes of the requests 3 to 6; the option ends at its word's end.
void read_run_suffix(const std::string& t, size_t& i, int mode) {
  std::string s;
  while (i < t.size() && !is_blank(t[i])) s += char(std::tolower(static_cast<unsigned char>(t[i++])));
  const bool followed_by_blank = i < t.size();
  CommandLineRequestRecord& r = CommandLineRequest;
  int& no_open = mode >= kLoggedRunRequest ? r.no_open_logs : r.no_open_results;
  auto sim = [&](const std::string& rest) {
    // "s1" to "s3"; an "s" alone counts only with a blank after it. Another slot number
    // would run without the simulator asked for: refused.
    if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '3') return rest[0] - '0';
    if (rest.empty() && followed_by_blank) return 1;
    if (!rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c)) != 0;
        }))
      refuse(t, i, "the simulator slot must be 1, 2 or 3");
    return 0;
  };
  if (s.empty()) return;
  if ((s == "fn" || s == "nf") && mode != kBatchRunRequest) {
    CommandLineRequest.fast = 1;
    no_open = 1;
  } else if (s == "f") {
    CommandLineRequest.fast = 1;
  } else if (s == "n") {
    no_open = 1;
  } else if (mode >= kResultRunRequest && s[0] == 's') {
    const std::string rest = s.substr(1);
    if (mode == kResultRunRequest && !rest.empty() && rest.back() == 'n') {
      CommandLineRequest.simulator = rest.size() == 1 ? 1 : sim(rest.substr(0, rest.size() - 1));
      if (CommandLineRequest.simulator) no_open = 1;
    } else {
      CommandLineRequest.simulator = sim(rest);
    }
  } else if (mode == kResultRunRequest && s[0] == 'n' && s.size() >= 2 && s[1] == 's') {
    const std::string rest = s.substr(2);
    CommandLineRequest.simulator = rest.empty() ? 1 : sim(rest);
    if (CommandLineRequest.simulator) no_open = 1;
  }
}

void read_difference(const std::string& t, size_t& i) {
  CommandLineRequest.difference = 1;
  AppState.batch_mode = 1;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    DefineSettings.difference_area = t[i] == '+' ? 1 : -1;
    ++i;
  }
  // The margin runs on into the direction letter; the letter at once is a margin of 0.
  size_t at = i;
  skip_blanks(t, at);
  const char first = upper_at(t, at);
  const double margin = first == 'H' || first == 'N' ? 0.0 : read_number(t, i, nullptr, false);
  if (accepted(t, i, margin, kLengthRange, "the difference margin"))
    DefineSettings.difference_margin = margin;
  DefineSettings.difference_offset = 0.0;
  size_t j = i;
  while (j < t.size() && !option_starts_at(t, j) && upper_at(t, j) != 'H' &&
         upper_at(t, j) != 'N')
    ++j;
  if (j >= t.size() || option_starts_at(t, j)) {
    // No direction letter before the next option or the end: height and the paint
    // colour; the options after it are still read.
    DefineSettings.difference_direction = 0;
    DefineSettings.difference_uses_pen = 0;
    i = j;
    return;
  }
  DefineSettings.difference_direction = upper_at(t, j) == 'H' ? 0 : 1;
  i = j + 1;
  if (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
    int pen = t[i++] - '0';
    if (pen == 1 && i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
      pen = 10 + (t[i++] - '0');
    if (!accepted(t, i, double(pen), kPenRange, "the pen")) {
      // A request not carried out: the command line is refused as a whole.
      CommandLineRequest.difference = 0;
      skip_word(t, i);
      return;
    }
    DefineSettings.difference_uses_pen = 1;
    DefineSettings.difference_pen = pen;
  } else {
    DefineSettings.difference_uses_pen = 0;
    if (upper_at(t, i) == 'P') ++i;
  }
  if (upper_at(t, i) == 'K') {
    DefineSettings.difference_keep_same_color = 0;
    ++i;
  }
  if (i < t.size() && t[i] == ',') {
    ++i;
    const double range = read_number(t, i);
    if (accepted(t, i, range, kLengthRange, "the emphasis range"))
      DefineSettings.difference_offset = range;
  }
  skip_word(t, i);
}

// An edit request read up to the cursor: the first is kept by its text, a further one is
// refused (the replay carries out one edit only).
void note_edit(const std::string& t, size_t i) {
  if (g_options.edit.empty())
    g_options.edit = option_text(t, i);
  else
    refuse(t, i, "only one work edit can be carried out (" + g_options.edit + " is asked for too)");
}

void read_x_option(const std::string& t, size_t& i) {
  if (option_starts_at(t, i) || t.find_first_not_of(" \t", i) == std::string::npos) {
    refuse(t, i, "the request is missing");
    return;
  }
  skip_blanks(t, i);
  const char c = upper_at(t, i);
  if (c >= '0' && c <= '7') {
    const int mode = c - '0';
    ++i;
    CommandLineRequest.run_mode = mode;
    if (mode >= kLoggedRunRequest) CommandLineRequest.exit_after_run = 1;
    if (mode >= kBatchRunRequest) AppState.batch_mode = 1;
    if (mode >= kSkipRunRequest && mode <= kBatchRunRequest) read_run_suffix(t, i, mode);
    skip_word(t, i);
    g_options.run = option_text(t, i);
    return;
  }
  if (c == '8' || c == '9') {
    refuse(t, i, "the run must lie from 0 to 7");
    skip_word(t, i);
    return;
  }
  AppState.batch_mode = c == 'O' || c == 'A' || c == 'M' || c == 'R' || c == 'P' || c == 'D'
                            ? 1 : AppState.batch_mode;
  if (c == 'O') {
    ++i;
    const char k = upper_at(t, i);
    const char v = i + 1 < t.size() ? t[i + 1] : 0;
    int kind = 0;
    if (k == 'Z') kind = v == '2' ? 12 : 11;
    else if (k == 'N') kind = v == '2' ? 2 : v == '3' ? 3 : 1;
    else if (k == 'H') kind = v == '2' ? 22 : v == '3' ? 23 : 21;
    if (!kind) {
      // Without its kind the edit would save the work unedited.
      refuse(t, i, "the offset kind must be Z, Z2, N, N2, N3, H, H2 or H3");
      skip_word(t, i);
      return;
    }
    i += (kind % 10 == 1) ? 1 : 2;
    CommandLineRequest.offset_kind = kind;
    bool found = false;
    const double value = read_number(t, i, &found);
    if (!found) {
      refuse(t, i, "the offset value is missing");
    } else if (accepted(t, i, value, kLengthRange, "the offset value")) {
      // An offset of 0 (as the float it is kept in) would edit nothing.
      if (float(value) == 0.0f) refuse(t, i, "an offset value of 0 edits nothing");
      else DefineSettings.offset_value = float(value);
    }
    skip_word(t, i);
    note_edit(t, i);
  } else if (c == 'A') {
    const char k = upper_at(t, i + 1);
    if (k == 'H' || k == 'L') {
      i += 2;
      CommandLineRequest.merge_keep = k == 'H' ? 1 : -1;
      CommandLineRequest.merge_file = read_work_name(t, i, "the merge file name");
      note_edit(t, i);
    } else {
      refuse(t, i + 1, "the merge must be H or L");
      skip_word(t, i);
    }
  } else if (c == 'M') {
    const char k = upper_at(t, i + 1);
    if (k == 'S' || k == 'O') {
      i += 2;
      double v[3];
      CommandLineRequest.move_mode = k == 'S' ? 1 : 2;
      double* dest = k == 'S' ? WorkEditSettings.shift : WorkEditSettings.position;
      const char* what = k == 'S' ? "the shift" : "the position";
      if (read_list(t, i, v, 3, what, "(x,y,z)") && accepted(t, i, v, 3, kLengthRange, what))
        for (int a = 0; a < 3; ++a) dest[a] = v[a];
      note_edit(t, i);
    } else {
      refuse(t, i + 1, "the move must be S or O");
    }
    skip_word(t, i);
  } else if (c == 'R') {
    const char k = i + 1 < t.size() ? t[i + 1] : 0;
    const bool known =
        k >= '1' && k <= '5' && !std::isdigit(static_cast<unsigned char>(upper_at(t, i + 2)));
    if (known) CommandLineRequest.rotate_mode = k - '0';
    else refuse(t, i + 1, "the rotation must be 1, 2, 3, 4 or 5");
    skip_word(t, i);
    if (known) note_edit(t, i);
  } else if (c == 'P') {
    const char k = upper_at(t, i + 1);
    if (k == 'P') CommandLineRequest.paint_mode = 1;
    else if (k == 'C') CommandLineRequest.paint_mode = 2;
    else if (((k >= '1' && k <= '7') || k == 'A') && upper_at(t, i + 2) == 'C')
      CommandLineRequest.pen_to_remove = k == 'A' ? 8 : k - '0';
    else
      refuse(t, i + 1, "the paint edit must be P, C, 1C to 7C or AC");
    skip_word(t, i);
    if (CommandLineRequest.paint_mode || CommandLineRequest.pen_to_remove) note_edit(t, i);
  } else if (c == 'D') {
    ++i;
    read_difference(t, i);
    note_edit(t, i);
  } else {
    // A work-modifier base name ("qvmod", "qvmod1" to "qvmod3") selects the slot that
    // library obtained, in batch mode; a name whose library was not taken is an edit that
    // cannot be carried out (-1: the replay saves nothing and ends with 1). Any other word
    // is no request.
    std::string word;
    while (i < t.size() && !is_blank(t[i]))
      word += char(std::tolower(static_cast<unsigned char>(t[i++])));
    static const char* const kModNames[4] = {"qvmod", "qvmod1", "qvmod2", "qvmod3"};
    bool named = false;
    for (size_t n = 0; n < 4; ++n) {
      if (word != kModNames[n]) continue;
      const int slot = ModPluginTable.by_dll_name[n];
      CommandLineRequest.modifier_slot = slot > 0 ? slot : -1;
      if (slot > 0) AppState.batch_mode = 1;
      named = true;
    }
    if (named) {
      note_edit(t, i);
    } else {
      refuse(t, i, "the request must be a run 0 to 7, an edit O, A, M, R, P or D, or a work "
                   "modifier's name (qvmod, qvmod1 to qvmod3)");
    }
  }
}

// What the end rules below would drop, or what cannot be carried out together, is refused
// with the option that asked for it (the drops then follow, so nothing stays pending).
void refuse_dropped_requests() {
  const CommandLineRequestRecord& r = CommandLineRequest;
  const OptionTexts& o = g_options;
  if (!o.edit.empty()) {
    if (!r.work_given)
      refuse_option(o.edit, "a work edit needs a work file (a bare name or -D)");
    else if (!r.output_type)
      refuse_option(o.edit, "a work edit needs an output file (-O)");
    else if (!o.run.empty())
      refuse_option(o.run, "no run is carried out with a work edit (" + o.edit + ")");
    else if (!o.report.empty())
      refuse_option(o.report, "no report is made with a work edit (" + o.edit + ")");
    return;
  }
  if (!o.run.empty() && !r.nc_given) {
    refuse_option(o.run, r.run_mode < kFirstRunRequest ? "there are no NC data to select"
                                                       : "a run needs NC data");
  } else if (!o.report.empty() && !r.nc_given) {
    refuse_option(o.report, "a report needs NC data");
  } else if (r.output_type && r.run_mode >= kSelectNcRequest && r.run_mode < kFirstRunRequest) {
    refuse_option(r.output_option, o.run + " runs nothing, so nothing is saved");
  } else if (r.output_type && r.run_mode == kNoRunRequest && r.work_given && r.nc_given) {
    refuse_option(r.output_option, "without a run the save takes a work file or NC data, not both");
  } else if (r.output_type && r.run_mode == kNoRunRequest && !r.work_given && !r.nc_given) {
    refuse_option(r.output_option, "there is no work to save (no work file, no NC data)");
  }
}

void apply_end_rules() {
  refuse_dropped_requests();
  CommandLineRequestRecord& r = CommandLineRequest;
  if (!r.nc_given) r.run_mode = kNoRunRequest;
  int* edits[] = {&r.offset_kind, &r.merge_keep, &r.move_mode, &r.rotate_mode,
                  &r.paint_mode, &r.pen_to_remove, &r.modifier_slot, &r.difference};
  bool edit_left = false;
  for (int* e : edits) {
    if (*e == 0) continue;
    if (!(r.work_given && r.output_type)) *e = 0;
    else edit_left = true;
    r.nc_given = 0;
    r.run_mode = kNoRunRequest;
  }
  // A modifier named that no library was taken under stands where a conversion of the work
  // would be without it: batch work as well.
  if (r.modifier_slot == -1) AppState.batch_mode = 1;
  if (r.run_mode < kFirstRunRequest && !edit_left) {
    if (r.run_mode == kNoRunRequest && r.output_type) {
      if ((r.work_given != 0) != (r.nc_given != 0)) AppState.batch_mode = 1;
      else r.output_type = 0;
    } else if (r.run_mode == kSelectNcRequest || r.run_mode == kSelectFittingRequest) {
      r.output_type = 0;
    }
  }
  if (r.run_mode > kSelectNcRequest) {
    if (r.report_mode == 5 || r.report_mode == 6) r.report_mode = 1;
  } else if (r.report_mode == 6) {
    AppState.batch_mode = 1;
  }
  r.pending = (r.work_given || r.nc_given || edit_left) && r.refused.empty() ? 1 : 0;
}

}  // namespace

std::string find_file_any_case(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (name.empty() || fs::exists(name, ec)) return name;
  const fs::path p(name);
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const std::string leaf = p.filename().string();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() == leaf.size() && ends_with_nocase(entry, leaf.c_str()))
      return p.has_parent_path() ? (p.parent_path() / entry).string() : entry;
  }
  return name;
}

void parse_command_line(const std::string& command_line) {
  const std::string& t = command_line;
  size_t i = 0;
  g_options = OptionTexts{};
  for (;;) {
    skip_blanks(t, i);
    if (i >= t.size()) break;
    if (t[i] != '-') {
      bool quoted = false;
      std::string name = read_name(t, i, false, &quoted);
      // The systems that hand over short names: their long forms, the ending as written.
      std::string long_name;
      if ((AppState.os_code <= 13 || AppState.os_code == 22) && expand_long_path(name, long_name))
        name = long_name;
      classify_bare(t, i, name, quoted);
      continue;
    }
    g_option_start = i;
    g_not_a_number.clear();
    ++i;
    const char letter = upper_at(t, i);
    // A "-" alone is no option and takes nothing after it.
    if (i < t.size() && !is_blank(t[i])) ++i;
    switch (letter) {
      case 'I':
        if (upper_at(t, i) == 'C' && i + 1 < t.size() && is_blank(t[i + 1])) {
          ++i;
          CommandLineRequest.color_file = read_file_option(t, i, ".CTC", "the colour file name");
          CommandLineRequest.color_file_given = 1;
        } else {
          AppPaths.ini_name = read_file_option(t, i, ".INI", "the INI file name");
          CommandLineRequest.ini_given = 1;
        }
        break;
      case 'T': {
        DefinitionFiles.ttl_path =
            read_file_option(t, i, ".TTL", "the tool table's file name", true);
        CommandLineRequest.ttl_given = 1;
        if (i < t.size() && t[i] == ',') {
          ++i;
          CommandLineRequest.initial_tool = read_int(t, i, kIntRange, "the tool number", 0);
        }
        break;
      }
      case 'C':
        DefinitionFiles.ctl_path = read_file_option(t, i, ".CTL", "the controller file name");
        CommandLineRequest.ctl_given = 1;
        break;
      case 'M':
        DefinitionFiles.mtl_path = read_file_option(t, i, ".MTL", "the machine file name");
        CommandLineRequest.mtl_given = 1;
        break;
      case 'O': read_output(t, i); break;
      case 'K': {
        // Not looked up in any case here: the INI reader resolves it in the work folder.
        const std::string name =
            read_value_name(t, i, false, nullptr, "the basic model's file name");
        BasicModel.file_name = name.empty() ? name : with_work_extension(name);
        CommandLineRequest.basic_model_option = option_text(t, i);
        break;
      }
      case 'D': read_work_option(t, i); break;
      case 'S': {
        double v[3];
        if (read_list(t, i, v, 3, "the control point", "(x,y,z)") &&
            accepted(t, i, v, 3, kLengthRange, "the control point")) {
          for (int a = 0; a < 3; ++a) ToolPosition[size_t(a)] = v[a];
          CommandLineRequest.control_point_given = 1;
        }
        break;
      }
      case 'P': {
        double v[2];
        if (read_list(t, i, v, 2, "the pitches", "(w,m)") &&
            accepted_pitch(t, i, v[0], "the work pitch") &&
            accepted_pitch(t, i, v[1], "the move pitch")) {
          WorkModel.pitch = v[0];
          DefineSettings.work_pitch = v[0];
          DefineSettings.move_pitch = v[1];
        }
        break;
      }
      case 'G':
        CommandLineRequest.ideal_processor = read_int(t, i, kIntRange, "the processor", -1);
        break;
      case 'F':
        CommandLineRequest.font_height = read_int(t, i, kFontHeightRange, "the font height", 0);
        skip_word(t, i);
        break;
      case '(': {
        --i;
        double v[4];
        if (read_list(t, i, v, 4, "the window's placement", "-(x,y,wide,height)") &&
            accepted(t, i, v, 2, kWindowCornerRange, "the window's corner") &&
            accepted(t, i, v + 2, 2, kWindowSizeRange, "the window's size")) {
          SaveSettings.x = int(v[0]);
          SaveSettings.y = int(v[1]);
          SaveSettings.wide = int(v[2]);
          SaveSettings.height = int(v[3]);
          CommandLineRequest.placement_given = 1;
        }
        break;
      }
      case 'X': read_x_option(t, i); break;
      case 'V': {
        const char c = i < t.size() ? char(std::toupper(static_cast<unsigned char>(t[i]))) : 0;
        CommandLineRequest.report_mode = c == '5' ? 5 : c == '6' ? 6 : 1;
        if (c == 'A') CommandLineRequest.report_after_run = 1;
        if (i < t.size()) {
          const bool blank = is_blank(t[i]);
          ++i;
          if (!blank) skip_word(t, i);
        }
        g_options.report = this_option(t);
        break;
      }
      default: skip_word(t, i); break;
    }
  }
  apply_end_rules();
}

int refuse_out_of_range_command_line() {
  CommandLineRequestRecord& r = CommandLineRequest;
  // The output's folder is known now: a name that is a folder there is no file to save.
  if (r.refused.empty() && r.output_type > 0) {
    auto target = [](const std::string& name) {
      return name.find('/') == std::string::npos
                 ? join_path(WorkFileNames.start_work_folder, name)
                 : name;
    };
    std::error_code ec;
    if (std::filesystem::is_directory(target(r.output_written), ec) ||
        std::filesystem::is_directory(target(r.output_file), ec))
      r.refused = r.output_option + ": the output file name names a folder";
  }
  // So is the basic model's: one that is not there would be found missing only when a
  // comparison needs it, or never.
  if (r.refused.empty() && !r.basic_model_option.empty() && !can_open(BasicModel.file_name))
    r.refused = r.basic_model_option + ": the basic model is not there" +
                (input_probe(BasicModel.file_name) < 0 ? input_cause_suffix(kNotRegularFile)
                                                       : std::string());
  if (r.refused.empty()) return 0;
  const std::string text = r.refused + "; nothing on the command line is carried out.";
  if (AppState.batch_mode || r.exit_after_run || r.report_mode >= 5) {
    // The log's record is said on stderr as well.
    open_log_file();
    write_log_line((text + "\n").c_str());
    close_log_file();
  } else {
    std::fprintf(stderr, "quarve: %s\n", text.c_str());
  }
  AppState.exit_code = 1;
  return 1;
}

int command_line_asks_batch(const std::string& command_line) {
  parse_command_line(command_line);
  const int batch = AppState.batch_mode;
  reset_all_records();
  return batch;
}
