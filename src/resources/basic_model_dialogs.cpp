// The templates of the difference paint 271, the merge 273 and the thinning 274 dialogs.
#include "resources/dialog_builder.h"

namespace {

using Builder = DialogBuilder;

DialogTemplate difference_paint() {
  Builder b(kDialogDifferencePaint, "差分塗り", 230, 150);
  b.add(CONTROL_GROUPBOX, 1327, "領域", 7, 5, 105, 30)
      .add(CONTROL_RADIO, 1322, "プラス側", 12, 17, 45, 10, DC_GROUP)
      .add(CONTROL_RADIO, 1323, "マイナス側", 60, 17, 50, 10)
      .add(CONTROL_GROUPBOX, 1329, "チェック方向", 118, 5, 105, 30)
      .add(CONTROL_RADIO, 1325, "高さ", 123, 17, 45, 10, DC_GROUP)
      .add(CONTROL_RADIO, 1326, "法線", 171, 17, 45, 10)
      .label(1328, "指定値を越える差分を対象", 7, 42, 120)
      .edit(1324, 130, 40, 60)
      .add(CONTROL_GROUPBOX, 1330, "色", 7, 56, 216, 30)
      .add(CONTROL_RADIO, 1336, "ペンキ", 12, 68, 45, 10, DC_GROUP)
      .add(CONTROL_RADIO, 1337, "ペン", 60, 68, 35, 10)
      .label(1339, " : No(", 97, 69, 25)
      .edit(1338, 122, 67, 20)
      .label(1340, "強調範囲:", 7, 94, 60)
      .edit(1341, 70, 92, 60)
      .add(CONTROL_CHECKBOX, 1352, "元の同色部分は維持", 7, 110, 120, 10)
      .ok_cancel(7, 128);
  return b.t;
}

DialogTemplate merge() {
  Builder b(kDialogMerge, "マージ処理", 150, 70);
  b.add(CONTROL_RADIO, 1342, "高いほう優先", 10, 10, 100, 10, DC_GROUP)
      .add(CONTROL_RADIO, 1343, "低いほう優先", 10, 24, 100, 10)
      .ok_cancel(7, 48);
  return b.t;
}

DialogTemplate thinning() {
  Builder b(kDialogThinning, "間引き", 200, 130);
  b.label(1343, "間引き数 : ", 7, 9, 50)
      .edit(1000, 60, 7, 40)
      .add(CONTROL_UPDOWN, 1349, "", 102, 7, 10, 12)
      .add(CONTROL_GROUPBOX, 1344, "端の処理", 7, 24, 186, 42)
      .label(1347, "X端", 12, 36, 30)
      .add(CONTROL_RADIO, 1004, "付加", 45, 36, 40, 10, DC_GROUP)
      .add(CONTROL_RADIO, 1005, "カット", 90, 36, 40, 10)
      .label(1348, "Y端", 12, 50, 30)
      .add(CONTROL_RADIO, 1006, "付加", 45, 50, 40, 10, DC_GROUP)
      .add(CONTROL_RADIO, 1007, "カット", 90, 50, 40, 10)
      .label(1345, "DMFサイズ =", 7, 72, 50)
      .label(1008, "", 60, 72, 90)
      .label(-1, "Bytes", 152, 72, 30)
      .label(1346, "DMEサイズ >", 7, 86, 50)
      .label(1009, "", 60, 86, 90)
      .label(-1, "Bytes", 152, 86, 30)
      .ok_cancel(7, 108);
  return b.t;
}

}  // namespace

const std::vector<DialogTemplate>& basic_model_dialog_templates() {
  static const std::vector<DialogTemplate> all = {difference_paint(), merge(), thinning()};
  return all;
}
