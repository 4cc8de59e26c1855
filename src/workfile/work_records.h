// Records of the work-model files and work edits that the settings fill or read.
#pragma once
#include <string>
#include <vector>

// The defined work box: minimum corner and maximum corner.
struct WorkBoxRecord {
  double xmin = 0.0, ymin = 0.0, zmin = 0.0;
  double xmax = 0.0, ymax = 0.0, zmax = 0.0;
};
extern WorkBoxRecord WorkBox;

// The reference ("basic") model compared with the work.
struct BasicModelRecord {
  std::string file_name;       // from "BASIC MODEL"/"BASIC DMF" or the command line
  std::vector<float> heights;  // node_count values, -100000 where there is no data
  int node_count = 0;
  int display_state = 0;  // 0 off, 1 to 3 the comparison display
  int was_compressed = 0;  // the work or model file just read was compressed
};
extern BasicModelRecord BasicModel;

struct WorkEditSettingsRecord {
  int offset_direction = 1;  // 1 normal (ball), 2 Z axis (raise), 3 horizontal
};
extern WorkEditSettingsRecord WorkEditSettings;

// The axis swing: axis (0 X, 1 Y, 2 Z), centre in the two other axes, angle in degrees
// with its sine and cosine.
struct RotarySettingsRecord {
  int axis = 0;
  double centre[2] = {0.0, 0.0};
  double angle = 90.0;
  double sine = 1.0;
  double cosine = 0.0;
};
extern RotarySettingsRecord RotarySettings;
