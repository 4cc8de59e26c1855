// Limit reports: the removal of a sub-step against the current tool's "LIMIT" or "LIMITS"
// value by cut-direction class, the limit alarm of kinds 1 and 2 and the records of kinds
// 11 ("limitp.txt") and 12 ("limitsp.txt"). Both files live in the current folder and are
// written under a temporary name that closing renames.
#pragma once

// Creates the limit file a pocket's limit kind asks for (11 "limitp.txt", 12
// "limitsp.txt"; any other kind: nothing), record count 0. Nothing when a file is open
// already, and nothing (the file stays null) when it cannot be created; that is noted as a
// file of the run not written, once a run.
void open_limit_file(int pocket);
// After a sub-step that removed material with a tool of a limit kind: the removal rates
// per unit of the sub-step's length (0 for a length of 0), and an alarm or a record when
// the value exceeds the limit of the step's cut-direction class (a class outside 0 to 3
// counts as 0).
void check_sub_step_limit();
// Closes an open limit file under its name (one that cannot be kept is noted as not
// written). With show, and when records were written and the file was kept: "limitp.txt"
// is opened with the shell, "limitsp.txt" only when the tool now in the spindle has the
// limit kind 12.
void close_limit_file(int show);
// The limit kind of a pocket (0 for a pocket outside the table).
int limit_kind_of_pocket(int pocket);
