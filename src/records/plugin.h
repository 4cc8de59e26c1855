// Entry points of the plug-in libraries, kept in one table per kind. Every entry is a C
// function that returns its results through its pointer arguments; an entry a plug-in
// lacks is null. Ints are 32-bit, floats 32-bit, points double[3] (X, Y, Z), texts
// NUL-terminated bytes. The plug-in host binds the entries; the other subsystems call them.
#pragma once
#include <array>
#include <string>
#include <cstdint>

#include "records/nc_codes.h"
#include "records/plugin_abi.h"

constexpr int kPluginSlots = 3;

template <class Fn>
using PluginSlots = std::array<Fn, kPluginSlots>;

// Per slot: the library handle (none when the slot is free or its plug-in refused to
// start), then one field per entry in binding order. Slots 0 to count - 1 are the libraries
// taken, in the order their names were tried.
struct ReadPluginTableRecord {
  int count = 0;
  PluginSlots<void*> modules{};
  PluginSlots<QvSuffixFn> suffix{};
  PluginSlots<QvInitFn> init{};
  PluginSlots<QvKindFn> kind{};
  PluginSlots<QvReadPathColorFn> path_color{};
  PluginSlots<QvReadTotalBlockFn> total_block{};
  PluginSlots<QvReadOpenFn> open{};
  PluginSlots<QvReadToolFn> tool{};
  PluginSlots<QvReadToolLenFn> tool_length{};
  PluginSlots<QvReadArborFn> arbor{};
  PluginSlots<QvReadStartPointFn> start_point{};
  PluginSlots<QvReadPathFn> path{};
  PluginSlots<QvReadCloseFn> close{};
  PluginSlots<QvFreeFn> free{};
  PluginSlots<int32_t> color_counts{};  // path colours given (0 none, at most 10)
  PluginSlots<std::array<uint32_t, 10>> path_colors{};  // COLORREF
  PluginSlots<std::string> names{};       // display names in the file dialogs
  PluginSlots<std::string> extensions{};  // ".ABC" or ".ABC;.DEF"
};
extern ReadPluginTableRecord ReadPluginTable;

struct SimPluginTableRecord {
  int count = 0;
  PluginSlots<void*> modules{};
  PluginSlots<QvKindFn> menu_item{};
  PluginSlots<QvInitFn> init{};
  PluginSlots<QvParameterFn> parameter{};
  PluginSlots<QvSimPathTypeFn> path_type{};
  PluginSlots<QvSimGetWorkFn> get_work{};
  PluginSlots<QvSimStartFn> start{};
  PluginSlots<QvSimGetToolFn> get_tool{};
  PluginSlots<QvSimGetToolLenFn> get_tool_length{};
  PluginSlots<QvSimGetArborFn> get_arbor{};
  PluginSlots<QvSimCutWorkFn> cut_work{};
  PluginSlots<QvSimEndFn> end{};
  PluginSlots<QvFreeFn> free{};
  PluginSlots<std::string> names{};  // menu texts as inserted (with the F8 or F9 suffix)
  int selected = 0;                  // slot of the run in progress
  std::array<int32_t, 3> path_types{1, 1, 1};
};
extern SimPluginTableRecord SimPluginTable;

// The loader plug-ins of work models; the file dialogs and the drops read the names and
// extension lists.
struct LoaderPluginTableRecord {
  int count = 0;
  PluginSlots<void*> modules{};
  PluginSlots<QvSuffixFn> suffix{};
  PluginSlots<QvInitFn> init{};
  PluginSlots<QvKindFn> kind{};
  PluginSlots<QvParameterFn> parameter{};
  PluginSlots<QvLoadStartPointFn> start_point{};
  PluginSlots<QvLoadGetWorkSizeFn> get_work_size{};
  PluginSlots<QvLoadLoadWorkFn> load_work{};
  PluginSlots<QvFreeFn> free{};
  PluginSlots<std::string> names{};
  PluginSlots<std::string> extensions{};
};
extern LoaderPluginTableRecord LoaderPluginTable;

// The modifier plug-ins. by_dll_name: per base name "qvmod", "qvmod1", "qvmod2", "qvmod3"
// the slot it obtained plus 1, or 0.
struct ModPluginTableRecord {
  int count = 0;
  PluginSlots<void*> modules{};
  PluginSlots<QvKindFn> menu_item{};
  PluginSlots<QvInitFn> init{};
  PluginSlots<QvParameterFn> parameter{};
  PluginSlots<QvBasicModelFn> get_basic_model{};
  PluginSlots<QvModModWorkFn> mod_work{};
  PluginSlots<QvFreeFn> free{};
  PluginSlots<std::string> names{};
  std::array<int, 4> by_dll_name{};
};
extern ModPluginTableRecord ModPluginTable;

struct SaverPluginTableRecord {
  int count = 0;
  PluginSlots<void*> modules{};
  PluginSlots<QvSuffixFn> suffix{};
  PluginSlots<QvInitFn> init{};
  PluginSlots<QvKindFn> kind{};
  PluginSlots<QvParameterFn> parameter{};
  PluginSlots<QvBasicModelFn> get_basic_model{};
  PluginSlots<QvSaveGetSaveLevelFn> get_save_level{};
  PluginSlots<QvSaveSaveWorkFn> save_work{};
  PluginSlots<QvFreeFn> free{};
  PluginSlots<std::string> names{};
  PluginSlots<std::string> extensions{};
};
extern SaverPluginTableRecord SaverPluginTable;

struct NccomPluginRecord {
  void* module = nullptr;
  int enabled = 1;  // the user's switch of the plug-in (kCmdDisableNcCommentPlugin)
  DozoToolFn tool = nullptr;
  DozoToolFn tool_file = nullptr;
  QvInitFn init = nullptr;
  DozoToolLenFn tool_length = nullptr;
  DozoToolLenFn tool_length_file = nullptr;
  DozoArborFn arbor = nullptr;
  DozoArborFn arbor_file = nullptr;
  QvFreeFn free = nullptr;
};
extern NccomPluginRecord NccomPlugin;

struct EditorHooksRecord {
  void* module = nullptr;
  QvEditorFindWindowFn find_window = nullptr;
  QvEditorExecProgramFn exec_program = nullptr;
  QvEditorExecOptionFn exec_option = nullptr;
  QvEditorTopFn top = nullptr;
  QvEditorLineFn down = nullptr;
  QvEditorLineFn down2 = nullptr;
  QvEditorLineFn jump = nullptr;
  QvEditorLineFn jump2 = nullptr;
  QvEditorExitFn exit = nullptr;
};
extern EditorHooksRecord EditorHooks;

struct SyncPluginRecord {
  void* module = nullptr;
  QvInitFn init = nullptr;
  QvSyncGetNameFn get_name = nullptr;
  QvSyncTablesFn get = nullptr;
  QvSyncTablesFn put = nullptr;
  QvFreeFn free = nullptr;
  int32_t enabled = 1;  // 0 hides the GET and PUT cells of the command panel
  std::array<std::array<float, 3>, 201> work_offsets_float{};  // exchanged with the plug-in
};
extern SyncPluginRecord SyncPlugin;

// The 32-bit result word handed by pointer to the entries that answer whether to go on.
struct PluginParameterBlockRecord {
  int32_t result = 0;
};
extern PluginParameterBlockRecord PluginParameterBlock;

// What the read plug-in's path entry gave for the current block.
struct ReadPluginPathRecord {
  int32_t block_number = 0;
  int32_t motion = kMotionRapid;
  double start[3] = {0.0, 0.0, 0.0};
  double end[3] = {0.0, 0.0, 0.0};
  double centre[3] = {0.0, 0.0, 0.0};
  int32_t plane = kPlaneXY;
  double feed = 0.0;
  uint8_t block[800] = {};
  int32_t color_index = 0;
  int32_t result = 0;
};
extern ReadPluginPathRecord ReadPluginPath;
