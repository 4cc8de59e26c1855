/* The NC-comment plug-in: "(QVTOOL FLAT d)" in a line defines a flat tool of diameter d,
 * "(QVNOTOOL)" answers state 2; the file forms answer the script's "FILETOOL d". */
#include "plugin_io.h"

/* Shared by DOZODIDTOOL and DOZODIDTOOLF. It writes each geometry output, so no earlier value of
   the caller's survives; name and state are left to the calling entry. */
static void flat_tool(float d, int32_t* type, float* diameter, float radius_pair[2],
                      float* corner_offset, float* corner_height, float bottom_pair[2],
                      float side_pair[2], float tip_pair[2], float* edge_length) {
  *type = 2;
  *diameter = d;
  radius_pair[0] = radius_pair[1] = 0;
  *corner_offset = *corner_height = 0;
  bottom_pair[0] = bottom_pair[1] = 0;
  side_pair[0] = side_pair[1] = 0;
  tip_pair[0] = tip_pair[1] = 0;
  *edge_length = 30;
}

/* Sets *state on each path, but the tool outputs and name only when it is 1; with 0 or 2 they keep
   the caller's values. */
QV_ENTRY(DOZODIDTOOL)(const char* text, int32_t* type, float* diameter, float radius_pair[2],
                      float* corner_offset, float* corner_height, float bottom_pair[2],
                      float side_pair[2], float tip_pair[2], float* edge_length,
                      char name[256], float* shift, int32_t* pen, int32_t* state) {
  /* This copy serves the log alone and is cut at 299 characters. The tag searches below read the
     full text, so a tag beyond that point still counts. */
  char copy[300];
  snprintf(copy, sizeof copy, "%s", text);
  /* strcspn gives the index of the first CR or LF, or the length if there is none, so the write
     then just replaces the terminator. It keeps the log entry on one line. */
  copy[strcspn(copy, "\r\n")] = '\0';
  qv_log("DOZODIDTOOL %s", copy);
  (void)shift;
  (void)pen;
  const char* tool = strstr(text, "(QVTOOL FLAT ");
  /* Tested first, so this tag wins when a line holds both. */
  if (strstr(text, "(QVNOTOOL)")) {
    *state = 2;
  } else if (tool) {
    /* 13 is the length of "(QVTOOL FLAT ", so atof starts at the number and stops at the bracket:
       "(QVTOOL FLAT 12.5)" gives 12.5. Text that is no number gives 0, still with state 1. */
    flat_tool((float)atof(tool + 13), type, diameter, radius_pair, corner_offset,
              corner_height, bottom_pair, side_pair, tip_pair, edge_length);
    snprintf(name, 256, "comment tool");
    *state = 1;
  } else {
    *state = 0;
  }
}

/* The text is only logged; the answer depends on the script, and name is not written. */
QV_ENTRY(DOZODIDTOOLF)(const char* text, int32_t* type, float* diameter, float radius_pair[2],
                       float* corner_offset, float* corner_height, float bottom_pair[2],
                       float side_pair[2], float tip_pair[2], float* edge_length,
                       char name[256], float* shift, int32_t* pen, int32_t* state) {
  qv_log("DOZODIDTOOLF %s", text);
  (void)name;
  (void)shift;
  (void)pen;
  const int d = qv_script_int("FILETOOL", 0);
  *state = 0;
  /* 0 is also the default, so a script without FILETOOL gives state 0 and no geometry. */
  if (d > 0) {
    flat_tool((float)d, type, diameter, radius_pair, corner_offset, corner_height,
              bottom_pair, side_pair, tip_pair, edge_length);
    *state = 1;
  }
}

#ifndef QV_NO_INIT
/* The guard around check_init below must match this one, or a QV_NO_INIT build would refer to an
   entry that does not exist. */
QV_ENTRY(DOZODIDINIT)(int32_t* accept) {
  qv_log("DOZODIDINIT");
  *accept = qv_script_int("INIT", 1);
}
#endif

/* This and the next three entries only log the call and answer state 0; their other outputs stay
   unwritten. */
QV_ENTRY(DOZODIDTOOLLEN)(const char* text, int32_t* kind, float* value1, float* value2,
                         float* value3, float extra[3], int32_t* state) {
  (void)text, (void)kind, (void)value1, (void)value2, (void)value3, (void)extra;
  qv_log("DOZODIDTOOLLEN");
  *state = 0;
}
QV_ENTRY(DOZODIDTOOLLENF)(const char* text, int32_t* kind, float* value1, float* value2,
                          float* value3, float extra[3], int32_t* state) {
  (void)text, (void)kind, (void)value1, (void)value2, (void)value3, (void)extra;
  qv_log("DOZODIDTOOLLENF");
  *state = 0;
}
QV_ENTRY(DOZODIDARBOR)(const char* text, int32_t* present, int32_t* kind, int32_t* count,
                       float diameters[11], float lengths[10], int32_t taper[10],
                       int32_t* state) {
  (void)text, (void)present, (void)kind, (void)count, (void)diameters, (void)lengths;
  (void)taper;
  qv_log("DOZODIDARBOR");
  *state = 0;
}
QV_ENTRY(DOZODIDARBORF)(const char* text, int32_t* present, int32_t* kind, int32_t* count,
                        float diameters[11], float lengths[10], int32_t taper[10],
                        int32_t* state) {
  (void)text, (void)present, (void)kind, (void)count, (void)diameters, (void)lengths;
  (void)taper;
  qv_log("DOZODIDARBORF");
  *state = 0;
}
QV_ENTRY(DOZODIDFREE)(void) { qv_log("DOZODIDFREE"); }

/* The tool, length and arbor pairs each share one function type, so both forms of a pair must keep
   the same parameter list. */
__attribute__((unused)) static const DozoToolFn check_tool = QV_NAME(DOZODIDTOOL);
__attribute__((unused)) static const DozoToolFn check_tool_file = QV_NAME(DOZODIDTOOLF);
#ifndef QV_NO_INIT
__attribute__((unused)) static const QvInitFn check_init = QV_NAME(DOZODIDINIT);
#endif
__attribute__((unused)) static const DozoToolLenFn check_length = QV_NAME(DOZODIDTOOLLEN);
__attribute__((unused)) static const DozoToolLenFn check_length_file = QV_NAME(DOZODIDTOOLLENF);
__attribute__((unused)) static const DozoArborFn check_arbor = QV_NAME(DOZODIDARBOR);
__attribute__((unused)) static const DozoArborFn check_arbor_file = QV_NAME(DOZODIDARBORF);
__attribute__((unused)) static const QvFreeFn check_free = QV_NAME(DOZODIDFREE);
