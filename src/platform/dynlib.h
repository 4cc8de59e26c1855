// Plug-in libraries: "<base name>.so" found by absolute path in the program's folder, then
// in its "plugins/" folder, first by the exact name, then without regard to ASCII case;
// only regular files. Never a bare name, so neither LD_LIBRARY_PATH, the loader's cache,
// the system folders nor the current folder take part.
#pragma once
#include <string>
#include <vector>

// The folders searched, in order (each with a trailing "/"): by default the program's
// folder and its "plugins/". Tests set their own; an empty list restores the default.
void dynlib_set_folders(const std::vector<std::string>& folders);
std::vector<std::string> dynlib_folders();
// The absolute path of base name + ".so" in the folders, "" when there is none.
std::string dynlib_find(const std::string& base_name);
// dlopen(RTLD_NOW | RTLD_LOCAL) of the file found for the base name; path is that file.
// Null when there is no such file (path and error empty) or it does not load (error the
// loader's text).
void* dynlib_open(const std::string& base_name, std::string& path, std::string& error);
// The entry of that name, null when the library does not export it.
void* dynlib_symbol(void* handle, const std::string& name);
void dynlib_close(void* handle);
