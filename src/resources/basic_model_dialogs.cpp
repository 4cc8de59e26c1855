// The templates of the difference paint, the merge and the thinning dialogs.
#include "resources/basic_model_dialogs.h"

#include "resources/dialog_builder.h"

namespace {

using Builder = DialogBuilder;

// Builds three dialog templates through chained builder calls, one call per control with its id,
// text and position, and hands them out as one list. Each file-local function fills its own
// builder and returns the finished template by value, so the three do not depend on each other. In
// each pair of radios only the first carries DC_GROUP, which makes the pair one choice. Controls
// that belong together must therefore stay next to each other in the chain.
DialogTemplate difference_paint() {
  Builder b(kDialogDifferencePaint, "差分塗り", 230, 150);
  b.add(CONTROL_GROUPBOX, kDifferenceAreaGroup, "領域", 7, 5, 105, 30)
      .add(CONTROL_RADIO, kDifferencePlus, "プラス側", 12, 17, 45, 10, DC_GROUP)
      .add(CONTROL_RADIO, kDifferenceMinus, "マイナス側", 60, 17, 50, 10)
      .add(CONTROL_GROUPBOX, kDifferenceDirectionGroup, "チェック方向", 118, 5, 105, 30)
      .add(CONTROL_RADIO, kDifferenceHeight, "高さ", 123, 17, 45, 10, DC_GROUP)
      .add(CONTROL_RADIO, kDifferenceNormal, "法線", 171, 17, 45, 10)
      .label(kDifferenceMarginLabel, "指定値を越える差分を対象", 7, 42, 120)
      .edit(kDifferenceMargin, 130, 40, 60)
      .add(CONTROL_GROUPBOX, kDifferenceColorGroup, "色", 7, 56, 216, 30)
      .add(CONTROL_RADIO, kDifferenceByPaint, "ペンキ", 12, 68, 45, 10, DC_GROUP)
      .add(CONTROL_RADIO, kDifferenceByPen, "ペン", 60, 68, 35, 10)
      .label(kDifferencePenLabel, " : No(", 97, 69, 25)
      .edit(kDifferencePenNumber, 122, 67, 20)
      .label(kDifferenceWidthLabel, "強調範囲:", 7, 94, 60)
      .edit(kDifferenceWidth, 70, 92, 60)
      .add(CONTROL_CHECKBOX, kDifferenceKeepColor, "元の同色部分は維持", 7, 110, 120, 10)
      .ok_cancel(7, 128);
  return b.t;
}

DialogTemplate merge() {
  Builder b(kDialogMerge, "マージ処理", 150, 70);
  b.add(CONTROL_RADIO, kMergeHigher, "高いほう優先", 10, 10, 100, 10, DC_GROUP)
      .add(CONTROL_RADIO, kMergeLower, "低いほう優先", 10, 24, 100, 10)
      .ok_cancel(7, 48);
  return b.t;
}

// Control ids need to be unique only within one dialog: 1343 is the count label here and the lower
// radio in the merge. The X and Y rows each start a new DC_GROUP, so the two ends are chosen
// independently inside one box. The two size labels start empty but have ids of their own, so
// their text can be set later, while the fixed "Bytes" labels share -1.
DialogTemplate thinning() {
  Builder b(kDialogThinning, "間引き", 200, 130);
  b.label(kThinCountLabel, "間引き数 : ", 7, 9, 50)
      .edit(kThinCount, 60, 7, 40)
      .add(CONTROL_UPDOWN, kThinCountSpin, "", 102, 7, 10, 12)
      .add(CONTROL_GROUPBOX, kThinEndGroup, "端の処理", 7, 24, 186, 42)
      .label(kThinXEndLabel, "X端", 12, 36, 30)
      .add(CONTROL_RADIO, kThinXAdd, "付加", 45, 36, 40, 10, DC_GROUP)
      .add(CONTROL_RADIO, kThinXCut, "カット", 90, 36, 40, 10)
      .label(kThinYEndLabel, "Y端", 12, 50, 30)
      .add(CONTROL_RADIO, kThinYAdd, "付加", 45, 50, 40, 10, DC_GROUP)
      .add(CONTROL_RADIO, kThinYCut, "カット", 90, 50, 40, 10)
      .label(kThinDmfLabel, "DMFサイズ =", 7, 72, 50)
      .label(kThinDmfSize, "", 60, 72, 90)
      .label(-1, "Bytes", 152, 72, 30)
      .label(kThinDmeLabel, "DMEサイズ >", 7, 86, 50)
      .label(kThinDmeSize, "", 60, 86, 90)
      .label(-1, "Bytes", 152, 86, 30)
      .ok_cancel(7, 108);
  return b.t;
}

}  // namespace

// The list is built on the first call, and later calls return the same vector, so the reference
// stays valid until exit.
const std::vector<DialogTemplate>& basic_model_dialog_templates() {
  static const std::vector<DialogTemplate> all = {difference_paint(), merge(), thinning()};
  return all;
}
