/* The calling interface of the plug-in libraries, plain C so that a plug-in written in C
 * includes it as it is. Every entry is exported by name with C linkage and returns its
 * results through its pointer arguments (QVREADSTARTPOINT keeps an int32 result that the
 * host does not use). int is int32_t, float 32-bit, a point double[3] (X, Y, Z), a colour
 * a COLORREF (uint32_t 0x00BBGGRR), texts NUL-terminated UTF-8 in the byte sizes given. */
#ifndef QUARVE_PLUGIN_ABI_H
#define QUARVE_PLUGIN_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  QV_SUFFIX_BYTES = 10,      /* extension list: ".ABC" or ".ABC;.DEF" */
  QV_NAME_BYTES = 50,        /* display and menu names */
  QV_READ_TOOL_NAME = 260,   /* tool name of a read plug-in */
  QV_NCCOM_TOOL_NAME = 256,  /* tool name of the NC-comment plug-in */
  QV_PASS_BYTES = 800,       /* a read plug-in's pass-through block */
  QV_EDITOR_TEXT = 256,
  QV_PATH_COLORS = 10
};

/* Entries shared by several kinds. */
typedef void (*QvInitFn)(int32_t* accept);                      /* 0 refuses */
typedef void (*QvSuffixFn)(char extensions[10]);
typedef void (*QvKindFn)(const int32_t* english, char name[50]);  /* KIND and MENUITEM */
typedef void (*QvParameterFn)(int32_t* result);
typedef void (*QvFreeFn)(void);
typedef void (*QvBasicModelFn)(float* heights);  /* null without a basic model */

/* Read plug-ins (NC-data readers). */
typedef void (*QvReadPathColorFn)(int32_t* count, uint32_t colors[10]);
typedef void (*QvReadTotalBlockFn)(const char* nc_path, int32_t* total);
typedef void (*QvReadOpenFn)(const char* nc_path);
/* The tool: type code, diameter, radius pair, corner offset, corner height, bottom-angle
 * pair, side-angle pair, tip pair, edge length, name (260 bytes), shift, pen. */
typedef void (*QvReadToolFn)(int32_t* type, float* diameter, float radius_pair[2],
                             float* corner_offset, float* corner_height,
                             float bottom_pair[2], float side_pair[2], float tip_pair[2],
                             float* edge_length, char name[260], float* shift,
                             int32_t* pen);
typedef void (*QvReadToolLenFn)(int32_t* kind, float* value1, float* value2, float* value3,
                                float extra[3]);
typedef void (*QvReadArborFn)(int32_t* present, int32_t* kind, int32_t* count,
                              float diameters[11], float lengths[10], int32_t taper[10]);
typedef int32_t (*QvReadStartPointFn)(double start[3]);
/* The next block: line (0 = one more than the previous), motion (0 rapid, 1 line, 2 CW,
 * 3 CCW, 1000 + T tool change), start (unused), end, centre, plane (17, 18, 19), feed,
 * pass-through block, path colour index, more (0 at the end of the data). */
typedef void (*QvReadPathFn)(int32_t* line, int32_t* motion, double start[3], double end[3],
                             double centre[3], int32_t* plane, double* feed,
                             uint8_t block[800], int32_t* color_index, int32_t* more);
typedef void (*QvReadCloseFn)(void);

/* Simulator plug-ins. */
typedef void (*QvSimPathTypeFn)(int32_t* whole_arcs, int32_t* arcs_off_xy,
                                int32_t* helical_arcs);
/* The work: maximum corner (max X, max Y, top Z), minimum corner (origin X, origin Y,
 * bottom Z), pitch, nx, ny, heights (index row * nx + column), cell bytes, line numbers
 * (null when not kept), result. */
typedef void (*QvSimGetWorkFn)(double max_corner[3], double min_corner[3], double* pitch,
                               int32_t* nx, int32_t* ny, float* heights, uint8_t* cells,
                               int32_t* line_numbers, int32_t* result);
typedef void (*QvSimStartFn)(int32_t* result);
typedef void (*QvSimEndFn)(void);
typedef void (*QvSimGetToolFn)(int32_t* type, float* diameter, float corner_pair[2],
                               float* corner_offset, float* corner_height,
                               float* bottom_angle, float side_pair[2], float tip_pair[2],
                               float* edge_length, float* shift, int32_t* pen);
typedef void (*QvSimGetToolLenFn)(int32_t* kind, float* value1, float* value2,
                                  float* value3, float extra[3]);
typedef void (*QvSimGetArborFn)(int32_t* present, int32_t* kind, int32_t* count,
                                float diameters[11], float lengths[10], int32_t taper[10]);
/* One move or sub-step; result above 0 go on, 0 end quietly, negative end with the run-end
 * message of reason -result. */
typedef void (*QvSimCutWorkFn)(const int32_t* line, const int32_t* motion,
                               const double start[3], const double end[3],
                               const double centre[3], const int32_t* plane,
                               const double* feed, const uint8_t block[800],
                               int32_t* result);

/* Work loaders. */
typedef void (*QvLoadStartPointFn)(int32_t* mode, double point[3]);
typedef void (*QvLoadGetWorkSizeFn)(const char* path, double max_corner[3],
                                    double min_corner[3], double* pitch);
typedef void (*QvLoadLoadWorkFn)(const char* path, double* pitch, int32_t* nx, int32_t* ny,
                                 float* heights, uint8_t* cells, int32_t* line_numbers);

/* Work modifiers: the nine GETWORK arguments, nx, ny and the pitch read back. */
typedef QvSimGetWorkFn QvModModWorkFn;

/* Work savers. */
typedef void (*QvSaveGetSaveLevelFn)(int32_t* level);
typedef void (*QvSaveSaveWorkFn)(const char* path, double max_corner[3], double min_corner[3],
                                 double* pitch, int32_t* nx, int32_t* ny, float* heights,
                                 uint8_t* cells, int32_t* line_numbers);

/* NC-comment tool-definition plug-in: the NC line (or, for the F forms, the NC file path),
 * then the outputs, then the state (above 0 defined, 2 no more tools from lines). */
typedef void (*DozoToolFn)(const char* text, int32_t* type, float* diameter,
                           float radius_pair[2], float* corner_offset, float* corner_height,
                           float bottom_pair[2], float side_pair[2], float tip_pair[2],
                           float* edge_length, char name[256], float* shift, int32_t* pen,
                           int32_t* state);
typedef void (*DozoToolLenFn)(const char* text, int32_t* kind, float* value1, float* value2,
                              float* value3, float extra[3], int32_t* state);
typedef void (*DozoArborFn)(const char* text, int32_t* present, int32_t* kind,
                            int32_t* count, float diameters[11], float lengths[10],
                            int32_t taper[10], int32_t* state);

/* Editor plug-in. */
typedef void (*QvEditorFindWindowFn)(const char* nc_path, int32_t* linked);
typedef void (*QvEditorExecProgramFn)(char program[256]);
typedef void (*QvEditorExecOptionFn)(char option[256]);
typedef void (*QvEditorTopFn)(void);
typedef void (*QvEditorLineFn)(const int32_t* value);  /* DOWN, DOWN2, JUMP, JUMP2 */
typedef void (*QvEditorExitFn)(int32_t editor_kind);

/* Offset-synchroniser plug-in. */
typedef void (*QvSyncGetNameFn)(const char* machine_name, int32_t* enabled);
/* D geometry, D wear, H geometry, H wear (999 values each), work offsets (200 of X Y Z),
 * changed. */
typedef void (*QvSyncTablesFn)(float* d_geometry, float* d_wear, float* h_geometry,
                               float* h_wear, float* work_offsets, int32_t* changed);

#ifdef __cplusplus
}
#endif

#endif
