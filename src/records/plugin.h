// Entry points of the plug-in libraries, kept in one table per kind. Every entry is a C
// function that returns its results through its pointer arguments; an entry a plug-in
// lacks is null. Ints are 32-bit, floats 32-bit, points double[3] (X, Y, Z), texts
// NUL-terminated bytes. The plug-in host binds the entries; the other subsystems call them.
#pragma once
#include <array>
#include <string>
#include <cstdint>

constexpr int kPluginSlots = 3;

extern "C" {
// Read plug-ins (NC-data readers).
typedef void (*QvReadOpenFn)(const char* nc_path);
// The tool of the data: type code, diameter, radius pair, corner offset, corner height,
// bottom-angle pair, side-angle pair, tip pair, edge length, name (260 bytes), shift, pen.
typedef void (*QvReadToolFn)(int32_t* type, float* diameter, float radius_pair[2],
                             float* corner_offset, float* corner_height,
                             float bottom_pair[2], float side_pair[2], float tip_pair[2],
                             float* edge_length, char name[260], float* shift,
                             int32_t* pen);
typedef void (*QvReadToolLenFn)(int32_t* kind, float* value1, float* value2, float* value3,
                                float extra[3]);
typedef void (*QvReadArborFn)(int32_t* present, int32_t* kind, int32_t* count,
                              float diameters[11], float lengths[10], int32_t taper[10]);
// Returns the result of opening the data through the plug-in.
typedef int32_t (*QvReadStartPointFn)(double start[3]);
// The next block: block number (0 when the plug-in numbers nothing), motion code (0 rapid,
// 1 line, 2 clockwise, 3 counter-clockwise, 1000 + T tool change), start (not used), end,
// arc centre, plane code (17, 18, 19), feed, 800-byte pass-through block, path colour
// index, result (non-zero while a block was delivered, 0 at the end of the data).
typedef void (*QvReadPathFn)(int32_t* block_number, int32_t* motion, double start[3],
                             double end[3], double centre[3], int32_t* plane,
                             double* feed, uint8_t block[800], int32_t* color_index,
                             int32_t* result);
typedef void (*QvReadCloseFn)(void);
typedef void (*QvReadTotalBlockFn)(const char* nc_path, int32_t* total);

// NC-comment tool-definition plug-in: the NC line (or, for the F forms, the NC file path),
// then the outputs, then the state (above 0 defined, 2 no tools from lines).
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

// Editor plug-in: may rewrite the 256-byte program and option texts.
typedef void (*QvEditorExecProgramFn)(char program[256]);
typedef void (*QvEditorExecOptionFn)(char option[256]);

// Offset-synchroniser plug-in: the machine name; may clear the enabled flag.
typedef void (*QvSyncGetNameFn)(const char* machine_name, int32_t* enabled);
// GET and PUT: the D geometry, D wear, H geometry and H wear tables (999 values from entry
// 1), the work offsets (entries 1 to 200, X Y Z) and a changed flag.
typedef void (*QvSyncExchangeFn)(float* d_geometry, float* d_wear, float* h_geometry,
                                 float* h_wear, float* work_offsets, int32_t* changed);

// Simulator plug-ins.
typedef void (*QvSimParameterFn)(int32_t* result);
typedef void (*QvSimPathTypeFn)(int32_t* whole_arcs, int32_t* arcs_off_xy,
                                int32_t* helical_arcs);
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
// One move or sub-step: line, motion, start, end, centre, plane, feed, the read
// plug-in's pass-through block, result (above 0 go on, 0 end quietly, negative end with
// the run-end message of that reason).
typedef void (*QvSimCutWorkFn)(const int32_t* line, const int32_t* motion,
                               const double start[3], const double end[3],
                               const double centre[3], const int32_t* plane,
                               const double* feed, const uint8_t block[800],
                               int32_t* result);
}

template <class Fn>
using PluginSlots = std::array<Fn, kPluginSlots>;

struct ReadPluginTableRecord {
  PluginSlots<void*> modules{};
  PluginSlots<QvReadOpenFn> open{};
  PluginSlots<QvReadToolFn> tool{};
  PluginSlots<QvReadToolLenFn> tool_length{};
  PluginSlots<QvReadArborFn> arbor{};
  PluginSlots<QvReadStartPointFn> start_point{};
  PluginSlots<QvReadPathFn> path{};
  PluginSlots<QvReadCloseFn> close{};
  PluginSlots<QvReadTotalBlockFn> total_block{};
  PluginSlots<int32_t> color_counts{};  // path colours given (0 none, at most 10)
  PluginSlots<std::array<uint32_t, 10>> path_colors{};  // COLORREF
  PluginSlots<std::string> names{};       // display names in the file dialogs
  PluginSlots<std::string> extensions{};  // ".ABC" or ".ABC;.DEF"
};
extern ReadPluginTableRecord ReadPluginTable;

// The loader and saver plug-ins of work models: module, display name and extension list per
// slot, as the file dialogs and the drops read them.
struct WorkPluginTableRecord {
  PluginSlots<void*> modules{};
  PluginSlots<std::string> names{};
  PluginSlots<std::string> extensions{};
};
using LoaderPluginTableRecord = WorkPluginTableRecord;
using SaverPluginTableRecord = WorkPluginTableRecord;
extern LoaderPluginTableRecord LoaderPluginTable;
extern SaverPluginTableRecord SaverPluginTable;

// The modifier plug-ins: their modules and how many items were inserted into the Work menu.
struct ModPluginTableRecord {
  PluginSlots<void*> modules{};
  int count = 0;
};
extern ModPluginTableRecord ModPluginTable;

struct NccomPluginRecord {
  void* module = nullptr;
  int enabled = 1;  // the user's switch of the plug-in
  DozoToolFn tool = nullptr;
  DozoToolFn tool_file = nullptr;
  DozoToolLenFn tool_length = nullptr;
  DozoToolLenFn tool_length_file = nullptr;
  DozoArborFn arbor = nullptr;
  DozoArborFn arbor_file = nullptr;
};
extern NccomPluginRecord NccomPlugin;

struct EditorHooksRecord {
  void* module = nullptr;
  QvEditorExecProgramFn exec_program = nullptr;
  QvEditorExecOptionFn exec_option = nullptr;
};
extern EditorHooksRecord EditorHooks;

struct SyncPluginRecord {
  void* module = nullptr;
  QvSyncGetNameFn get_name = nullptr;
  QvSyncExchangeFn get = nullptr, put = nullptr;
  int32_t enabled = 1;  // 0 hides the GET and PUT cells of the command panel
  std::array<std::array<float, 3>, 201> work_offsets_float{};  // exchanged with the plug-in
};
extern SyncPluginRecord SyncPlugin;

struct SimPluginTableRecord {
  PluginSlots<void*> modules{};
  int selected = 0;  // slot of the run in progress
  std::array<int32_t, 3> path_types{1, 1, 1};
  PluginSlots<QvSimParameterFn> parameter{};
  PluginSlots<QvSimPathTypeFn> path_type{};
  PluginSlots<QvSimGetWorkFn> get_work{};
  PluginSlots<QvSimStartFn> start{};
  PluginSlots<QvSimEndFn> end{};
  PluginSlots<QvSimGetToolFn> get_tool{};
  PluginSlots<QvSimGetToolLenFn> get_tool_length{};
  PluginSlots<QvSimGetArborFn> get_arbor{};
  PluginSlots<QvSimCutWorkFn> cut_work{};
};
extern SimPluginTableRecord SimPluginTable;

// The 32-bit result word handed by pointer to the entries that answer whether to go on.
struct PluginParameterBlockRecord {
  int32_t result = 0;
};
extern PluginParameterBlockRecord PluginParameterBlock;

// What the read plug-in's path entry gave for the current block.
struct ReadPluginPathRecord {
  int32_t block_number = 0;
  int32_t motion = 0;
  double start[3] = {0.0, 0.0, 0.0};
  double end[3] = {0.0, 0.0, 0.0};
  double centre[3] = {0.0, 0.0, 0.0};
  int32_t plane = 17;
  double feed = 0.0;
  uint8_t block[800] = {};
  int32_t color_index = 0;
  int32_t result = 0;
};
extern ReadPluginPathRecord ReadPluginPath;
