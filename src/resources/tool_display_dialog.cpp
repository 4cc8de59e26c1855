// The template of the tool display. Its client is 660 x 200 pixels (440 x 123 dialog
// units, the procedure sets the exact height); the silhouette takes the left third, the
// parameter column starts at its right edge (x 128), and the three buttons sit below the
// column's eight lines (the procedure puts them 5 pixels above the client's bottom edge).
#include "resources/tool_display_dialog.h"

#include "resources/dialog_builder.h"

const DialogTemplate& tool_display_template() {
  static const DialogTemplate t = [] {
    DialogBuilder b(kDialogToolDisplay, "工具表示", 440, 123);
    b.add(CONTROL_BUTTON, kToolFirstButton, "先頭", 89, 104, 32, 14);
    b.add(CONTROL_BUTTON, kToolEditorButton, "編集", 123, 104, 32, 14);
    b.add(CONTROL_BUTTON, kToolChangeButton, "変更", 157, 104, 32, 14);
    b.t.x = 0;
    b.t.y = 0;
    return b.t;
  }();
  return t;
}
