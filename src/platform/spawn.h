// Starting programs and opening documents. Nothing builds a shell command: a program gets an
// argument vector, a document is one argument of the opener. The headless backend records
// the requests and starts nothing.
#pragma once
#include <string>
#include <vector>

// Starts program with args (args excludes the program itself). Returns 1 or 0.
int spawn_program(const std::string& program, const std::vector<std::string>& args);
// Opens a document or folder with the desktop's opener ("xdg-open"), the path being its one
// argument as it is: no quoting, no command text. Returns 1 or 0.
int open_document(const std::string& path);
