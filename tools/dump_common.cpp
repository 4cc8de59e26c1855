/*
 * Loads the program's definitions and writes its global records to stdout as name=value lines.
 * print_int, print_number and print_color turn their value into text and hand it to print_text,
 * which writes the line. read_definitions_from_ini fills the records that a dump relies on, so a
 * command calls it first and stops when it returns 0.
 */
#include "dump_common.h"

#include <charconv>
#include <cstdio>

#include "app/definition_loads.h"
#include "config/definition_files.h"
#include "engine/cut_workers.h"
#include "platform/processors.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/run.h"
#include "records/workfile.h"
#include "platform/side_effects.h"

// Only the INI file decides the result; what the tool table, CTL and MTL loads report is not
// looked at. The INI name and the processor count are set before the settings are read.
int read_definitions_from_ini(const char* ini) {
  AppPaths.ini_name = ini;
  AppState.batch_mode = 1;  // as every start for now
  AppState.cpu_count = processor_count();
  set_main_thread_ideal_processor(AppState.cpu_count, CommandLineRequest.ideal_processor);
  if (!load_ini_settings()) return 0;
  load_tool_table();
  load_ctl_file();
  read_mtl_file();
  return 1;
}

// Written by length, so a zero byte inside a value does not cut the line short.
void print_text(const std::string& name, const std::string& value) {
  std::string line = name + "=" + value + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

void print_int(const std::string& name, long long value) {
  print_text(name, std::to_string(value));
}

// Six significant digits, independent of the locale: 0.5 gives 0.5 and 1234567 gives 1.23457e+06.
// Values that differ only beyond the sixth digit print alike.
std::string format_g6(double value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
  return std::string(buf, res.ptr);
}

std::string format_fixed(double value, int precision) {
  // The largest value takes 309 digits before the point: grow the buffer until it fits.
  std::string text(64, '\0');
  // Each failed attempt doubles the buffer. 1e308 with 6 decimals needs 309 + 1 + 6 = 316
  // characters, so it goes through 64, 128 and 256 and fits in 512.
  for (;;) {
    char* const first = text.data();
    auto res = std::to_chars(first, first + text.size(), value, std::chars_format::fixed,
                             precision);
    if (res.ec == std::errc()) {
      text.resize(size_t(res.ptr - first));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

void print_number(const std::string& name, double value) { print_text(name, format_g6(value)); }

// The lowest byte is printed first and the top byte is ignored, so 0x0000FF gives (255,0,0).
void print_color(const std::string& name, uint32_t c) {
  print_text(name, "(" + std::to_string(c & 0xFF) + "," + std::to_string((c >> 8) & 0xFF) +
                       "," + std::to_string((c >> 16) & 0xFF) + ")");
}

std::string indexed(const std::string& name, size_t i) {
  return name + "[" + std::to_string(i) + "]";
}

// The caller keeps shown between calls. It moves on past each box printed, so a later call prints
// only the captions added since.
void print_new_box_captions(size_t& shown) {
  for (; shown < SideEffects.boxes.size(); ++shown)
    print_text("message", SideEffects.boxes[shown].caption);
}

// Covers the size, position and state of the work but not the single heights.
void print_work() {
  const WorkModelRecord& w = WorkModel;
  print_int("WorkFileNames.test_opened", WorkFileNames.test_opened);
  print_int("WorkModel.nx", w.nx);
  print_int("WorkModel.ny", w.ny);
  print_int("WorkModel.node_count", w.node_count);
  print_number("WorkModel.pitch", w.pitch);
  print_number("WorkModel.origin_x", w.origin_x);
  print_number("WorkModel.origin_y", w.origin_y);
  print_number("WorkModel.max_x", w.max_x);
  print_number("WorkModel.max_y", w.max_y);
  print_number("WorkModel.top_z", w.top_z);
  print_number("WorkModel.bottom_z", w.bottom_z);
  print_number("WorkModel.low_z", w.low_z);
  print_int("WorkModel.state", w.state);
  print_int("WorkModel.allocated", w.allocated);
  const WorkBoxRecord& b = WorkBox;
  print_number("WorkBox.xmin", b.xmin);
  print_number("WorkBox.ymin", b.ymin);
  print_number("WorkBox.zmin", b.zmin);
  print_number("WorkBox.xmax", b.xmax);
  print_number("WorkBox.ymax", b.ymax);
  print_number("WorkBox.zmax", b.zmax);
  print_numbers("ToolPosition", ToolPosition);
}
