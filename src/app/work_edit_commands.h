// The Work-menu edits the main window's command handling calls.
#pragma once
#include <cstdint>

#include "records/command_ids.h"

// Each edit ends at once without a work (WorkModel.state 0) and then, like an edit that
// could not be carried out, sets WorkEditOutcome.failed; nothing to do is no failure.

// The offset command. argument > 0 comes from the command line: 1 to 3 the normal kind,
// 11 and 12 along Z, 21 to 23 horizontal (the second digit: 1 the whole work, 2 the paint,
// 3 the paint with its boundary obscured); 0 asks with dialog 201.
// An offset value of 0 and a horizontal offset of an uncut work do nothing. A cut work
// offset normally or horizontally goes through offset_work_surface or the ball offsets of
// the paint (the progress window with "PROGRESS BAR"), the others are raised.
void offset_work_command(void* window, intptr_t argument);
// Rotate or mirror: argument 1 to 5 the mode (command line, no redraw), 0 dialog 223.
// Forgets the basic model.
void rotate_work_command(void* window, intptr_t argument);
// Move: argument 1 shift, 2 position (command line, no redraw), 0 dialog 224; the
// interactive move takes the undo copy again afterwards. Forgets the basic model.
void move_work_command(void* window, intptr_t argument);
// The XYZ value cut with dialog 216: the trim when the box lies inside the work on a side,
// else the Z clamp when it changes something.
void xyz_cut_command(void* window);
