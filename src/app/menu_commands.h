// The main window's WM_COMMAND handling: every id of menu 109, of the items the plug-in
// host adds and of the right-button tool menu reaches its handler here.
//
// Order: the NC data commands (kCmdSelectNc, kCmdSelectNcAndWork, kCmdVerifyReport) and
// the editor, then every id from kCmdLoadWork up goes to the Work dispatcher first (it
// hands back what is not its own), then the runs, the run options, and the general chain.
// An id nobody handles answers -1 and goes to the default window procedure.
#pragma once
#include <cstdint>

#include "records/command_ids.h"

// Carries out the command; 0 when handled (the procedure's result), -1 when nobody did.
intptr_t dispatch_menu_command(void* window, unsigned id, intptr_t argument);

// The NC data selection (kCmdSelectNc, kCmdSelectNcAndWork): file choice, reader slot, the
// NC items enabled, the work decision and, when decided, the fitting work. Returns 1 when a
// new work exists.
int select_nc_data(void* window, unsigned id);
// The report command (kCmdVerifyReport) with its argument (non-zero: the report is not
// opened).
int verify_report_command(void* window, intptr_t argument);

// The help page (kCmdHelp, F1): AppPaths.help_path opened by the desktop's opener; a box
// with the path says so when the file is not there or nothing could be started to show it.
void show_help_page(void* window);

// The Work dispatcher: 1 when id is a Work-menu command (carried out), else 0.
int work_menu_command(void* window, unsigned id, intptr_t argument);
