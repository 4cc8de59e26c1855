// Reading the INI settings into the settings records (records/config_settings.h).
#pragma once
#include "records/config_settings.h"

// Reads the INI file named by AppPaths.ini_name into every settings record, resolves the
// definition-file names into DefinitionFiles and allocates the tool table. Honours the
// command-line request flags. Returns 1, or 0 when MAX MAGAZINE cannot be allocated (a
// message has been shown; start-up must not go on). The apply steps follow every read and
// hand what it means for the other subsystems on (load_ini_settings, app/definition_loads.h).
int read_ini_settings();

// Resolves a definition-file name against a folder; the result is always absolute:
// a name with a "/" is made absolute; else folder + name when that file opens, else the
// name in the current folder when that opens, else the program folder + name.
std::string resolve_file(const std::string& folder, const std::string& name);

// The work-size values of [DMFdata]. parse_initial_size keeps the numbers it found in
// DmfDataSettings.initial_size and their count (apply_ini_workfile_settings copies them to
// WorkBox); a missing part leaves the remaining fields as they are.
void parse_initial_size(const char* text);
void parse_initial_size2(const char* text);

// Colour rule: "BLACK", "WHITE" (whole value, any case) or three numbers red, green, blue,
// each cut toward zero and clamped to 0..255; a missing component reads 0.
void parse_color_value(const char* text, ColorRef& out);
// Reads [Define] key (default text def) and converts it with the colour rule.
void read_ini_color(const char* key, const char* def, ColorRef& out);

// Reads a colour file into the working colour copy, line by line (a line over 255 bytes in
// pieces of 255, each taken as a line); 1 read, 0 not opened.
int read_color_file(const std::string& path);
// Reads a colour file into the working copy: 1 when a colour differs from ColorTable, 0
// when none does, -1 when the file cannot be read (the working copy is then untouched).
int read_color_file_changed(const std::string& path);
