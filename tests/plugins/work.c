/* One work source built as a loader (QV_LOAD), a modifier (QV_MOD) or a saver (QV_SAVE).
 * The loader gives heights f(i, j) = 10 - (i + j) % 3 and checks that the cells came
 * pre-filled; the modifier lowers every other node by 1 (QV_SHRINK halves nx, QV_GROW
 * doubles it); the saver writes corners, pitch, nx, ny and a checksum of the heights.
 * The loader's size: the script's "CORNERS max-x max-y max-z min-x min-y min-z" and
 * "PITCH" (default 10 5 10 0 0 0, 1). */
#include "plugin_io.h"

#if defined(QV_LOAD)
/* A string literal, so the compiler joins it to the one after it: QV_WORD "INIT" becomes
   "QVLOADINIT". QV_LOAD takes precedence over QV_MOD, and with neither defined the saver is built. */
#define QV_WORD "QVLOAD"
#elif defined(QV_MOD)
#define QV_WORD "QVMOD"
#else
#define QV_WORD "QVSAVE"
#endif

/* The common_ functions hold the bodies that the three builds share; thin exported entries call
   them under each build's own names. */
static void common_init(int32_t* accept) {
  qv_log(QV_WORD "INIT");
  *accept = qv_script_int("INIT", 1);
}
static void common_parameter(int32_t* result) {
  qv_log(QV_WORD "PARAMETER");
  *result = qv_script_int("PARAMETER", 1);
}
/* *english is logged but does not affect the name. 50 must stay equal to the size of the entries'
   name arrays. */
static void common_name(const int32_t* english, char name[50]) {
  qv_log(QV_WORD "KIND %d", *english);
  qv_script_text("KIND", "Test work", name, 50);
}

#if defined(QV_LOAD)
QV_ENTRY(QVLOADSUFFIX)(char extensions[10]) {
  qv_log("QVLOADSUFFIX");
  qv_script_text("SUFFIX", ".tld", extensions, 10);
}
QV_ENTRY(QVLOADINIT)(int32_t* accept) { common_init(accept); }
QV_ENTRY(QVLOADKIND)(const int32_t* english, char name[50]) { common_name(english, name); }
QV_ENTRY(QVLOADPARAMETER)(int32_t* result) { common_parameter(result); }
/* The point is written whatever the mode is, so a script that changes STARTMODE still gets 1, 2,
   30. */
QV_ENTRY(QVLOADSTARTPOINT)(int32_t* mode, double point[3]) {
  qv_log("QVLOADSTARTPOINT");
  *mode = qv_script_int("STARTMODE", 0);
  point[0] = 1;
  point[1] = 2;
  point[2] = 30;
}
QV_ENTRY(QVLOADGETWORKSIZE)(const char* path, double max_corner[3], double min_corner[3],
                            double* pitch) {
  /* *pitch is read here before it is replaced at the end, so the caller must have set it; the log
     shows the caller's value, not the answer. */
  qv_log("QVLOADGETWORKSIZE %s %g", path, *pitch);
  char text[256];
  max_corner[0] = 10;
  max_corner[1] = 5;
  max_corner[2] = 10;
  min_corner[0] = min_corner[1] = 0;
  min_corner[2] = 0;
  /* The defaults are stored first because sscanf stops at the first field it cannot read and
     leaves the rest alone: a text of "20 8" changes only max x and max y. */
  if (qv_script("CORNERS", 0, text, sizeof text))
    sscanf(text, "%lf %lf %lf %lf %lf %lf", &max_corner[0], &max_corner[1], &max_corner[2],
           &min_corner[0], &min_corner[1], &min_corner[2]);
  *pitch = qv_script("PITCH", 0, text, sizeof text) ? atof(text) : 1.0;
}
/* *nx and *ny are inputs here and give the size of heights and cells; neither they nor *pitch is
   changed. */
QV_ENTRY(QVLOADLOADWORK)(const char* path, double* pitch, int32_t* nx, int32_t* ny,
                         float* heights, uint8_t* cells, int32_t* line_numbers) {
  int prefilled = 1;
  /* Compares each cell with the first, so it shows that they are all equal, not which value they
     hold. With no nodes the loop does not run and the result stays 1. */
  for (int k = 0; k < *nx * *ny; ++k) prefilled &= cells[k] == cells[0];
  qv_log("QVLOADLOADWORK %s %g %d %d %d %d", path, *pitch, *nx, *ny, prefilled,
         line_numbers != 0);
  /* A non-zero FLAT replaces the pattern with height 10 at each node. */
  const int flat = qv_script_int("FLAT", 0);
  /* Rows of nx nodes with i running fastest: for nx = 11, node (2, 1) is element 13 and gets 10 -
     3 % 3 = 10, while node (2, 0) gets 8. */
  for (int j = 0; j < *ny; ++j)
    for (int i = 0; i < *nx; ++i)
      heights[j * *nx + i] = flat ? 10.0f : 10.0f - (float)((i + j) % 3);
}
QV_ENTRY(QVLOADFREE)(void) { qv_log("QVLOADFREE"); }
__attribute__((unused)) static const QvSuffixFn check_suffix = QV_NAME(QVLOADSUFFIX);
__attribute__((unused)) static const QvInitFn check_init = QV_NAME(QVLOADINIT);
__attribute__((unused)) static const QvKindFn check_kind = QV_NAME(QVLOADKIND);
__attribute__((unused)) static const QvParameterFn check_parameter = QV_NAME(QVLOADPARAMETER);
__attribute__((unused)) static const QvLoadStartPointFn check_start = QV_NAME(QVLOADSTARTPOINT);
__attribute__((unused)) static const QvLoadGetWorkSizeFn check_size = QV_NAME(QVLOADGETWORKSIZE);
__attribute__((unused)) static const QvLoadLoadWorkFn check_load = QV_NAME(QVLOADLOADWORK);
__attribute__((unused)) static const QvFreeFn check_free = QV_NAME(QVLOADFREE);

#elif defined(QV_MOD)
/* Goes through common_name, so the log says "QVMODKIND" and not this entry's name. */
QV_ENTRY(QVMODMENUITEM)(const int32_t* english, char name[50]) { common_name(english, name); }
QV_ENTRY(QVMODINIT)(int32_t* accept) { common_init(accept); }
QV_ENTRY(QVMODPARAMETER)(int32_t* result) { common_parameter(result); }
#ifndef QV_NO_BASIC
/* Logs only whether a pointer came (1 or 0); the heights are not read. */
QV_ENTRY(QVMODGETBASICMODEL)(float* heights) {
  qv_log("QVMODGETBASICMODEL %d", heights != 0);
}
#endif
#ifndef QV_NO_MODWORK
QV_ENTRY(QVMODMODWORK)(double max_corner[3], double min_corner[3], double* pitch,
                       int32_t* nx, int32_t* ny, float* heights, uint8_t* cells,
                       int32_t* line_numbers, int32_t* result) {
  (void)max_corner, (void)min_corner, (void)cells, (void)line_numbers;
  qv_log("QVMODMODWORK %g %d %d", *pitch, *nx, *ny);
  /* Steps over the flat index, so the pattern depends on nx: 11 gives a checkerboard, 10 lowers
     columns 0, 2, 4 and so on in each row. It must run before *nx changes below, which alters only
     the count (11 becomes 5 or 22) and moves no heights. */
  for (int k = 0; k < *nx * *ny; k += 2) heights[k] -= 1.0f;
#if defined(QV_SHRINK)
  *nx /= 2;
#elif defined(QV_GROW)
  *nx *= 2;
#endif
  *result = 1;
}
#endif
QV_ENTRY(QVMODFREE)(void) { qv_log("QVMODFREE"); }
__attribute__((unused)) static const QvKindFn check_menu = QV_NAME(QVMODMENUITEM);
__attribute__((unused)) static const QvInitFn check_init = QV_NAME(QVMODINIT);
__attribute__((unused)) static const QvParameterFn check_parameter = QV_NAME(QVMODPARAMETER);
#ifndef QV_NO_BASIC
__attribute__((unused)) static const QvBasicModelFn check_basic = QV_NAME(QVMODGETBASICMODEL);
#endif
#ifndef QV_NO_MODWORK
__attribute__((unused)) static const QvModModWorkFn check_mod = QV_NAME(QVMODMODWORK);
#endif
__attribute__((unused)) static const QvFreeFn check_free = QV_NAME(QVMODFREE);

#else
QV_ENTRY(QVSAVESUFFIX)(char extensions[10]) {
  qv_log("QVSAVESUFFIX");
  qv_script_text("SUFFIX", ".tsv", extensions, 10);
}
QV_ENTRY(QVSAVEINIT)(int32_t* accept) { common_init(accept); }
QV_ENTRY(QVSAVEKIND)(const int32_t* english, char name[50]) { common_name(english, name); }
QV_ENTRY(QVSAVEPARAMETER)(int32_t* result) { common_parameter(result); }
#ifndef QV_NO_BASIC
QV_ENTRY(QVSAVEGETBASICMODEL)(float* heights) {
  qv_log("QVSAVEGETBASICMODEL %d", heights != 0);
}
#endif
/* The incoming level is also the default, so a script without LEVEL hands it back unchanged. */
QV_ENTRY(QVSAVEGETSAVELEVEL)(int32_t* level) {
  qv_log("QVSAVEGETSAVELEVEL %d", *level);
  *level = qv_script_int("LEVEL", *level);
}
QV_ENTRY(QVSAVESAVEWORK)(const char* path, double max_corner[3], double min_corner[3],
                         double* pitch, int32_t* nx, int32_t* ny, float* heights,
                         uint8_t* cells, int32_t* line_numbers) {
  (void)cells, (void)line_numbers;
  double sum = 0;
  for (int k = 0; k < *nx * *ny; ++k) sum += heights[k];
  /* Logged before the file is opened, so the call is recorded even when fopen fails and the entry
     returns early. */
  qv_log("QVSAVESAVEWORK %s", path);
  FILE* f = fopen(path, "w");
  if (!f) return;
  /* One line of ten fields. For the loader's default pattern on 11 by 6 nodes each column sums to
     60 - 6 = 54, so the last field is 594.000000. */
  fprintf(f, "%g %g %g %g %g %g %g %d %d %.6f\n", max_corner[0], max_corner[1], max_corner[2],
          min_corner[0], min_corner[1], min_corner[2], *pitch, *nx, *ny, sum);
  fclose(f);
}
QV_ENTRY(QVSAVEFREE)(void) { qv_log("QVSAVEFREE"); }
__attribute__((unused)) static const QvSuffixFn check_suffix = QV_NAME(QVSAVESUFFIX);
__attribute__((unused)) static const QvInitFn check_init = QV_NAME(QVSAVEINIT);
__attribute__((unused)) static const QvKindFn check_kind = QV_NAME(QVSAVEKIND);
__attribute__((unused)) static const QvParameterFn check_parameter = QV_NAME(QVSAVEPARAMETER);
#ifndef QV_NO_BASIC
__attribute__((unused)) static const QvBasicModelFn check_basic = QV_NAME(QVSAVEGETBASICMODEL);
#endif
/* QVSAVEGETSAVELEVEL and QVSAVESAVEWORK have types of their own; the saver's other entries use
   types that the loader or the modifier also checks against. */
__attribute__((unused)) static const QvSaveGetSaveLevelFn check_level = QV_NAME(QVSAVEGETSAVELEVEL);
__attribute__((unused)) static const QvSaveSaveWorkFn check_save = QV_NAME(QVSAVESAVEWORK);
__attribute__((unused)) static const QvFreeFn check_free = QV_NAME(QVSAVEFREE);
#endif
