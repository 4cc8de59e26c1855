// What a work file is by its content, whatever its name, and why a work-model file is
// refused, in words for the person who chose it.
#pragma once
#include <string>

// 1 when the file is a work-model file by its content: it begins with the "QUARVE" magic
// of the format, or it begins with the compressed form's first byte (0x0A) and is no STL
// file that the STL reader recognises. 0 otherwise and when it cannot be opened.
int is_work_model_by_content(const std::string& path);

// Why the plain work-model file at path was refused by the header check of its reader:
// the first of these that holds, in the interface language: it cannot be opened, it is
// empty, shorter than the header, does not begin with "QUARVE", its grid is below 2 x 2
// nodes or cannot be had, its content code is none of 0, 1 and 5, its pitch is outside
// 0.0001 to 1000, a number of its header is not finite, it is shorter than its header
// promises, its bottom or a height (the first, by column and row) is not a finite number;
// else that its header or data cannot be read.
std::string work_model_refusal(const std::string& path, bool english);
