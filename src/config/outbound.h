// What the settings readers ask of the layers above them. Declared here, defined by app/.
#pragma once

// ColorTable into the working copy, and back.
void copy_colors_to_working();
void copy_colors_from_working();

// The log of unattended work, "quarve.log" in the log folder: opened for appending (1 when
// open; when it cannot be, no box, stderr says so once and the exit status becomes 1), a
// line with its time stamp, closed.
int open_log_file();
void write_log_line(const char* text);
void close_log_file();
