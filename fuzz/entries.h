// The entry functions of the fuzz targets, one per outside input. Each libFuzzer target
// (fuzz/targets/, -DQUARVE_FUZZ=ON with clang) and the plain replay driver
// (fuzz/replay_main.cpp, every build) call the same function on the same bytes.
//
// Every input runs in a private temporary folder that is the current folder while it runs
// and is emptied afterwards; every record is reset before the input is read. An entry
// aborts when it finds a fault that leaves no sanitizer report (a run that parks again and
// again without progress, a refused load that leaves its temporary file).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A program through next_motion and make_path_move; the first byte picks the dialect
// (default, "OSP", "HEIDENHAIN", "SIEMENS": byte % 4) and whether the controller has
// "PRE READ" 5 and the run parks at an interference ((byte / 4) % 2); at most 20,000 moves.
int fuzz_nc_moves(const uint8_t* data, size_t size);
// The same programs machined (result display) over a box work of 20 x 20 x 10 mm at 0.5
// mm; every park is resumed as the "G" key resumes it.
int fuzz_nc_run(const uint8_t* data, size_t size);
// Controller, machine, or tool table with an arbor file (the first byte picks it; for the
// tool table the bytes after the first NUL are the arbor file "fuzz.atl"), read at
// start-up with their apply steps.
int fuzz_definitions(const uint8_t* data, size_t size);
// The INI settings, [Define] included, with their apply steps and the definition files.
int fuzz_ini(const uint8_t* data, size_t size);
// The work-model load of the bytes (the first byte: plain or compressed), then a save.
int fuzz_work_file(const uint8_t* data, size_t size);
// The command line: the bytes split at line ends into an argument vector, joined as the
// program joins its arguments, then read by parse_command_line in a folder that holds an
// NC program, a work file and a tool table of the names the seeds use.
int fuzz_command_line(const uint8_t* data, size_t size);

// An STL file: its kind detected, then (first byte even) the work load of both passes under
// a low memory ceiling with a binary save, or (odd) the model pass onto a 64 x 48 work;
// the bytes after the first are the file.
int fuzz_stl(const uint8_t* data, size_t size);

// A colour file ("-IC" at start-up with the INI settings, then dropped on the window with
// the drawing objects made), and a small work painted in its colours.
int fuzz_colors(const uint8_t* data, size_t size);
// A message file "quarve.mes" applied over menu 109 and the panel labels; aborts when it
// changed more of the menu than its texts.
int fuzz_messages(const uint8_t* data, size_t size);
// A verification-report template (the bytes before the first NUL) written with odd check
// results picked by the bytes after it (NaN, +-inf, values at and beyond the int range, the
// unset markers), FIXED or AUTO, new or appended; aborts when the report was not written,
// an appended report lost its old bytes, or a temporary file stayed.
int fuzz_verify_report(const uint8_t* data, size_t size);
// An arbor file "fuzz.atl" (the bytes after the first), named by a tool table's "ATL" line
// and by two pockets, machined with the arbor check over the box work of fuzz_nc_run; the
// first byte picks one of four programs (byte % 4), the variant ((byte / 4) % 2) and the
// "ARBOR CHECK" mode ((byte / 8) % 4: OUTPUT, CUT, YES, STOP).
int fuzz_arbor(const uint8_t* data, size_t size);
// An odd work grid (first bytes: columns, rows, placement, bottom; then one byte per node,
// repeated: levels and edge heights, infinite and not-a-number among them) through every
// STL and VRML writer; aborts when a writer fails, the two binary byte orders differ, or
// the binary STL of finite heights on distinct node coordinates is not closed.
int fuzz_export(const uint8_t* data, size_t size);

// The entry of a target by its name ("fuzz_nc_moves", ...), or nullptr.
using FuzzEntry = int (*)(const uint8_t*, size_t);
FuzzEntry fuzz_entry_named(const std::string& name);
