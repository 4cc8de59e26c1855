// Protocol numbers of the definition records: the values the definition readers store and
// the other subsystems compare. Data only.
#pragma once
#include <cstdint>

// ToolRecord.type. A T-slot cutter is held as a ball, flat or bull-nose tool with its
// T-slot values; the type never holds 7.
enum ToolType : int32_t {
  kOtherTool = 0,       // "CUTTER" shapes that are none of the others
  kBallTool = 1,
  kFlatTool = 2,
  kBullNoseTool = 3,
  kTaperBallTool = 4,
  kVerticalTool = 5,    // "VERTICAL": a tip width
  kOvalTool = 6,
  kRadiusMillTool = 9,
  kScribingTool = 99,   // "KEGAKI"
};

// ControllerDef.controller_type, from "PRODUCT" ("MAZAK" and "SIEMENS" keep the standard
// type and set only their dialect flags).
enum ControllerType : int32_t {
  kStandardController = 0,
  kOspController = 1,         // "OSP"
  kHeidenhainController = 11, // "HEIDENHAIN"
};

// MachineDef.atc_type, from "ATC TYPE": the tool changer.
enum ChangerType : int32_t {
  kDirectChanger = 1,  // "DIRECT": the T word changes the tool
  kWaitChanger = 2,    // "WAIT": the T word readies the tool, M06 changes it
  kWait2Changer = 3,   // "WAIT2": M06 with a T word changes to the waiting tool, T waits next
};
