// The whole-program check: the selected NC program run once through the interpreter without
// cutting or drawing, for its extents, feeds, spindle speed, lengths and machining times in
// total and per tool slot, the tool, D, H, G and M codes it uses, and its line count.
#pragma once

// Runs the check on NcSelection.path (or through the selected read plug-in) and fills
// CheckResults and ToolTable.used_flags. The caller sets CheckResults.mode to 1 around the
// call (the parser marks the G and M codes only then). NcStatus.error_code is 0 when the
// program was read to its end without an alarm, 101 when the NC file cannot be opened, 3
// when the start-of-record line never came. The interpreter is left as the last move left
// it (PathMove, ToolPosition, the modal state); CurrentTool is restored unless a plug-in
// defined it. The window is used only for the progress display.
void check_nc_program(void* window);
