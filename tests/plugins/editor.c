/* The editor plug-in: EXECPROGRAM and EXECOPTION rewrite their texts to the script's
 * "PROGRAM" and "OPTION" when given; FINDWINDOW answers "LINKED" (default 1); the moves
 * log their values. QV_NO_JUMP2 leaves the byte-offset jump out. */
#include "plugin_io.h"

/* Answers the host's editor calls from the script and records each call in the log. Each entry
   logs first and writes back afterwards, so the log holds what the host passed in, not the answer.
   The moves and the exit only log. No state is kept between calls, so no entry depends on another
   having run. */
QV_ENTRY(QVEDITORFINDWINDOW)(const char* nc_path, int32_t* linked) {
  qv_log("QVEDITORFINDWINDOW %s %d", nc_path, *linked);
  *linked = qv_script_int("LINKED", 1);
}
QV_ENTRY(QVEDITOREXECPROGRAM)(char program[256]) {
  qv_log("QVEDITOREXECPROGRAM %s", program);
  char text[256];
  /* Without a PROGRAM line the host's text stays as it was. A line holding the key alone counts as
     found and empties the text. */
  if (qv_script("PROGRAM", 0, text, sizeof text)) qv_copy(program, 256, text);
}
QV_ENTRY(QVEDITOREXECOPTION)(char option[256]) {
  qv_log("QVEDITOREXECOPTION %s", option);
  char text[256];
  /* The value is everything after the first space, so "OPTION /a b" gives "/a b"; it is cut to 255
     characters. */
  if (qv_script("OPTION", 0, text, sizeof text)) qv_copy(option, 256, text);
}
QV_ENTRY(QVEDITORTOP)(void) { qv_log("QVEDITORTOP"); }
QV_ENTRY(QVEDITORDOWN)(const int32_t* line) { qv_log("QVEDITORDOWN %d", *line); }
QV_ENTRY(QVEDITORDOWN2)(const int32_t* bytes) { qv_log("QVEDITORDOWN2 %d", *bytes); }
QV_ENTRY(QVEDITORJUMP)(const int32_t* line) { qv_log("QVEDITORJUMP %d", *line); }
#ifndef QV_NO_JUMP2
QV_ENTRY(QVEDITORJUMP2)(const int32_t* offset) { qv_log("QVEDITORJUMP2 %d", *offset); }
#endif
QV_ENTRY(QVEDITOREXIT)(int32_t editor_kind) { qv_log("QVEDITOREXIT %d", editor_kind); }

/* These constants only make the compiler compare each entry with the host's pointer type. QV_NAME
   follows the same prefix switch as QV_ENTRY. */
__attribute__((unused)) static const QvEditorFindWindowFn check_find = QV_NAME(QVEDITORFINDWINDOW);
__attribute__((unused)) static const QvEditorExecProgramFn check_program = QV_NAME(QVEDITOREXECPROGRAM);
__attribute__((unused)) static const QvEditorExecOptionFn check_option = QV_NAME(QVEDITOREXECOPTION);
__attribute__((unused)) static const QvEditorTopFn check_top = QV_NAME(QVEDITORTOP);
__attribute__((unused)) static const QvEditorLineFn check_down = QV_NAME(QVEDITORDOWN);
__attribute__((unused)) static const QvEditorLineFn check_down2 = QV_NAME(QVEDITORDOWN2);
__attribute__((unused)) static const QvEditorLineFn check_jump = QV_NAME(QVEDITORJUMP);
#ifndef QV_NO_JUMP2
/* Needs the same guard as the entry, or the name would be undeclared. */
__attribute__((unused)) static const QvEditorLineFn check_jump2 = QV_NAME(QVEDITORJUMP2);
#endif
__attribute__((unused)) static const QvEditorExitFn check_exit = QV_NAME(QVEDITOREXIT);
