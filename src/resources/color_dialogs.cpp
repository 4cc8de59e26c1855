// The templates of the colour settings (a button and a swatch per colour) and the
// discoloration band. Japanese texts; the procedures set the English ones.
#include "resources/color_dialogs.h"

#include "records/config_settings.h"
#include "resources/dialog_builder.h"

// Holds the table of colour entries and builds the colour settings and discoloration templates.
// The colour dialog is laid out from the table in a loop, so the order of the entries decides
// where each swatch and button appears, and the ids in an entry tie the two controls to one colour
// index. The table and both templates are function-local statics: each is made on its first use
// and returned by reference afterwards. Asking for the colour template first also builds the
// table, since the layout reads it.
const std::vector<ColorDialogEntry>& color_dialog_entries() {
  static const std::vector<ColorDialogEntry> all = {
      {kColorWorkButton, kColorWorkSwatch, COLOR_WORK, "← 被切削材(&W)", "<- Work(&W)"},
      {kColorPen1Button, kColorPen1Swatch, 1, "← ペン１(&1)", "<- Pen1(&1)"},
      {kColorPen2Button, kColorPen2Swatch, 2, "← ペン２(&2)", "<- Pen2(&2)"},
      {kColorPen3Button, kColorPen3Swatch, 3, "← ペン３(&3)", "<- Pen3(&3)"},
      {kColorPen4Button, kColorPen4Swatch, 4, "← ペン４(&4)", "<- Pen4(&4)"},
      {kColorPen5Button, kColorPen5Swatch, 5, "← ペン５(&5)", "<- Pen5(&5)"},
      {kColorPen6Button, kColorPen6Swatch, 6, "← ペン６(&6)", "<- Pen6(&6)"},
      {kColorPen7Button, kColorPen7Swatch, 7, "← ペン７(&7)", "<- Pen7(&7)"},
      {kColorUpCutButton, kColorUpCutSwatch, COLOR_UP_CUT, "← ｱｯﾌﾟｶｯﾄ部(&U)　", "<- Up-Cut(&U)"},
      {kColorDownCutButton, kColorDownCutSwatch, COLOR_DOWN_CUT, "← ﾀﾞｳﾝｶｯﾄ部(&D)　",
       "<- Down-Cut(&D)"},
      {kColorVerticalCutButton, kColorVerticalCutSwatch, COLOR_VERTICAL_CUT, "← 垂直加工部(&V)　",
       "<- Vertical-Cut(&V)"},
      {kColorPaintButton, kColorPaintSwatch, COLOR_RADIUS_INTERFERENCE, "← ペンキ(&P)",
       "<- Penki(&P)"},
      {kColorDiscolorButton, kColorDiscolorSwatch, COLOR_WORK2, "← 変色域(&Q)", "<- Changing(&C)"},
      {kColorToolTopButton, kColorToolTopSwatch, COLOR_TOOL_TOP, "← 工具有効刃(&T)",
       "<- Tool-Top(&T)"},
      {kColorToolSideButton, kColorToolSideSwatch, COLOR_TOOL_SIDE, "← 工具無効部(&S)",
       "<- Tool-Side(&S)"},
      {kColorArborButton, kColorArborSwatch, COLOR_ARBOR, "← 工具保持具(&H)", "<- Arbor(&H)"},
      {kColorAttachmentButton, kColorAttachmentSwatch, COLOR_ATTACHMENT, "← アタッチメント(&A)",
       "<- Attachment(&A)"},
      {kColorTopPathButton, kColorTopPathSwatch, COLOR_TOP_PATH, "← 先端パス(&I)",
       "<- Top Path(&I)"},
      {kColorControlPathButton, kColorControlPathSwatch, COLOR_CONTROL_PATH, "← 制御点パス(&J)",
       "<- Control Path(&J)"},
      {kColorCutPathButton, kColorCutPathSwatch, COLOR_CUT_PATH, "← 加工時パス(&K)",
       "<- Cut Path(&K)"},
      {kColorConstructionButton, kColorConstructionSwatch, COLOR_CONSTRUCTION, "← パス構成点(&C)",
       "<- Construction(&C)"},
      {kColorPlusButton, kColorPlusSwatch, COLOR_PLUS, "← 差分+側(&+)　", "<- PLUS(&+)"},
      {kColorMinusButton, kColorMinusSwatch, COLOR_MINUS, "← 差分-側(&-)　", "<- MINUS(&-)"},
      {kColorBackgroundButton, kColorBackgroundSwatch, COLOR_BACKGROUND, "← 背景(&B)　",
       "<- Background(&B)"},
  };
  return all;
}

const DialogTemplate& color_dialog_template() {
  static const DialogTemplate t = [] {
    DialogBuilder b(kDialogColors, "色の設定", 300, 210);
    const auto& entries = color_dialog_entries();
    // Entries fill the left column from the top, then the right one. Entry 13 gets column 1 and
    // row 1, so its swatch is at x 152, y 21 and its button runs from x 180 to 290 in a dialog 300
    // wide. The 24 entries fill both columns exactly; a 25th would start a third column at x 297,
    // so the width or the 12 rows would have to change with it.
    for (size_t i = 0; i < entries.size(); ++i) {
      const int column = int(i / 12), row = int(i % 12);
      const int x = 7 + column * 145, y = 7 + row * 14;
      b.swatch(entries[i].swatch, x, y, 24, 12)
          .add(CONTROL_BUTTON, entries[i].button, entries[i].japanese, x + 28, y, 110, 12);
    }
    // The last row of the columns ends at y 173 (7 + 11 * 14 + 12), so the check box at 178 clears
    // it. More rows per column would need these three controls moved down and the dialog made
    // higher.
    b.add(CONTROL_CHECKBOX, kColorToolTopByPen, "工具有効刃をペン番号色で表示", 7, 178, 200, 10)
        .add(CONTROL_DEFBUTTON, IDOK, "OK", 180, 192, 50, 14)
        .add(CONTROL_BUTTON, IDCANCEL, "キャンセル", 240, 192, 50, 14);
    return b.t;
  }();
  return t;
}

// Both levels use the same row layout, the lower one 18 units further down: label, edit field, and
// the button for the measured value. The labels sit 2 units below the top of their fields so that
// the texts line up.
const DialogTemplate& discoloration_dialog_template() {
  static const DialogTemplate t = [] {
    DialogBuilder b(kDialogDiscoloration, "被切削材変色域の指定", 210, 84);
    b.add(CONTROL_CHECKBOX, kDiscolorMode, "変色モード", 7, 7, 120, 10)
        .label(kDiscolorUpperLabel, "上限", 7, 24, 50)
        .edit(kDiscolorUpper, 60, 22, 60)
        .add(CONTROL_BUTTON, kDiscolorUpperMeasured, "測定値から", 126, 22, 76, 12)
        .label(kDiscolorLowerLabel, "下限", 7, 42, 50)
        .edit(kDiscolorLower, 60, 40, 60)
        .add(CONTROL_BUTTON, kDiscolorLowerMeasured, "測定値から", 126, 40, 76, 12)
        .add(CONTROL_DEFBUTTON, IDOK, "OK", 45, 62, 50, 14)
        .add(CONTROL_BUTTON, IDCANCEL, "キャンセル", 105, 62, 50, 14);
    return b.t;
  }();
  return t;
}
