// The scribing tool ("KEGAKI", tool type 99): wherever it moves with a cutting feed it
// marks the work to a fixed depth (its effective edge length) below the surface held in
// the work's undo copy. Its height plays no part.
#pragma once
#include <cstdint>

// Scribes at the tool position of the current sub-step. Reads the grid counts, the pitch
// and the cell area from WorkModel. Does nothing on a rapid move, with a feed at or above
// RAPID FEEDRATE, without an undo copy, or when the undo copy has another grid shape.
// Shows the scribed nodes through the context's node sink.
void cut_scribe(float* heights, uint8_t* cells, int32_t* line_numbers, int run_mode,
                int sub_step_index);
