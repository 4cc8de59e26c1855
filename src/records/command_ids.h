// The menu command ids: every item of menu 109, the items the plug-in host inserts into
// it and the right-button hand-tool menu; the main window's WM_COMMAND carries one of them.
// Every layer that posts, checks, greys or handles a command includes this header (the
// runs and the plug-in host sit below the resources, so the ids live with the records).
// Data only.
#pragma once

enum CommandId : unsigned {
  // NC data
  kCmdSelectNc = 32771,
  kCmdSelectNcAndWork = 32772,  // select, then define the fitting work
  kCmdVerifyReport = 32773,     // the check and its report
  kCmdEditor = 32813,           // the program in the editor
  kCmdExit = 105,

  // Work: loads and definitions
  kCmdLoadWork = 32784,
  kCmdLoadSwing = 32850,    // load, then swing about an axis
  kCmdLoadReverse = 32785,  // load, then flip or press
  kCmdDefineWorkTwoPoints = 32787,
  kCmdDefineWorkFromOrigin = 32901,
  kCmdSaveWork = 32786,
  // Work: edits
  kCmdMergeModel = 32895,
  kCmdRotateWork = 32826,  // rotation and mirror
  kCmdMoveWork = 32827,
  kCmdOffsetWork = 32788,
  kCmdXyzCutWork = 32817,
  kCmdThinWork = 32896,
  // Work: paint and pens
  kCmdPaintAll = 32789,
  kCmdRemovePaint = 32790,
  kCmdRemovePenColor = 32820,
  kCmdEmphasis = 32894,  // widen pen or paint marks
  // Work: volume, basic model, output
  kCmdRemovedVolume = 32822,  // the volume removed since the undo copy
  kCmdChooseBasicModel = 32851,
  kCmdDifferencePaint = 32893,  // paint the differences to the basic model
  kCmdPrint = 32815,
  kCmdImageSave = 32889,

  // Machining: the classic runs, each the run mode kRunReal to kRunCommandPointPath in
  // order (classic_run_command), and the optimised NC output (a result run)
  kCmdRealMachining = 32774,
  kCmdSkipMachining = 32775,
  kCmdResultMachining = 32776,  // F5
  kCmdToolTipPath = 32777,      // F6
  kCmdCommandPointPath = 32778,
  kCmdOptimisedOutput = 32831,
  // Machining: the fast runs, the run modes kRunSkip and kRunResult (fast_run_command)
  kCmdFastSkipMachining = 32881,
  kCmdFastResultMachining = 32882,  // F7
  // Machining: the run options. The stop positions are kCmdNonStop + stop-position mode.
  kCmdBlockSkip = 32852,
  kCmdNonStop = 32853,
  kCmdStopAtM00 = 32854,
  kCmdStopAtM01 = 32855,
  kCmdSingleBlock = 32856,
  kCmdDefinedStop = 32857,
  // Machining: the checks, each group in CheckModes order (off, off with the required size,
  // [arbor: cut with the defined shape,] stop, pause)
  kCmdRapidCheckOff = 32837,
  kCmdRapidCheckStop = 32833,
  kCmdRapidCheckPause = 32897,
  kCmdArborCheckOff = 32838,
  kCmdArborCheckLength = 32874,
  kCmdArborCheckCut = 32880,
  kCmdArborCheckStop = 32839,
  kCmdArborCheckPause = 32898,
  kCmdEdgeCheckOff = 32845,
  kCmdEdgeCheckLength = 32847,
  kCmdEdgeCheckStop = 32846,
  kCmdEdgeCheckPause = 32899,
  kCmdTipCheckOff = 32875,
  kCmdTipCheckSize = 32876,
  kCmdTipCheckStop = 32877,
  kCmdTipCheckPause = 32900,
  // Machining: the positions and offsets
  kCmdControlPoint = 154,
  kCmdRadiusOffsets = 32841,  // D codes
  kCmdLengthOffsets = 32842,  // H codes
  kCmdWorkCoordinates = 32884,

  // Setting files
  kCmdToolTable = 32781,   // F2
  kCmdController = 32782,  // F3
  kCmdMachine = 32783,     // F4
  kCmdDisableNcCommentPlugin = 32931,  // inserted while the NC-comment plug-in is loaded

  // Display
  kCmdCommandMenu = 213,
  kCmdToolDisplay = 32883,
  kCmdToolDisplayDialog = 32816,
  kCmdAxesDisplay = 32828,  // the origin axes and the start point
  kCmdProgressBar = 32829,
  kCmdBoundaryBox = 32840,
  kCmdPathWhileMachining = 32796,
  kCmdPathWithResult = 32798,
  kCmdPathPoints = 32800,
  kCmdDiscoloration = 32819,  // the band of heights the work changes colour in
  kCmdColors = 32779,
  kCmdColorByPen = 32843,
  kCmdColorByDirection = 32844,
  kCmdMeshMode = 32872,
  kCmdOptimizeDrawing = 32879,
  kCmdDifferenceTemporary = 32891,
  kCmdDifferenceAlways = 32892,
  kCmdAutoResize = 122,
  kCmdExpandRate = 32812,

  // Options
  kCmdSound = 32794,
  kCmdPitch = 138,
  kCmdHandToolParams = 128,
  kCmdSaveLevel1 = 32864,  // the work-file save levels 1 to 3
  kCmdSaveLevel2 = 32865,
  kCmdSaveLevel3 = 32866,
  kCmdDataLevel1 = 32867,  // what the work keeps: undo copy and line numbers, 1 to 4
  kCmdDataLevel2 = 32868,
  kCmdDataLevel3 = 32869,
  kCmdDataLevel4 = 32870,
  kCmdInitialCondition = 208,

  // Output
  kCmdPaintPathOutput = 32793,  // the NC program of the painted strokes

  // Help
  kCmdHelp = 801,     // F1
  kCmdVersion = 104,  // also Alt+"?" and Alt+"/"

  // The plug-in items, one per loaded slot (slot 0 to kPluginSlots - 1 from the first id):
  // the work modifiers in the Work menu, the simulators in the Machining menu (F8, F9)
  kCmdModifierSlot0 = 32911,
  kCmdModifierSlot1 = 32912,
  kCmdModifierSlot2 = 32913,
  kCmdSimulatorSlot0 = 32941,
  kCmdSimulatorSlot1 = 32942,
  kCmdSimulatorSlot2 = 32943,

  // The right-button hand-tool menu
  kCmdHandViewRotation = 257,
  kCmdHandProbe = 250,
  kCmdHandWatchFirstCut = 248,  // a watch point that stops at its first cut
  kCmdHandWelding = 251,
  kCmdHandGrinder = 252,
  kCmdHandLightDirection = 261,
  kCmdHandNcSearch = 254,
  kCmdHandWatchEveryCut = 249,  // a watch point that stops at every cut
  kCmdHandBrush = 255,          // paint
  kCmdHandSpatula = 256,        // paint off
  kCmdHandSandpaper = 253,
};
