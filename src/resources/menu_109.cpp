// Menu 109. Positions the run-time state relies on: NC data 0 to 2 (select, select and
// define, report); Work 0 to 3 (the loads and the two-point definition), 7 the separator
// before merge, 8 to 12 (merge to XYZ value cut), 13 thinning (modifier plug-ins are
// inserted there); Machining 4 and 5 (fast runs), 6 their separator (simulator plug-ins
// are inserted there), 18 control point, 19 D codes; Options 5 the retention levels.
#include "resources/resources.h"

#include "records/command_ids.h"

namespace {

// Keeps the main menu, the tool pop-up, the accelerator table and the window class name as
// constant data behind getter functions. A menu is a flat list whose rows start with their depth:
// a row with MF_POPUP owns the deeper rows after it, up to the next row at its own depth or above.
// The lists are built on the first call and stay const, so checks, greying and inserted items
// cannot be stored in them. Code elsewhere finds some items by position, which makes the row order
// part of the interface.
constexpr unsigned S = MF_STRING, SEP = MF_SEPARATOR, POP = MF_POPUP, G = MF_GRAYED;

}  // namespace

// Positions count the rows one level below a pop-up, separators included, and a nested pop-up
// counts once however many rows it holds. In the machining menu the nested pop-ups take positions
// 11 and 13 to 16, so their depth 2 rows add nothing and the control point lands on 18. Adding or
// removing a depth 1 row shifts the rows after it and breaks the positions listed at the top,
// while a new depth 2 row leaves them alone.
const std::vector<MenuTemplateItem>& main_menu_template() {
  // Pop-up and separator rows carry command 0 because choosing them sends nothing. A depth 2 row
  // has to stay directly under its depth 1 pop-up row, since only the order ties the two together.
  static const std::vector<MenuTemplateItem> items{
      {0, POP, 0, "NCデータ(&N)"},
      {1, S, kCmdSelectNc, "選択（&S）"},
      {1, S, kCmdSelectNcAndWork, "選択して最適被切削材定義(&W)"},
      {1, S | G, kCmdVerifyReport, "帳票出力（&V）"},
      {1, SEP, 0, ""},
      {1, S | G, kCmdEditor, "エディター編集(&E)"},
      {1, SEP, 0, ""},
      {1, S, kCmdExit, "終了（&X）"},

      {0, POP, 0, "被切削材(&W)"},
      {1, S, kCmdLoadWork, "DMF,STL,,,読み込み(&L)"},
      {1, S, kCmdLoadSwing, "DMF,STL,,, → 軸振り(&R)"},
      {1, S, kCmdLoadReverse, "DMF,STL,,, → 反転/プレス(&H)"},
      {1, S, kCmdDefineWorkTwoPoints, "２点指示定義(&D)"},
      {1, S, kCmdDefineWorkFromOrigin, "ワーク座標原点基準定義(&W)"},
      {1, SEP, 0, ""},
      {1, S, kCmdSaveWork, "DMF,STL,VRML,,,保存(&S)"},
      {1, SEP, 0, ""},
      {1, S, kCmdMergeModel, "マージ(&G)"},
      {1, S, kCmdRotateWork, "回転／ミラー(&K)"},
      {1, S, kCmdMoveWork, "移動(&M)"},
      {1, S, kCmdOffsetWork, "オフセット(&O)"},
      {1, S, kCmdXyzCutWork, "XYZ値カット(&Z)"},
      {1, S, kCmdThinWork, "間引き(&T)"},
      {1, SEP, 0, ""},
      {1, S, kCmdPaintAll, "ペンキの全面塗り(&A)"},
      {1, S, kCmdRemovePaint, "ペンキをはがす(&C)"},
      {1, S, kCmdRemovePenColor, "ペンの色をはがす(&E)"},
      {1, S, kCmdEmphasis, "ペン/ペンキの強調表示(&X)"},
      {1, SEP, 0, ""},
      {1, S, kCmdRemovedVolume, "除去体積算出(&V)"},
      {1, S, kCmdChooseBasicModel, "基準形状指定(&B)"},
      {1, S, kCmdDifferencePaint, "差分塗り(&F)"},
      {1, SEP, 0, ""},
      {1, S, kCmdPrint, "印刷(&P)"},
      {1, S, kCmdImageSave, "画像保存(&I)"},

      {0, POP, 0, "加工(&R)"},
      {1, S | G, kCmdRealMachining, "実加工(&R)"},
      {1, S | G, kCmdSkipMachining, "スキップ加工(&S)"},
      {1, S | G, kCmdResultMachining, "加工して結果表示(&T or F5キー)"},
      {1, SEP, 0, ""},
      {1, S | G, kCmdFastSkipMachining, "高速版／スキップ加工(&P)"},
      {1, S | G, kCmdFastResultMachining, "高速版／加工して結果表示(&F or F7キー)"},
      {1, SEP, 0, ""},
      {1, S | G, kCmdToolTipPath, "工具先端パス表示(&D or F6キー)"},
      {1, S | G, kCmdCommandPointPath, "指令点パス表示(&E)"},
      {1, SEP, 0, ""},
      {1, S, kCmdBlockSkip, "オプショナルブロックスキップ設定(&B)"},
      {1, POP, 0, "停止位置の指定(&N)"},
      {2, S, kCmdStopAtM00, "M00停止(&M)　通常モード"},
      {2, S, kCmdStopAtM01, "M01も停止(&O) ｵﾌﾟｼｮﾅﾙｽﾄｯﾌﾟ"},
      {2, S, kCmdSingleBlock, "シングルブロック(&S)"},
      {2, S, kCmdDefinedStop, "指定位置で停止(&D) CTLファイルで定義"},
      {2, S, kCmdNonStop, "ノンストップ(&N)"},
      {1, SEP, 0, ""},
      {1, POP, 0, "早送り干渉チェック(&I)"},
      {2, S, kCmdRapidCheckOff, "しない/強行切削(&N)"},
      {2, S, kCmdRapidCheckStop, "する/干渉時中断(&Y）"},
      {2, S, kCmdRapidCheckPause, "する/干渉時一時停止(&S)"},
      {1, POP, 0, "アーバー/テーパー干渉チェック(&A)"},
      {2, S, kCmdArborCheckOff, "しない/定義形状無視(&N)"},
      {2, S, kCmdArborCheckLength, "しない/必要な突き出し長算出(&O) - 高速版では無効"},
      {2, S, kCmdArborCheckCut, "しない/定義形状で強行切削(&C) - 高速版では一部対応"},
      {2, S, kCmdArborCheckStop, "する/干渉時中断(&Y) - 高速版では一部対応"},
      {2, S, kCmdArborCheckPause, "する/干渉時一時停止(&S) - 高速版では一部対応"},
      {1, POP, 0, "有効刃長チェック(&H)"},
      {2, S, kCmdEdgeCheckOff, "しない/強行切削(&N)"},
      {2, S, kCmdEdgeCheckLength, "しない/必要な有効刃長算出(&O) - 高速版では無効"},
      {2, S, kCmdEdgeCheckStop, "する/干渉時中断(&Y) - 高速版では一部対応"},
      {2, S, kCmdEdgeCheckPause, "する/干渉時一時停止(&S) - 高速版では一部対応"},
      {1, POP, 0, "チップチェック/VERTICAL or RADIUS用(&V)"},
      {2, S, kCmdTipCheckOff, "しない/強行切削(&N)"},
      {2, S, kCmdTipCheckSize, "しない/必要なチップ幅or中心高さ(&O) - 高速版では無効"},
      {2, S, kCmdTipCheckStop, "する/干渉時中断(&Y) - 高速版では一部対応"},
      {2, S, kCmdTipCheckPause, "する/干渉時一時停止(&S) - 高速版では一部対応"},
      {1, SEP, 0, ""},
      {1, S, kCmdControlPoint, "制御点座標値設定(&X)"},
      {1, S, kCmdRadiusOffsets, "工具径補正値設定(&K)"},
      {1, S, kCmdLengthOffsets, "工具長補正値設定(&L)"},
      {1, S, kCmdWorkCoordinates, "ワーク座標系設定(&W)"},
      {1, SEP, 0, ""},
      {1, S | G, kCmdOptimisedOutput, "加工＆最適化NC出力(&O)"},

      {0, POP, 0, "設定ファイル(&T)"},
      {1, S, kCmdToolTable, "工具設定ファイルの指定(&T or F2キー)"},
      {1, S, kCmdController, "コントローラー定義ファイルの指定(&C or F3キー)"},
      {1, S, kCmdMachine, "機械定義ファイルの指定(&M or F4キー)"},

      {0, POP, 0, "表示制御(&P)"},
      {1, S, kCmdCommandMenu, "コマンドメニュー表示(&M)"},
      {1, S, kCmdToolDisplay, "工具表示(&T)"},
      {1, S, kCmdToolDisplayDialog, "工具表示ダイアログ表示(&C)"},
      {1, SEP, 0, ""},
      {1, S, kCmdAxesDisplay, "座標軸／スタート点表示(&O)"},
      {1, S, kCmdProgressBar, "進行状況(プログレスバー)表示(&B)"},
      {1, S, kCmdBoundaryBox, "バウンダリーボックスの表示(&X)"},
      {1, S, kCmdPathWhileMachining, "加工時のパス表示(&D)"},
      {1, S, kCmdPathWithResult, "結果表示時のパス表示(&P)"},
      {1, S, kCmdPathPoints, "パスの構成点表示(&C)"},
      {1, SEP, 0, ""},
      {1, S, kCmdDiscoloration, "被切削材変色域の指定(&A)"},
      {1, S, kCmdColors, "色の設定(&W)"},
      {1, POP, 0, "色分けモード(&Y)"},
      {2, S, kCmdColorByPen, "切削工具別/PEN1～7(&P)"},
      {2, S, kCmdColorByDirection, "切削方向別/ｱｯﾌﾟ,ﾀﾞｳﾝ,垂直(&C)"},
      {1, S, kCmdMeshMode, "メッシュ表示(&H) - 高速"},
      {1, S, kCmdOptimizeDrawing, "表示精度最適化(&N) - 高速"},
      {1, POP, 0, "差分表示モード(&S)"},
      {2, S, kCmdDifferenceTemporary, "一時表示(&T)"},
      {2, S, kCmdDifferenceAlways, "常時表示(&A)"},
      {1, SEP, 0, ""},
      {1, S, kCmdAutoResize, "画面サイズ変更時のサイズ調整(&R)"},
      {1, S, kCmdExpandRate, "拡大縮小率の設定(&E)"},

      {0, POP, 0, "オプション(&O)"},
      {1, S, kCmdSound, "音の出力(&S)"},
      {1, SEP, 0, ""},
      {1, S, kCmdPitch, "ピッチ（精度）指定(&P)"},
      {1, S, kCmdHandToolParams, "道具パラメータ設定(&T)"},
      {1, POP, 0, "被切削材保存レベル(&D)"},
      {2, S, kCmdSaveLevel1, "レベル&1：形状のみ"},
      {2, S, kCmdSaveLevel2, "レベル&2：ペンキ,ペン,切削方向含む"},
      {2, S, kCmdSaveLevel3, "レベル&3：切削行番号含む"},
      {1, POP, 0, "被切削材データ保持レベル(&L)"},
      {2, S, kCmdDataLevel1, "&1：「C」ｷｰ(ﾊﾞｯｸｱｯﾌﾟ)有効,NC検索可能"},
      {2, S, kCmdDataLevel2, "&2：「C」ｷｰ有効,NC検索不能(消費ﾒﾓﾘ22%減)"},
      {2, S, kCmdDataLevel3, "&3：「C」ｷｰ無効,NC検索可能(消費ﾒﾓﾘ28%減)"},
      {2, S, kCmdDataLevel4, "&4：「C」ｷｰ無効,NC検索不能(消費ﾒﾓﾘ50%減)"},
      {1, SEP, 0, ""},
      {1, S, kCmdInitialCondition, "起動時の状態設定(&I)"},

      {0, POP, 0, "出力(&A)"},
      {1, S, kCmdPaintPathOutput, "NCデータ出力(&O)"},

      {0, POP, 0, "ヘルプ(&H)"},
      {1, S, kCmdHelp, "ヘルプ(&H or F1キー)"},
      {1, SEP, 0, ""},
      {1, S, kCmdVersion, "バージョン/環境情報(&A)"},
  };
  return items;
}

// Tools and separators alternate, so the tool with index i from 0 stands at position 2 * i: the
// grinder, index 4, is at 8. The light direction at 10 carries MF_MENUBARBREAK, which leaves the
// first five tools in the left column and six in the right one.
const std::vector<MenuTemplateItem>& tool_popup_template() {
  // Each picture's text is the tool's name, shown beside it.
  constexpr unsigned B = MF_BITMAP;
  // The last value of a tool row is the id of its picture and must have an entry in the bitmap
  // table of pictures.cpp; 154, for example, leads to the probe picture. Separator rows leave that
  // value out.
  static const std::vector<MenuTemplateItem> items{
      {0, B, kCmdHandViewRotation, "視点回転", 228}, {0, SEP, 0, ""},
      {0, B, kCmdHandProbe, "計測プローブ", 154}, {0, SEP, 0, ""},
      {0, B, kCmdHandWatchFirstCut, "監視点（初回切削）", 264}, {0, SEP, 0, ""},
      {0, B, kCmdHandWelding, "溶接", 155}, {0, SEP, 0, ""},
      {0, B, kCmdHandGrinder, "グラインダー", 150}, {0, SEP, 0, ""},
      {0, B | MF_MENUBARBREAK, kCmdHandLightDirection, "光源の向き", 260}, {0, SEP, 0, ""},
      {0, B, kCmdHandNcSearch, "NC検索", 149}, {0, SEP, 0, ""},
      {0, B, kCmdHandWatchEveryCut, "監視点（毎回切削）", 270}, {0, SEP, 0, ""},
      {0, B, kCmdHandBrush, "ブラシ（ペンキ塗り）", 151}, {0, SEP, 0, ""},
      {0, B, kCmdHandSpatula, "ヘラ（ペンキはがし）", 152}, {0, SEP, 0, ""},
      {0, B, kCmdHandSandpaper, "ペーパー", 153},
  };
  return items;
}

// Matches on the command and not on the position, so reordering the pop-up does not disturb the
// names. A tool added to the pop-up needs a case here as well, or its English name comes back
// empty.
std::string tool_popup_english_name(unsigned command) {
  switch (command) {
    case kCmdHandViewRotation: return "View Rotation";
    case kCmdHandProbe: return "Probe";
    case kCmdHandWatchFirstCut: return "Watch Point (First Cut)";
    case kCmdHandWelding: return "Welding";
    case kCmdHandGrinder: return "Grinder";
    case kCmdHandLightDirection: return "Light Direction";
    case kCmdHandNcSearch: return "NC Search";
    case kCmdHandWatchEveryCut: return "Watch Point (Every Cut)";
    case kCmdHandBrush: return "Brush (Paint)";
    case kCmdHandSpatula: return "Spatula (Paint Off)";
    case kCmdHandSandpaper: return "Sandpaper";
    // Commands outside the tool pop-up, such as kCmdVersion, end here, so an empty result also
    // tells the caller that the command is not a tool.
    default: return "";
  }
}

// The entries set FALT without FVIRTKEY, which by the Windows convention means that the key is a
// character code and not a virtual key. Both characters are listed because many keyboards put them
// on one key, told apart by Shift. The function keys named in the menu captions have no entry in
// this table.
const std::vector<Accelerator>& main_accelerators() {
  static const std::vector<Accelerator> table{{FALT, uint16_t('?'), kCmdVersion},
                                              {FALT, uint16_t('/'), kCmdVersion}};
  return table;
}

// Ids are separate for each kind of resource: 109 is also the number of the main menu and of the
// accelerator table, but here it selects the string. Another id gives an empty string and no
// error.
std::string load_string_resource(int id) { return id == kStringClassName ? "QUARVE" : ""; }
