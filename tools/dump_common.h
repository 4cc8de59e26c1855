// Shared parts of quarve-dump: the subcommands and the "name=value" line printers.
// Integers print in decimal, other numbers "%.6g" (locale-free), colours "(r,g,b)".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Each subcommand takes the arguments behind its name and returns the exit code.
int dump_settings(int argc, char** argv);
int dump_defs(int argc, char** argv);
int dump_moves(int argc, char** argv);
int dump_profile(int argc, char** argv);
int dump_cut(int argc, char** argv);
int dump_work(int argc, char** argv);
int dump_view(int argc, char** argv);

// The set-up and run of `cut` (argv: INI NC XMIN YMIN ZMIN XMAX YMAX ZMAX PITCH ...): the
// definitions, the worker arrays, the box work, and the NC run (NC "-": none, the work
// stays uncut). 1, or 0 with error set; release_cut_job frees what it made.
int run_cut_job(const char* name, char** argv, std::string& error);
void release_cut_job();
int dump_check(int argc, char** argv);
int dump_env(int argc, char** argv);
int dump_edit(int argc, char** argv);

// The processor count and the main thread's ideal processor, then the INI file and the
// tool table, controller and machine definitions it names, in start-up order (a missing
// definition file leaves its reset state). 0 when the INI settings could not be read.
int read_definitions_from_ini(const char* ini);

// The work after a load or an edit: WorkFileNames.test_opened, the WorkModel fields,
// WorkBox and ToolPosition.
void print_work();
// "message=<caption>" for every message box from index shown on; shown moves past them.
void print_new_box_captions(size_t& shown);

void print_text(const std::string& name, const std::string& value);
void print_int(const std::string& name, long long value);
void print_number(const std::string& name, double value);
// A number as "%.6g" prints it, without regard to the locale.
std::string format_g6(double value);
// A number as "%.<precision>f" prints it, without regard to the locale: every digit of any
// value, however large ("inf" and "nan" as such).
std::string format_fixed(double value, int precision);
void print_color(const std::string& name, uint32_t colorref);
// "name[i]" for array elements.
std::string indexed(const std::string& name, size_t i);

// Prints every element of an array as name[i].
template <class Array, class Print>
void print_each(const std::string& name, const Array& values, Print print) {
  for (size_t i = 0; i < values.size(); ++i) print(indexed(name, i), values[i]);
}

template <class Array>
void print_ints(const std::string& name, const Array& values) {
  print_each(name, values, [](const std::string& n, long long v) { print_int(n, v); });
}

template <class Array>
void print_numbers(const std::string& name, const Array& values) {
  print_each(name, values, [](const std::string& n, double v) { print_number(n, v); });
}
