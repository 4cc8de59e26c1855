// The main window's WM_COMMAND handling: every id of menu 109, of the items the plug-in
// host adds and of the right-button tool menu reaches its handler here.
//
// Order: 32771 to 32773 (NC data), 32813 editor and 32815 print, then every id of 32784
// and above goes to the Work dispatcher first (it hands back what is not its own), then
// the runs, the run options, and the general chain. An id nobody handles answers -1 and
// goes to the default window procedure.
#pragma once
#include <cstdint>

constexpr unsigned kCmdSelectNc = 32771;
constexpr unsigned kCmdSelectNcAndWork = 32772;
constexpr unsigned kCmdVerifyReportId = 32773;
constexpr unsigned kCmdEditor = 32813;
constexpr unsigned kCmdImageSave = 32889;
constexpr unsigned kCmdPrint = 32815;
constexpr unsigned kCmdToolTable = 32781;
constexpr unsigned kCmdController = 32782;
constexpr unsigned kCmdMachine = 32783;
constexpr unsigned kCmdColorByPen = 32843;
constexpr unsigned kCmdColorByDirection = 32844;
constexpr unsigned kCmdFastSkip = 32881;
constexpr unsigned kCmdFastResult = 32882;

// Carries out the command; 0 when handled (the procedure's result), -1 when nobody did.
intptr_t dispatch_menu_command(void* window, unsigned id, intptr_t argument);

// The NC data selection (32771, 32772): file choice, reader slot, the NC items enabled,
// the work decision and, when decided, the fitting work. Returns 1 when a new work exists.
int select_nc_data(void* window, unsigned id);
// The report command (32773) with its argument (non-zero: the report is not opened).
int verify_report_command(void* window, intptr_t argument);

// The help page (menu 801, F1): AppPaths.help_path opened by the desktop's opener; a box
// with the path says so when the file is not there or nothing could be started to show it.
void show_help_page(void* window);

// The Work dispatcher: 1 when id is a Work-menu command (carried out), else 0.
int work_menu_command(void* window, unsigned id, intptr_t argument);
