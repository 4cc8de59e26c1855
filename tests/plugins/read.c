/* A read plug-in: the NC data are the script's "PATH" lines, "line motion ex ey ez cx cy
 * cz plane feed colour"; the pass-through block holds "block N", N counting the blocks. */
#include "plugin_io.h"

/* Plays back a scripted NC program one block per call. QVREADOPEN sets this index to 0, and each
   QVREADPATH takes the PATH line at the index and moves it on, until no line is left and the host
   is told to stop. QVREADTOTALBLOCK counts the same lines without moving the index. The tool comes
   from the script too, while its length and the arbor are fixed answers. The index is the only
   state here, since the script is searched afresh on each call. */
static int next_block = 0;

/* The size 10 includes the terminator, so at most 9 characters of the suffix fit. */
QV_ENTRY(QVREADSUFFIX)(char extensions[10]) {
  qv_log("QVREADSUFFIX");
  qv_script_text("SUFFIX", ".tnc", extensions, 10);
}

#ifndef QV_MIXED
/* QV_MIXED keeps this one entry without the underscore even when QV_UNDERSCORE prefixes the
   others, giving a library with both name styles. */
#define QV_KIND_NAME QV_NAME(QVREADKIND)
#else
#define QV_KIND_NAME QVREADKIND
#endif

QV_ENTRY(QVREADINIT)(int32_t* accept) {
  qv_log("QVREADINIT");
  *accept = qv_script_int("INIT", 1);
}

#ifndef QV_NO_KIND
/* Written out because QV_ENTRY pastes its argument unexpanded under QV_UNDERSCORE and would define
   _QV_KIND_NAME instead. */
__attribute__((visibility("default"))) void QV_KIND_NAME(const int32_t* english,
                                                         char name[50]) {
  qv_log("QVREADKIND %d", *english);
  qv_script_text("KIND", "Test NC", name, 50);
}
#endif

QV_ENTRY(QVREADPATHCOLOR)(int32_t* count, uint32_t colors[10]) {
  qv_log("QVREADPATHCOLOR");
  *count = qv_script_int("COLORS", 0);
  /* All ten slots are filled whatever the count. The three low bytes are equal, from 0x010101 to
     0x0a0a0a, so red and blue may swap places without changing a colour. */
  for (int i = 0; i < 10; ++i) colors[i] = 0x010101u * (uint32_t)(i + 1);
}

QV_ENTRY(QVREADTOTALBLOCK)(const char* nc_path, int32_t* total) {
  qv_log("QVREADTOTALBLOCK %s", nc_path);
  *total = qv_script_count("PATH");
}

QV_ENTRY(QVREADOPEN)(const char* nc_path) {
  qv_log("QVREADOPEN %s", nc_path);
  /* Opening again restarts the playback at the first PATH line. */
  next_block = 0;
}

QV_ENTRY(QVREADTOOL)(int32_t* type, float* diameter, float radius_pair[2],
                     float* corner_offset, float* corner_height, float bottom_pair[2],
                     float side_pair[2], float tip_pair[2], float* edge_length,
                     char name[260], float* shift, int32_t* pen) {
  char text[512];
  qv_log("QVREADTOOL %d", *type);
  /* With no TOOL line only the type is set, to -1; the other outputs keep the host's values. */
  if (!qv_script("TOOL", 0, text, sizeof text)) {
    *type = -1;
    return;
  }
  /* type diameter radius side0 side1 edge shift pen name */
  char tool_name[260] = "";
  /* sscanf stops at the first field it cannot read, so the zeros here stand for what a short line
     omits: "1 10 5" gives type 1, diameter 10, radius 5 and an empty name. The name comes last and
     ends at a space. */
  int t = 0, p = 0;
  float d = 0, r = 0, s0 = 0, s1 = 0, e = 0, sh = 0;
  sscanf(text, "%d %f %f %f %f %f %f %d %259s", &t, &d, &r, &s0, &s1, &e, &sh, &p, tool_name);
  *type = t;
  *diameter = d;
  radius_pair[0] = r;
  *corner_offset = 0;
  *corner_height = 0;
  bottom_pair[0] = bottom_pair[1] = 0;
  side_pair[0] = s0;
  side_pair[1] = s1;
  tip_pair[0] = tip_pair[1] = 0;
  *edge_length = e;
  *shift = sh;
  *pen = p;
  snprintf(name, 260, "%s", tool_name);
}

QV_ENTRY(QVREADTOOLLEN)(int32_t* kind, float* value1, float* value2, float* value3,
                        float extra[3]) {
  qv_log("QVREADTOOLLEN");
  *kind = 1;
  *value1 = 40;
  *value2 = *value3 = 0;
  extra[0] = extra[1] = extra[2] = 0;
}

/* The count is 0, so the three arrays are left untouched. */
QV_ENTRY(QVREADARBOR)(int32_t* present, int32_t* kind, int32_t* count, float diameters[11],
                      float lengths[10], int32_t taper[10]) {
  qv_log("QVREADARBOR");
  *present = 0;
  *kind = 0;
  *count = 0;
  (void)diameters;
  (void)lengths;
  (void)taper;
}

/* QV_ENTRY spells a void return, so this entry, which returns a value, is declared by hand. It
   returns 1 with or without a START line; without one the host's start point stays. */
__attribute__((visibility("default"))) int32_t QV_NAME(QVREADSTARTPOINT)(double start[3]) {
  char text[256];
  qv_log("QVREADSTARTPOINT");
  if (qv_script("START", 0, text, sizeof text))
    sscanf(text, "%lf %lf %lf", &start[0], &start[1], &start[2]);
  return 1;
}

QV_ENTRY(QVREADPATH)(int32_t* line, int32_t* motion, double start[3], double end[3],
                     double centre[3], int32_t* plane, double* feed, uint8_t block[800],
                     int32_t* color_index, int32_t* more) {
  char text[1024];
  (void)start;
  /* The index does not move at the end, so further calls also report the end until the next open. */
  if (!qv_script("PATH", next_block, text, sizeof text)) {
    qv_log("QVREADPATH end");
    *more = 0;
    return;
  }
  ++next_block;
  sscanf(text, "%d %d %lf %lf %lf %lf %lf %lf %d %lf %d", line, motion, &end[0], &end[1],
         &end[2], &centre[0], &centre[1], &centre[2], plane, feed, color_index);
  /* Clears all 800 bytes, so nothing from an earlier block stays behind the short text. The index
     has already moved on, so the first line yields "block 1". */
  memset(block, 0, 800);
  snprintf((char*)block, 800, "block %d", next_block);
  qv_log("QVREADPATH %d", next_block);
  *more = 1;
}

QV_ENTRY(QVREADCLOSE)(void) { qv_log("QVREADCLOSE"); }
QV_ENTRY(QVREADFREE)(void) { qv_log("QVREADFREE"); }

/* Each entry has the type of the host's header: a changed signature fails to build. */
__attribute__((unused)) static const QvSuffixFn check_suffix = QV_NAME(QVREADSUFFIX);
__attribute__((unused)) static const QvInitFn check_init = QV_NAME(QVREADINIT);
#ifndef QV_NO_KIND
/* Goes through QV_KIND_NAME so that the check follows the entry's name under QV_MIXED. */
__attribute__((unused)) static const QvKindFn check_kind = QV_KIND_NAME;
#endif
__attribute__((unused)) static const QvReadPathColorFn check_color = QV_NAME(QVREADPATHCOLOR);
__attribute__((unused)) static const QvReadTotalBlockFn check_total = QV_NAME(QVREADTOTALBLOCK);
__attribute__((unused)) static const QvReadOpenFn check_open = QV_NAME(QVREADOPEN);
__attribute__((unused)) static const QvReadToolFn check_tool = QV_NAME(QVREADTOOL);
__attribute__((unused)) static const QvReadToolLenFn check_length = QV_NAME(QVREADTOOLLEN);
__attribute__((unused)) static const QvReadArborFn check_arbor = QV_NAME(QVREADARBOR);
__attribute__((unused)) static const QvReadStartPointFn check_start = QV_NAME(QVREADSTARTPOINT);
__attribute__((unused)) static const QvReadPathFn check_path = QV_NAME(QVREADPATH);
__attribute__((unused)) static const QvReadCloseFn check_close = QV_NAME(QVREADCLOSE);
__attribute__((unused)) static const QvFreeFn check_free = QV_NAME(QVREADFREE);
