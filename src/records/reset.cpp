/*
 * Puts the program's global state back to its starting values by assigning a value-initialised
 * temporary to one global record after another. The records keep their addresses, so pointers to a
 * record itself stay valid, while pointers into its vectors or strings do not. Containers and
 * strings free their old contents on assignment, but raw pointers and handles are merely
 * overwritten, so whatever they refer to has to be released before the call. Nothing enumerates
 * the records: a new global one returns to its defaults only if a line for it is added here.
 */
#include "records/reset.h"

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_hand_tool.h"
#include "records/app_sounds.h"
#include "records/check.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/nc_motion.h"
#include "records/nurbs.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_sync.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "records/view_progress.h"
#include "records/window.h"
#include "records/workfile.h"
#include "platform/spawn.h"

void reset_all_records() {
  AppState = {};
  AppWindows = {};
  WorkFileDialogHooks = {};
  MainTimers = {};
  FileDialogState = {};
  OffsetDialogState = {};
  ControlPointEdit = {};
  ThemeLibrary = {};
  // Takes its starting value from a function, since empty braces would not supply the white
  // entries.
  CustomColors = white_custom_colors();
  MouseState = {};
  ZoomBox = {};
  PanelRepeat = {};
  EditorLink = {};
  set_spawn_for_real(0);
  PrintSetup = {};
  PrintScript = {};
  PumpState = {};
  LogFile = {};
  CommandLineRequest = {};
  NcSelection = {};
  BlockSkipSwitches = {};
  SpecifiedPoint = {};
  ToolPositionAlternate = {};
  StrokeBuffer = {};
  SoundTable = {};
  DefinitionFiles = {};
  ControllerDef = {};
  AxisMapping = {};
  WaitMCodeList = {};
  ToolOffsetMemory = {};
  ReferencePoints = {};
  MachineDef = {};
  AppPaths = {};
  TableSettings = {};
  DmfDataSettings = {};
  NcDataSettings = {};
  OutputDataSettings = {};
  OptimizeSettings = {};
  ExecEditorSettings = {};
  ExecSelfSettings = {};
  MouseSettings = {};
  SaveSettings = {};
  SyncSettings = {};
  DefineSettings = {};
  HandToolParams = {};
  ColorTable = {};
  ColorWorkingCopy = {};
  ToolTable = {};
  CurrentTool = {};
  PluginToolExchange = {};
  PluginToolScratch = {};
  WorkModel = {};
  // Its threads are stopped and joined by free_worker_arrays or stop_cut_workers first:
  // a record holding a running thread is not reset.
  if (CutWorkerPool.cut_handles.empty()) CutWorkerPool = {};
  WatchNode = {};
  UndoSnapshot = {};
  WorkGridAllocCounts = {};
  CutGridRef = {};
  CutJob = {};
  CutContext = {};
  CutStepResult = {};
  InterferencePoint = {};
  ToolProfile = {};
  OptFeedRange = {};
  NcStatus = {};
  NcSourceState = {};
  CutterCompState = {};
  CheckResults = {};
  PendingFeedMove = {};
  CoordTransformState = {};
  WorkOffsets = {};
  SubprogramIndex = {};
  SubprogramStack = {};
  NcBlockWords = {};
  NcModalState = {};
  NcMove = {};
  PathMove = {};
  CannedCycleState = {};
  MoveQueue = {};
  BlockSnapshots = {};
  BlockParseScratch = {};
  CannedCycleRepeat = {};
  RapidProfile = {};
  ReadPluginTable = {};
  LoaderPluginTable = {};
  SaverPluginTable = {};
  ModPluginTable = {};
  NccomPlugin = {};
  EditorHooks = {};
  SyncPlugin = {};
  SimPluginTable = {};
  PluginParameterBlock = {};
  ReadPluginPath = {};
  // Leaves run_mode at kRunIdle and end_reason at END_NORMAL, so the outcome of the last run has
  // to be read before the reset.
  RunState = {};
  CheckModes = {};
  ToolPosition = {};
  SubStepState = {};
  // The switches one_pass_sub_steps and pass_over_sub_steps return to 1, not 0, so a test that
  // cuts each sub-step on its own must clear them after this call.
  RunControl = {};
  NcRequestOutcome = {};
  // Both FILE pointers become null without fclose, and the temporary and target names are lost, so
  // a report still open here could no longer be renamed into place.
  InterferenceLog = {};
  RequiredLengthFile = {};
  LimitReport = {};
  NcOutputState = {};
  SyncMapping = {};
  SyncWait = {};
  // Empty is not all zeros: the maxima become -999999 and the minima 999999, so the first point
  // merged in sets both bounds.
  DirtyRect = {};
  ToolBlitRect = {};
  ToolOutline = {};
  NodeScreenCache = {};
  GridView = {};
  ViewState = {};
  DifferenceOverlay = {};
  ViewSurface = {};
  // The cell rectangles collapse to zeros and the labels return to the built-in Japanese, so
  // layout and message texts have to be set up again.
  CommandPanel = {};
  ToolParameterLabels = {};
  ToolWindowLayout = {};
  ToolDialogState = {};
  MeasureResult = {};
  GdiResources = {};
  ToolDisplay = {};
  ShadeBrushTable = {};
  ViewPens = {};
  ViewCursors = {};
  ViewFonts = {};
  PolygonCounts = {};
  ViewPaint = {};
  WorkBox = {};
  BasicModel = {};
  MergeModel = {};
  DifferenceMarkCode = {};
  WorkEditSettings = {};
  XyzCutSettings = {};
  WorkEditOutcome = {};
  RotarySettings = {};
  ReverseSettings = {};
  DmfStream = {};
  WorkFileNames = {};
  OpenDialogMode = {};
  WorkSave = {};
  SyncMemory = {};
  DeferredMessages = {};
  UiFont = {};
  PickState = {};
  NurbsCurve = {};
  ProgressState = {};
}
