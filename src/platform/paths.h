// Path helpers. Paths use "/" and folders end in "/"; a "\" byte is no separator.
#pragma once
#include <string>

bool path_is_absolute(const std::string& path);
// folder + name, inserting "/" when the folder does not end in one; an absolute name wins.
std::string join_path(const std::string& folder, const std::string& name);
// Folder part of a path with its trailing "/" ("" when the path has no "/").
std::string folder_of_path(const std::string& path);
// Last component of a path.
std::string file_name_of_path(const std::string& path);
// Lexical absolute form: relative paths are taken against the current folder; "." and ".."
// components are resolved without touching the file system.
std::string absolute_path(const std::string& path);
// Current folder with a trailing "/".
std::string current_folder();
// The running program's full path (from /proc/self/exe) and its folder with a trailing "/".
std::string program_path();
std::string program_folder();
// Extension without the dot ("" when the last component has none).
std::string path_extension(const std::string& path);
