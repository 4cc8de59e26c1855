// The Work-menu edits the main window's command handling calls.
#pragma once
#include <cstdint>

constexpr unsigned kCmdOffsetWork = 32788;

// The offset command. argument > 0 comes from the command line: 1 to 3 the normal kind,
// 11 and 12 along Z, 21 to 23 horizontal (the second digit: 1 the whole work, 2 the paint,
// 3 the paint with its boundary obscured); 0 asks with dialog 201.
// An offset value of 0 and a horizontal offset of an uncut work do nothing. A cut work
// offset normally or horizontally goes through offset_work_surface (the progress window
// with "PROGRESS BAR"), the others are raised.
void offset_work_command(void* window, intptr_t argument);
