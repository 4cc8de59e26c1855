// The template of the tool display and its buttons.
#pragma once

#include "platform/window.h"
#include "records/dialog_ids.h"

// The tool display's buttons: "1-st", "Editor", "Change".
enum ToolDisplayControl : int {
  kToolFirstButton = 1016,
  kToolEditorButton = 1015,
  kToolChangeButton = 1017,
};

// The template kDialogToolDisplay: a 660 x 200 pixel client, its three buttons under the
// parameter column.
const DialogTemplate& tool_display_template();
