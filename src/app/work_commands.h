// The work load (kCmdLoadWork, kCmdLoadSwing, kCmdLoadReverse) and the work save
// (kCmdSaveWork) as the
// main window's command handling calls them: the file choice, the readers and writers of
// the work-model files, the messages, the tool placement, the undo copy and the redraw.
//
// What the main window calls:
// - WM_COMMAND kCmdLoadWork / kCmdLoadSwing / kCmdLoadReverse: return
//   load_work_command(window, id).
// - WM_COMMAND kCmdSaveWork: save_work_command(window, int(lparam)), the message's second
//   parameter (0 interactive, 1 to 9 the output type); the handler returns 0.
// - a dropped work file: CommandLineRequest.work_file := path, AppState.dropped_file := 1,
//   then kCmdLoadWork; the batch driver sets CommandLineRequest.work_given instead and
//   reads WorkFileNames.test_opened afterwards, and WorkSave.result after a save.
// - the dialogs: WorkFileDialogHooks.open (open dialog mode 2) and .save (work-file save
//   dialog); while they are unset the dialogs answer Cancel.
#pragma once
#include <cstdint>
#include <string>

#include "records/app.h"
#include "records/command_ids.h"

// The load command. Work-file kinds by the name: 1 ".DMF"/".DMFZ" (compressed by the first
// byte), 6 to 8 loader plug-in slots, 101 ".DME", else 2 (STL). An empty name defines a
// fresh work from WorkBox. A broken work-model file is refused before anything changes.
// A refusal, an allocation failure, a loader that declines and a swing that fails set
// WorkFileNames.load_refused; for a command-line load in a logged request (a run or
// report that ends the program, a work edit, a batch conversion) each writes a log line in
// place of its box: the work's path (for a work box defined_work_subject), " - ", the
// box's text and, in parentheses, its caption; a grid refused for its share name, or a
// swing whose temporary file could not be written, adds ": " and why (in the box a line of
// its own).
// Returns 0 after a refusal, an allocation failure or a cancelled dialog, 1 after "The Work
// data does not exist.", else 0 (the window procedure's common exit).
intptr_t load_work_command(void* window, unsigned command);

// What names a work defined from WorkBox in a log line, where it has no file: "work box
// (XMIN,YMIN,ZMIN) to (XMAX,YMAX,ZMAX), pitch P", the numbers as the INI file writes them.
std::string defined_work_subject();

// The save command with the output type of the message (0 interactive). Reports the result
// of a work-model file write: -9 "Resource Over!", -99 "Compress DMF?", 0 "Disk Over?";
// a failed file operation adds its cause in English under the box's text (with the output's
// name). WorkSave.failure keeps the box's text with its caption in parentheses and that
// cause after ": " ("Write Error (Disk Over?): Permission denied"; a saver plug-in that
// saved nothing: "the saver plug-in did not save it"; "" otherwise). Returns that
// result (1, 0, -9, -99; 0 with no work and nothing written), also kept in WorkSave.result.
int save_work_command(void* window, int output_type);

// The view area filled with the background (recorded as "view:clear").
void clear_view_area(void* window);
