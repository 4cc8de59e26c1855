// Start-up of the program.
#pragma once

// The program entry: reads the command line (for now only a bare argument ending in ".ini"
// names the INI file), the processor count, the INI settings and the tool table, controller
// and machine definitions, logs the start and returns the exit code.
// Writes: AppPaths.
int win_main(int argc, char** argv);
