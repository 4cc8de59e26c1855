// Small file and text utilities of the shell: shortcut and long-name resolution, the last
// occurrence of a character in a path, one number formatted without the locale, and the
// match of a file name against a plug-in's extension list.
#pragma once
#include <cstddef>
#include <string>

// A Windows shortcut (".lnk") cannot be followed here: the result is 0 and the path stays
// as it is (the callers then take the ".lnk" name itself).
int resolve_shortcut(std::string& path);

// The long form of an existing path: the path itself, since names here have no short
// forms. 1 with out set; 0 with out unchanged when the path does not exist.
int expand_long_path(const std::string& path, std::string& out);

// The position of the last byte equal to c in text, or std::string::npos. A plain byte
// search: the callers look for "/", which is no trail byte of a double-byte character in
// the Japanese code page and never a part of a multi-byte UTF-8 character.
size_t find_last_char(const std::string& text, char c);

// One double through a printf-style format ("%.3f", "%10.5f", "x=%g mm"), with "." as the
// decimal point whatever LC_NUMERIC says.
std::string format_double(const char* format, double value);

// 1 when module is loaded (not null) and name ends with the text after the dot of one of
// the ";"-separated entries of list, compared without regard to ASCII case (".BB" takes
// "X.bb" and "X.ABB", not "X.B"); else 0. The file dialogs' filters and every loader,
// saver and reader slot lookup of a name go through it.
int match_extension_list(const void* module, const std::string& name, const std::string& list);
