// The settings dialogs headless, through their menu commands with scripted steps: the
// numeric fields, the display and option dialogs, the pitch, the optimised output, the
// control point, the basis point note, the tool offsets and the work coordinates.
#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <clocale>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/definition_loads.h"
#include "app/dialog_fields.h"
#include "app/menu_commands.h"
#include "app/menu_state.h"
#include "app/settings_dialogs.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/reset.h"
#include "records/run.h"
#include "resources/resources.h"
#include "run/outbound.h"
#include "platform/canvas.h"
#include "support/temp_dir.h"
#include "view/gdi_resources.h"

using namespace dialog_script;

namespace {

struct SettingsDialogTest : ::testing::Test {
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    register_settings_dialog_templates();
    // The panel cells are drawn on a screen surface of their own and recorded.
    create_surface(screen(), 900, 500);
    ScreenSurfaceOf = [](void*) { return &screen(); };
    CanvasCellRecorder = {};
    CanvasCellRecorder.on = 1;
  }
  void TearDown() override {
    EXPECT_TRUE(SideEffects.dialog_step_failures.empty())
        << SideEffects.dialog_step_failures.front();
    CanvasCellRecorder = {};
    ScreenSurfaceOf = nullptr;
    screen() = Surface{};
    side_effects_reset();
    reset_all_records();
  }
  static Surface& screen() {
    static Surface s;
    return s;
  }
  static void send(unsigned id) { dispatch_menu_command(nullptr, id, 0); }
  // Whether a panel cell with this text was drawn since the recorder was last cleared.
  static bool cell_drawn(const std::string& text) {
    for (const StatusCellRecord& c : CanvasCellRecorder.cells)
      if (c.text == text) return true;
    return false;
  }
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const BoxRecord& b : SideEffects.boxes) out.push_back(b.caption + "|" + b.text);
    return out;
  }
};

// ---------------------------------------------------------------------------------------
// Numeric fields

TEST_F(SettingsDialogTest, ExpressionGrammar) {
  struct Row {
    const char* text;
    double value;
    int applied;
  };
  const Row rows[] = {
      {"10*2", 20, 1},     {"-5+3", -2, 1},   {"7/0", 7, 1},        {"12.5", 12.5, 0},
      {"3-1", 2, 1},       {"-3-1", -4, 1},   {"", 0, 0},           {"5*", 0, 1},
      {"1e-3", 0.001, 0},  {"2e+1*2", 40, 1}, {"inf", 0, 0},        {"nan", 0, 0},
      {"0x10", 0, 0},      {" 4 / 2", 2, 1},  {"1e999", DBL_MAX, 0}, {"-1e999*10", -DBL_MAX, 1},
      {"e-3", 0, 0},       {"1.5e", 1.5, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    double v = -99;
    EXPECT_EQ(parse_number_expression(r.text, v), r.applied);
    EXPECT_EQ(v, r.value);
  }
}

TEST_F(SettingsDialogTest, FieldReadsAndFormats) {
  void* d = create_dialog(kDialogExpandRate, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  // 30 characters are read as their first 24.
  set_dlg_item_text(d, kExpandRateField, "123456789012345678901234567890");
  EXPECT_EQ(get_item_double(d, kExpandRateField), 123456789012345678901234.0);
  set_dlg_item_text(d, kExpandRateField, "2.5*2");
  EXPECT_EQ(get_item_double(d, kExpandRateField), 2.5);
  EXPECT_EQ(get_item_expression(d, kExpandRateField), 5.0);
  // A long number is set whole.
  set_item_double(d, kExpandRateField, "%10.3f", 1e30);
  EXPECT_EQ(get_dlg_item_text(d, kExpandRateField), "1000000000000000019884624838656.000");
  destroy_window(d);

  EXPECT_EQ(format_field_number("%10d", 20000), "     20000");
  EXPECT_EQ(format_field_number("%9.3f", -1.5), "   -1.500");
  EXPECT_EQ(format_field_number("%4.2f", 5.0), "5.00");
  // The decimal point stays "." whatever the locale says.
  if (std::setlocale(LC_NUMERIC, "de_DE.utf8")) {
    EXPECT_EQ(format_field_number("%5.3f", 1.0), "1.000");
    double v = 0;
    parse_number_expression("1.5+1", v);
    EXPECT_EQ(v, 2.5);
    std::setlocale(LC_NUMERIC, "C");
  }
}

TEST_F(SettingsDialogTest, ThousandsSeparators) {
  const std::pair<std::string, std::string> rows[] = {
      {"123", "123"},         {"1234", "1,234"},         {"123456", "123,456"},
      {"1234567", "1,234,567"}, {"12345678901234567890", "12,345,678,901,234,567,890"},
      {"", ""}};
  for (const auto& [in, out] : rows) {
    std::string s = in;
    insert_thousands_separators(s);
    EXPECT_EQ(s, out);
  }
}

// ---------------------------------------------------------------------------------------
// Display and option dialogs

TEST_F(SettingsDialogTest, DisplayAndOptionDialogsStoreOnOkOnly) {
  struct Case {
    const char* name;
    unsigned command;
    int dialog;
    std::vector<DialogStep> steps;
    std::function<void()> check;
  };
  HandToolParams = {0.5f, 5.0f, 0, 1.0f, 3.0f, 0, 0.1f, 1.0f, 0, 1.0f, 1.0f};
  DefineSettings.expand_rate = 5.0;
  const std::vector<Case> cases = {
      {"auto resize cancel", kCmdAutoResize, kDialogAutoResize, {click(kAutoResizeYes), cancel()},
       [] { EXPECT_EQ(DefineSettings.update, 0); }},
      {"auto resize ok", kCmdAutoResize, kDialogAutoResize,
       {read(kAutoResizeNo), read(kAutoResizeYes), click(kAutoResizeYes), read(kAutoResizeNo),
        ok()},
       [] {
         EXPECT_EQ(DefineSettings.update, 1);
         const DialogRecord& r = last_dialog(kDialogAutoResize);
         EXPECT_EQ(r.read(kAutoResizeNo).checked, 1);
         EXPECT_EQ(r.read(kAutoResizeYes).checked, 0);
         EXPECT_EQ(r.read(kAutoResizeNo, 1).checked, 0);  // one mark in the pair
       }},
      {"expand rate shows 5.00, stores 7.5", kCmdExpandRate, kDialogExpandRate,
       {read(kExpandRateField), type(kExpandRateField, "7.5"), ok()},
       [] {
         EXPECT_EQ(last_dialog(kDialogExpandRate).read(kExpandRateField).text, "5.00");
         EXPECT_EQ(DefineSettings.expand_rate, 7.5);
       }},
      {"expand rate refuses 0", kCmdExpandRate, kDialogExpandRate,
       {type(kExpandRateField, "0"), ok()},
       [] { EXPECT_EQ(DefineSettings.expand_rate, 7.5); }},
      {"expand rate cancel", kCmdExpandRate, kDialogExpandRate,
       {type(kExpandRateField, "9"), cancel()},
       [] { EXPECT_EQ(DefineSettings.expand_rate, 7.5); }},
      {"hand-tool parameters cancel", kCmdHandToolParams, kDialogHandToolParams,
       {type(kHandToolFieldFirst, "9"), cancel()},
       [] { EXPECT_EQ(HandToolParams.welding_height, 0.5f); }},
      {"hand-tool parameters eight floats", kCmdHandToolParams, kDialogHandToolParams,
       {read(kHandToolFieldFirst + 4), type(kHandToolFieldFirst, "1.25"),
        type(kHandToolFieldFirst + 1, "2"), type(kHandToolFieldFirst + 2, "3"),
        type(kHandToolFieldFirst + 3, "4"), type(kHandToolFieldFirst + 4, "5"),
        type(kHandToolFieldFirst + 5, "6"), type(kHandToolFieldFirst + 6, "7"),
        type(kHandToolFieldFirst + 7, "-8"), ok()},
       [] {
         EXPECT_EQ(last_dialog(kDialogHandToolParams).read(kHandToolFieldFirst + 4).text, "0.10");
         const HandToolParamsRecord& h = HandToolParams;
         EXPECT_EQ(h.welding_height, 1.25f);
         EXPECT_EQ(h.welding_width, 2.0f);
         EXPECT_EQ(h.grinder_depth, 3.0f);
         EXPECT_EQ(h.grinder_width, 4.0f);
         EXPECT_EQ(h.paper_depth, 5.0f);
         EXPECT_EQ(h.paper_width, 6.0f);
         EXPECT_EQ(h.brush_width, 7.0f);
         EXPECT_EQ(h.spatula_width, -8.0f);  // as typed
       }},
      {"initial condition cancel", kCmdInitialCondition, kDialogInitialCondition,
       {click(kInitialPlacement), click(kInitialBackground), cancel()},
       [] { EXPECT_EQ(SaveSettings.display, 0); }},
      {"initial condition seven flags", kCmdInitialCondition, kDialogInitialCondition,
       {click(kInitialPlacement), click(kInitialCommandMenu), click(kInitialToolDisplay),
        click(kInitialWorkColors), click(kInitialToolColors), click(kInitialLineColors),
        click(kInitialBackground), click(kInitialLineColors), ok()},
       [] {
         const SaveSettingsRecord& s = SaveSettings;
         EXPECT_EQ(s.display, 1);
         EXPECT_EQ(s.view_p, 1);
         EXPECT_EQ(s.view_t, 1);
         EXPECT_EQ(s.work_colors_saved, 1);
         EXPECT_EQ(s.tool_colors_saved, 1);
         EXPECT_EQ(s.line_colors_saved, 0);  // clicked twice
         EXPECT_EQ(s.background_saved, 1);
       }},
  };
  for (const bool english : {false, true}) {
    AppState.english_ui = english;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (english ? " (English)" : ""));
      script_dialog(c.dialog, c.steps);
      send(c.command);
      const DialogRecord& r = last_dialog(c.dialog);
      EXPECT_EQ(r.topmost, 1);
      c.check();
    }
    EXPECT_EQ(last_dialog(kDialogAutoResize).title,
              english ? "Resize Work by Resizing Window" : "画面サイズ変更時のサイズ調整");
    EXPECT_EQ(last_dialog(kDialogHandToolParams).control(kHandToolLabelFirst + 6).text,
              english ? "Brush Width(&K):" : "ブラシ幅         [BRUSH(WIDTH)] (&K)：");
    EXPECT_EQ(last_dialog(kDialogInitialCondition).control(kInitialColorGroup).text,
              english ? "Save Color" : "色の保存");
    // Reset what the first pass stored.
    DefineSettings = {};
    DefineSettings.expand_rate = 5.0;
    HandToolParams = {0.5f, 5.0f, 0, 1.0f, 3.0f, 0, 0.1f, 1.0f, 0, 1.0f, 1.0f};
    SaveSettings = {};
  }
  // No steps: Cancel, nothing stored.
  send(kCmdAutoResize);
  EXPECT_EQ(last_dialog(kDialogAutoResize).result, 0);
}

// The English hand-tool labels and the names of their range refusals say what each field
// holds: the quantity of the INI key the Japanese label carries ("[WELDING(WIDTH)]" is a
// width, so "Welding Width(&U):" and "Welding Width: ...").
TEST_F(SettingsDialogTest, HandToolLabelsNameTheQuantityOfTheirKey) {
  for (int i = 0; i < 8; ++i) {
    AppState.english_ui = 0;
    script_dialog(kDialogHandToolParams, {cancel()});
    send(kCmdHandToolParams);
    const std::string japanese =
        last_dialog(kDialogHandToolParams).control(kHandToolLabelFirst + i).text;
    const size_t open = japanese.find('('), close = japanese.find(")]");
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << japanese;
    std::string quantity = japanese.substr(open + 1, close - open - 1);  // "WIDTH"
    for (size_t k = 1; k < quantity.size(); ++k) quantity[k] = char(std::tolower(quantity[k]));

    AppState.english_ui = 1;
    SideEffects.boxes.clear();
    script_dialog(kDialogHandToolParams, {type(kHandToolFieldFirst + i, "1e39"), ok(), cancel()});
    send(kCmdHandToolParams);
    const std::string english =
        last_dialog(kDialogHandToolParams).control(kHandToolLabelFirst + i).text;
    SCOPED_TRACE(japanese + " / " + english);
    EXPECT_NE(english.find(" " + quantity + "("), std::string::npos);
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    const std::string name = english.substr(0, english.find('('));  // "Welding Width"
    EXPECT_EQ(SideEffects.boxes[0].text.rfind(name + ": ", 0), 0u) << SideEffects.boxes[0].text;
  }
}

// VIEW_P stored by 207 shows as the menu mark at the next refresh while the command-menu
// window stays hidden; the next 213 then hides it (no change) and a second shows it.
TEST_F(SettingsDialogTest, InitialConditionViewFlagOnlyChangesTheMenuMark) {
  AppWindows.main_menu = load_menu_template(main_menu_template());
  WindowSpec window_desc;
  window_desc.title = "panel";
  window_desc.kind = WINDOW_CHILD;
  AppWindows.command_menu = create_window(window_desc);
  script_dialog(kDialogInitialCondition, {click(kInitialCommandMenu), ok()});
  send(kCmdInitialCondition);
  EXPECT_EQ(SaveSettings.view_p, 1);
  update_menu_checks(AppWindows.main_menu);
  MenuItem item;
  ASSERT_TRUE(get_menu_item(AppWindows.main_menu, kCmdCommandMenu, MF_BYCOMMAND, item));
  EXPECT_TRUE(item.flags & MF_CHECKED);
  EXPECT_EQ(is_window_visible(AppWindows.command_menu), 0);
  send(kCmdCommandMenu);
  EXPECT_EQ(SaveSettings.view_p, 0);
  EXPECT_EQ(is_window_visible(AppWindows.command_menu), 0);
  send(kCmdCommandMenu);
  EXPECT_EQ(SaveSettings.view_p, 1);
  EXPECT_EQ(is_window_visible(AppWindows.command_menu), 1);
  destroy_window(AppWindows.command_menu);
  destroy_menu(AppWindows.main_menu);
}

// ---------------------------------------------------------------------------------------
// The pitch dialog

TEST_F(SettingsDialogTest, PitchFieldsFollowTheAutomaticSwitches) {
  DefineSettings.work_pitch = 1.0;
  DefineSettings.minimum_work_pitch = 0.001;
  DefineSettings.move_pitch = 1.0;
  DefineSettings.move_pitch_factor = 1.0;
  DefineSettings.work_node_limit = 20000;
  for (const bool english : {false, true})
    for (int work_auto = 0; work_auto < 2; ++work_auto)
      for (int move_auto = 0; move_auto < 2; ++move_auto) {
        SCOPED_TRACE(std::to_string(work_auto) + std::to_string(move_auto) +
                     (english ? " en" : " ja"));
        AppState.english_ui = english;
        DefineSettings.work_pitch_auto = work_auto;
        DefineSettings.move_pitch_auto = move_auto;
        script_dialog(kDialogPitch, {cancel()});
        send(kCmdPitch);
        const DialogRecord& r = last_dialog(kDialogPitch);
        EXPECT_EQ(r.topmost, 1);
        EXPECT_EQ(r.control(kPitchWork).text, "1.000");
        EXPECT_EQ(r.control(kPitchMinimum).text, "0.001");
        EXPECT_EQ(r.control(kPitchNodeLimit).text, "     20000");
        EXPECT_EQ(r.control(kPitchWorkAuto).checked, work_auto);
        EXPECT_EQ(r.control(kPitchMoveAuto).checked, move_auto);
        EXPECT_EQ(r.control(kPitchWork).enabled, !work_auto);
        EXPECT_EQ(r.control(kPitchNodeLimit).enabled, work_auto);
        EXPECT_EQ(r.control(kPitchMinimum).enabled, work_auto);
        EXPECT_EQ(r.control(kPitchMove).enabled, !move_auto);
        EXPECT_EQ(r.control(kPitchRate).enabled, move_auto);
        EXPECT_EQ(r.control(kPitchWorkNote).text, work_auto && !english ? "(仮)" : "");
        EXPECT_EQ(r.control(kPitchMoveNote).text, work_auto && move_auto && !english ? "(仮)" : "");
        EXPECT_EQ(r.title, english ? "Setting of Pitch" : "ピッチ（精度）の設定");
      }
}

TEST_F(SettingsDialogTest, PitchSwitchesActAtOnceAndTheMovePitchFollows) {
  DefineSettings.work_pitch = 1.0;
  DefineSettings.move_pitch = 1.0;
  DefineSettings.move_pitch_factor = 2.0;
  // The switches survive Cancel.
  script_dialog(kDialogPitch, {click(kPitchWorkAuto), click(kPitchMoveAuto), read(kPitchWorkNote),
                               read(kPitchMoveNote), cancel()});
  send(kCmdPitch);
  EXPECT_EQ(DefineSettings.work_pitch_auto, 1);
  EXPECT_EQ(DefineSettings.move_pitch_auto, 1);
  EXPECT_EQ(last_dialog(kDialogPitch).read(kPitchMoveNote).text, "(仮)");
  EXPECT_EQ(DefineSettings.work_pitch, 1.0);
  // Typed into the work pitch with the automatic move pitch: the move pitch follows at once.
  DefineSettings.work_pitch_auto = 0;
  script_dialog(kDialogPitch, {set(kPitchWork, "0.5"), read(kPitchMove), set(kPitchRate, "3"),
                               read(kPitchMove), cancel()});
  send(kCmdPitch);
  EXPECT_EQ(last_dialog(kDialogPitch).read(kPitchMove).text, "1.000");
  EXPECT_EQ(last_dialog(kDialogPitch).read(kPitchMove, 1).text, "1.500");
  EXPECT_EQ(DefineSettings.move_pitch, 1.0);
  // The ratio is stored in single precision.
  script_dialog(kDialogPitch, {type(kPitchRate, "0.1"), ok()});
  send(kCmdPitch);
  EXPECT_EQ(DefineSettings.move_pitch_factor, double(0.1f));
  EXPECT_EQ(DefineSettings.move_pitch, 0.1);  // 1.000 x 0.1, shown as 0.100
}

TEST_F(SettingsDialogTest, PitchZeroIsRefusedAndTheDialogStaysOpen) {
  for (const bool english : {true, false}) {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    register_settings_dialog_templates();
    AppState.english_ui = english;
    DefineSettings.work_pitch = 1.0;
    DefineSettings.move_pitch = 1.0;
    script_dialog(kDialogPitch, {type(kPitchWork, "0"), ok(), read(kPitchWork), cancel()});
    send(kCmdPitch);
    EXPECT_EQ(boxes(), std::vector<std::string>{english ? "Warning|The pitch is 0.0 or less."
                                                        : "警告|ピッチが0.0以下になっています。"});
    EXPECT_EQ(SideEffects.boxes[0].type & MB_TOPMOST, MB_TOPMOST);
    EXPECT_EQ(last_dialog(kDialogPitch).read(kPitchWork).text, "0");  // still open after the box
    EXPECT_EQ(last_dialog(kDialogPitch).result, 0);
    EXPECT_EQ(DefineSettings.work_pitch, 1.0);
  }
  // A move pitch of 0 is taken.
  script_dialog(kDialogPitch, {type(kPitchMove, "0"), ok()});
  send(kCmdPitch);
  EXPECT_EQ(DefineSettings.move_pitch, 0.0);
}

TEST_F(SettingsDialogTest, PitchCommandAppliesOrWarnsAndRedrawsTheCell) {
  // A work at pitch 1: the new pitch waits for the next definition.
  for (const bool english : {true, false}) {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    register_settings_dialog_templates();
    AppState.english_ui = english;
    WorkModel.state = 1;
    WorkModel.pitch = 1.0;
    DefineSettings.work_pitch = 1.0;
    script_dialog(kDialogPitch, {type(kPitchWork, "0.5"), ok()});
    send(kCmdPitch);
    EXPECT_EQ(boxes(), std::vector<std::string>{english
                                                    ? "QUARVE2000|Work pitch is reflected, When redefining work."
                                                    : "QUARVE2000|被切削材の精度は、再定義時に反映されます。"});
    EXPECT_EQ(WorkModel.pitch, 1.0);
    EXPECT_EQ(DefineSettings.work_pitch, 0.5);
  }
  // Without a work the pitch applies at once; the cell shows it.
  for (const bool english : {true, false}) {
    side_effects_reset();
    register_settings_dialog_templates();
    AppState.english_ui = english;
    WorkModel.state = 0;
    WorkModel.pitch = 1.0;
    script_dialog(kDialogPitch, {type(kPitchWork, "0.5"), ok()});
    send(kCmdPitch);
    EXPECT_TRUE(SideEffects.boxes.empty());
    EXPECT_EQ(WorkModel.pitch, 0.5);
    EXPECT_EQ(WorkModel.pitch_squared, 0.25);
    EXPECT_TRUE(cell_drawn(english ? "\tPitch:0.500\t" : "\t精度:0.500\t"));
  }
  // Cancel redraws the cell too.
  side_effects_reset();
  register_settings_dialog_templates();
  CanvasCellRecorder.cells.clear();
  AppState.english_ui = 1;
  send(kCmdPitch);
  EXPECT_TRUE(cell_drawn("\tPitch:0.500\t"));
}

// ---------------------------------------------------------------------------------------
// The optimised output dialog

constexpr int kSevenPathButtons[] = {kOptCutAsIs,         kOptCutFeed,      kOptCutEscape,
                                     kOptAircutAsIs,      kOptAircutEscape, kOptAircutOptimizedMax,
                                     kOptAircutMachineMax};

intptr_t open_optimize_nc(std::vector<DialogStep> steps) {
  script_dialog(kDialogOptimizeNc, std::move(steps));
  return dialog_box(kDialogOptimizeNc, nullptr, optimize_nc_dialog_proc);
}

TEST_F(SettingsDialogTest, OptimizeDialogGreysWhatIsOff) {
  OptimizeSettings.escape_height = 3.0f;
  OptimizeSettings.cut_data = 0;
  OptimizeSettings.opt_nc = 2;
  EXPECT_EQ(open_optimize_nc({}), 0);
  const DialogRecord& a = last_dialog(kDialogOptimizeNc);
  EXPECT_EQ(a.topmost, 1);
  for (int id : {kOptCutDataName, kOptCutDataAutoName, kOptNcNone})
    EXPECT_EQ(a.control(id).enabled, 0) << id;
  for (int id : {kOptEscapeHeight, kOptCutDataNone, kOptCutAsIs})
    EXPECT_EQ(a.control(id).enabled, 1) << id;
  EXPECT_EQ(a.control(kOptCutDataNone).checked, 1);
  EXPECT_EQ(a.control(kOptNcOpen).checked, 1);
  EXPECT_EQ(a.control(kOptEscapeHeight).text, "   3.000");

  OptimizeSettings.cut_data = 1;
  OptimizeSettings.opt_nc = 0;
  EXPECT_EQ(open_optimize_nc({}), 0);
  const DialogRecord& b = last_dialog(kDialogOptimizeNc);
  for (int id :
       {kOptEscapeHeight, kOptEscapeHeightLabel, kOptCutDataNone, kOptNcName, kOptNcAutoName})
    EXPECT_EQ(b.control(id).enabled, 0) << id;
  for (int id : kSevenPathButtons) EXPECT_EQ(b.control(id).enabled, 0) << id;
  EXPECT_EQ(b.control(kOptNcNone).enabled, 1);
  EXPECT_EQ(b.control(kOptCutDataName).text, "CUTDATA.TXT");
  EXPECT_EQ(b.control(kOptNcName).text, "OPTNC.NC");
}

TEST_F(SettingsDialogTest, OptimizeDialogKeepsOneOutputAndOneMarkPerGroup) {
  OptimizeSettings.cut_data = 1;
  OptimizeSettings.opt_nc = 1;
  OptimizeSettings.cut_data_suffix_txt = "TXT";
  OptimizeSettings.cut_data_suffix_bin = "BIN";
  EXPECT_EQ(open_optimize_nc({click(kOptCutDataNone), read(kOptNcNone), click(kOptCutDataBinary),
                              read(kOptCutDataName), read(kOptNcNone), click(kOptCutDataOutput),
                              read(kOptCutDataName), click(kOptNcNone), read(kOptCutDataNone),
                              read(kOptNcAutoName), click(kOptNcOutput), read(kOptCutDataNone),
                              click(kOptCutEscape), click(kOptAircutMachineMax), read(kOptCutAsIs),
                              read(kOptCutEscape), read(kOptAircutAsIs), read(kOptAircutMachineMax),
                              cancel()}),
            0);
  const DialogRecord& r = last_dialog(kDialogOptimizeNc);
  EXPECT_EQ(r.read(kOptNcNone).enabled, 0);  // cutting data off: the NC output cannot go off
  EXPECT_EQ(r.read(kOptCutDataName).text, "CUTDATA.BIN");
  EXPECT_EQ(r.read(kOptNcNone, 1).enabled, 1);
  EXPECT_EQ(r.read(kOptCutDataName, 1).text, "CUTDATA.TXT");
  EXPECT_EQ(r.read(kOptCutDataNone).enabled, 0);  // NC output off: the cutting data cannot go off
  EXPECT_EQ(r.read(kOptNcAutoName).enabled, 0);
  EXPECT_EQ(r.read(kOptCutDataNone, 1).enabled, 1);
  EXPECT_EQ(r.read(kOptCutAsIs).checked, 0);
  EXPECT_EQ(r.read(kOptCutEscape).checked, 1);
  EXPECT_EQ(r.read(kOptAircutAsIs).checked, 0);
  EXPECT_EQ(r.read(kOptAircutMachineMax).checked, 1);
  // Exactly one mark in each group at the end.
  for (const std::vector<int>& group : std::vector<std::vector<int>>{
           {kOptCutAsIs, kOptCutFeed, kOptCutEscape},
           {kOptAircutAsIs, kOptAircutEscape, kOptAircutOptimizedMax, kOptAircutMachineMax},
           {kOptCutDataNone, kOptCutDataOutput, kOptCutDataOpen, kOptCutDataBinary,
            kOptCutDataBinaryOpen},
           {kOptNcNone, kOptNcOutput, kOptNcOpen}}) {
    int marks = 0;
    for (int id : group) marks += r.control(id).checked;
    EXPECT_EQ(marks, 1) << group.front();
  }
  // Cancel kept the seven values.
  EXPECT_EQ(OptimizeSettings.cut_data, 1);
  EXPECT_EQ(OptimizeSettings.opt_nc, 1);
  EXPECT_EQ(OptimizeSettings.opt_cut, 1);
  EXPECT_EQ(OptimizeSettings.opt_aircut, 3);
}

TEST_F(SettingsDialogTest, OptimizeDialogAutomaticNamesAndCommit) {
  OptimizeSettings.cut_data = 1;
  OptimizeSettings.opt_nc = 1;
  OptimizeSettings.cut_data_suffix_txt = "TXT";
  OptimizeSettings.opt_nc_suffix = "ONC";
  for (const char* path : {"/jobs/part.a.nc", "/jobs/part"}) {
    SCOPED_TRACE(path);
    NcSelection.path = path;
    EXPECT_EQ(
        open_optimize_nc({click(kOptCutDataAutoName), click(kOptNcAutoName), read(kOptCutDataName),
                          read(kOptNcName), read(kOptCutDataAutoName), cancel()}),
        0);
    const DialogRecord& r = last_dialog(kDialogOptimizeNc);
    EXPECT_EQ(r.read(kOptCutDataName).text, "part.TXT");
    EXPECT_EQ(r.read(kOptNcName).text, "part.ONC");
    EXPECT_EQ(r.read(kOptCutDataAutoName).checked, 1);
    EXPECT_EQ(OptimizeSettings.cut_data_name_mode, 0);
    EXPECT_EQ(OptimizeSettings.opt_nc_name_mode, 0);
  }
  // OK commits the copy and the escape height.
  EXPECT_EQ(open_optimize_nc({click(kOptCutDataBinaryOpen), click(kOptNcOpen), click(kOptCutAsIs),
                              click(kOptAircutOptimizedMax), click(kOptCutDataAutoName),
                              type(kOptEscapeHeight, "5"), ok()}),
            1);
  EXPECT_EQ(OptimizeSettings.cut_data, 4);
  EXPECT_EQ(OptimizeSettings.opt_nc, 2);
  EXPECT_EQ(OptimizeSettings.opt_cut, 0);
  EXPECT_EQ(OptimizeSettings.opt_aircut, 2);
  EXPECT_EQ(OptimizeSettings.cut_data_name_mode, 1);
  EXPECT_EQ(OptimizeSettings.escape_height, 5.0f);
  AppState.english_ui = 1;
  open_optimize_nc({});
  EXPECT_EQ(last_dialog(kDialogOptimizeNc).title, "Optimize NC-Data");
  EXPECT_EQ(last_dialog(kDialogOptimizeNc).control(IDOK).text, "GO(&G)");
}

// ---------------------------------------------------------------------------------------
// Control point and basis point

TEST_F(SettingsDialogTest, ControlPointDialogMovesTheTool) {
  AxisMapping.axis_letters = {'U', 'V', 'W'};
  ToolPosition[0] = 1.0;
  ToolPosition[1] = -2.5;
  ToolPosition[2] = 300.0;
  WorkModel.state = 1;
  AppState.english_ui = 1;
  script_dialog(kDialogControlPoint,
                {type(kControlPointX, "10"), type(kControlPointZ, "-1.25"), cancel()});
  send(kCmdControlPoint);
  EXPECT_EQ(side_effect_event_index("view:position:1"), -1);  // Cancel moves nothing
  const DialogRecord& c = last_dialog(kDialogControlPoint);
  EXPECT_EQ(c.control(kControlPointLabelFirst).text, "U :");
  EXPECT_EQ(c.control(kControlPointLabelFirst + 2).text, "W :");
  EXPECT_EQ(c.topmost, 1);
  EXPECT_EQ(ToolPosition[0], 1.0);
  EXPECT_EQ(ThemeLibrary.state, 0);  // no theme library: nothing else
  EXPECT_TRUE(cell_drawn("\tControl Point"));

  script_dialog(kDialogControlPoint, {read(kControlPointY), type(kControlPointX, "10"),
                                      type(kControlPointZ, "-1.25"), ok()});
  send(kCmdControlPoint);
  EXPECT_EQ(last_dialog(kDialogControlPoint).read(kControlPointY).text, "   -2.500");
  EXPECT_EQ(ToolPosition[0], 10.0);
  EXPECT_EQ(ToolPosition[1], -2.5);
  EXPECT_EQ(ToolPosition[2], -1.25);
  EXPECT_GE(side_effect_event_index("view:position:1"), 0);
  AppState.english_ui = 1;
  send(kCmdControlPoint);
  EXPECT_EQ(last_dialog(kDialogControlPoint).title, "Control Point");
}

TEST_F(SettingsDialogTest, BasisPointNoteSaysWhetherTheOriginMovedAndEndsOnAPress) {
  struct Row {
    bool english;
    std::array<double, 3> total;
    const char* text;
  };
  const Row rows[] = {{false, {0, 0, 0}, "機械座標系と同一です。"},
                      {true, {0, 0, 0}, "same as Machine Basis Point."},
                      {false, {0, 0, -0.5}, "下記のようにズレがあります"},
                      {true, {1, 0, 0}, "different from Machine One."}};
  for (const unsigned press : {WM_LBUTTONDOWN, WM_RBUTTONUP})
    for (const Row& r : rows) {
      SCOPED_TRACE(r.text);
      AppState.english_ui = r.english;
      WorkOffsets.total = r.total;
      void* d = open_basis_point_note(nullptr);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(get_dlg_item_text(d, kBasisPointRelation), r.text);
      EXPECT_EQ(get_dlg_item_text(d, kBasisPointValueFirst + 2),
                format_field_number("%9.3f", r.total[2]));
      EXPECT_EQ(get_dlg_item_text(d, kBasisPointLabelFirst), r.english ? "X :" : "Ｘ値＝");
      EXPECT_EQ(is_window_topmost(d), 1);
      EXPECT_EQ(is_window_visible(d), 1);
      WindowMessage m;
      m.window = d;
      m.message = press;
      post_input_message(m);
      while (peek_message(m, nullptr, PM_REMOVE)) dispatch_message(m);
      EXPECT_EQ(is_window(d), 0);
    }
}

// ---------------------------------------------------------------------------------------
// Tool offsets and work coordinates on a controller file

const char* kCtl =
    "; test controller\r\n"
    "TOOL OFFSET MEMORY %c\r\n"
    "; offsets\r\n"
    "MEMORY D01= 1.0,0.25\r\n"
    "MEMORY H981= 50.0,0.5\r\n"
    "MEMORY G55= (1.0,2.0,3.0)\r\n";

struct OffsetDialogTest : SettingsDialogTest {
  TempDir dir;
  std::string path;
  void load(char type) {
    char text[512];
    std::snprintf(text, sizeof text, kCtl, type);
    dir.write("test.ctl", text);
    path = dir.file("test.ctl");
    DefinitionFiles.ctl_path = path;
    ASSERT_EQ(load_ctl_file(), 1);
  }
  std::string bytes() const { return dir.read("test.ctl"); }
  bool has_backup() const { return file_exists(path + ".bak"); }
};

TEST_F(OffsetDialogTest, PagesLabelsAndTheLastRow) {
  load('B');
  ASSERT_EQ(ControllerDef.offset_memory_type, 2);
  script_dialog(
      kDialogOffsetCodes,
      {read(kOffsetCodesTab), read(kOffsetCodesLabelFirst), read(kOffsetCodesGeometryFirst),
       read(kOffsetCodesWearFirst), tab(kOffsetCodesTab, 49), read(kOffsetCodesLabelFirst),
       read(kOffsetCodesLabelFirst + 18), read(kOffsetCodesLabelFirst + 19),
       read(kOffsetCodesGeometryFirst + 19), read(kOffsetCodesWearFirst + 19),
       tab(kOffsetCodesTab, 1), read(kOffsetCodesLabelFirst + 19), cancel()});
  send(kCmdRadiusOffsets);
  const DialogRecord& r = last_dialog(kDialogOffsetCodes);
  EXPECT_EQ(r.title, "工具径補正値(D-CODE)設定");
  EXPECT_EQ(r.topmost, 1);
  const std::vector<std::string>& tabs = r.read(kOffsetCodesTab).items;
  ASSERT_EQ(tabs.size(), 50u);
  EXPECT_EQ(tabs[0], "01");
  EXPECT_EQ(tabs[4], "81");
  EXPECT_EQ(tabs[5], "101");
  EXPECT_EQ(tabs[49], "981");
  EXPECT_EQ(r.read(kOffsetCodesLabelFirst).text, "D01");
  EXPECT_EQ(r.read(kOffsetCodesGeometryFirst).text, "    1.000");
  EXPECT_EQ(r.read(kOffsetCodesWearFirst).text, "    0.250");
  EXPECT_EQ(r.read(kOffsetCodesLabelFirst, 1).text, "D981");
  EXPECT_EQ(r.read(kOffsetCodesLabelFirst + 18).text, "D999");
  EXPECT_EQ(r.read(kOffsetCodesLabelFirst + 19).text, "");
  EXPECT_EQ(r.read(kOffsetCodesLabelFirst + 19).enabled, 0);
  EXPECT_EQ(r.read(kOffsetCodesGeometryFirst + 19).enabled, 0);
  EXPECT_EQ(r.read(kOffsetCodesWearFirst + 19).enabled, 0);
  EXPECT_EQ(r.read(kOffsetCodesLabelFirst + 19, 1).text, "D40");
  EXPECT_EQ(r.read(kOffsetCodesLabelFirst + 19, 1).enabled, 1);

  AppState.english_ui = 1;
  script_dialog(kDialogOffsetCodes, {tab(kOffsetCodesTab, 49), read(kOffsetCodesLabelFirst),
                                     read(kOffsetCodesGeometryFirst), cancel()});
  send(kCmdLengthOffsets);
  EXPECT_EQ(last_dialog(kDialogOffsetCodes).title, "Setting of H-CODE");
  EXPECT_EQ(last_dialog(kDialogOffsetCodes).read(kOffsetCodesLabelFirst).text, "H981");
  EXPECT_EQ(last_dialog(kDialogOffsetCodes).read(kOffsetCodesGeometryFirst).text, "   50.000");
  EXPECT_EQ(last_dialog(kDialogOffsetCodes).control(kOffsetCodesModifyCtl).text, "Modify CTL-File");
  EXPECT_TRUE(cell_drawn("\tH-Code"));
}

TEST_F(OffsetDialogTest, TypedValuesSurvivePagesAndRepaintsAndReachTheFile) {
  load('A');
  ToolOffsetMemory.d_geometry[0] = 9.0f;
  ToolOffsetMemory.d_wear[3] = 0.75f;  // kept: no wear below memory type 2
  script_dialog(kDialogOffsetCodes,
                {read(kOffsetCodesWearFirst), set(kOffsetCodesGeometryFirst + 2, "1.5"),
                 tab(kOffsetCodesTab, 3), paint(), tab(kOffsetCodesTab, 0), paint(),
                 read(kOffsetCodesGeometryFirst + 2), ok()});
  send(kCmdRadiusOffsets);
  const DialogRecord& r = last_dialog(kDialogOffsetCodes);
  EXPECT_EQ(r.read(kOffsetCodesWearFirst).enabled, 0);
  EXPECT_EQ(r.read(kOffsetCodesGeometryFirst + 2).text, "    1.500");
  EXPECT_EQ(ToolOffsetMemory.d_geometry[3], 1.5f);
  EXPECT_EQ(ToolOffsetMemory.d_geometry[0], 9.0f);
  EXPECT_EQ(ToolOffsetMemory.d_wear[3], 0.75f);
  const std::string written = bytes();
  EXPECT_NE(written.find("MEMORY D03= 1.500000"), std::string::npos) << written;
  EXPECT_NE(written.find("; offsets"), std::string::npos);
  // The controller reader reads it back.
  ToolOffsetMemory = {};
  ASSERT_EQ(load_ctl_file(), 1);
  EXPECT_EQ(ToolOffsetMemory.d_geometry[3], 1.5f);
}

TEST_F(OffsetDialogTest, WearOfMemoryTypeTwoIsStored) {
  load('B');
  script_dialog(kDialogOffsetCodes, {type(kOffsetCodesWearFirst + 1, "0.125"), ok()});
  send(kCmdLengthOffsets);
  EXPECT_EQ(ToolOffsetMemory.h_wear[2], 0.125f);
  EXPECT_NE(bytes().find("MEMORY H02= 0.000000,0.125000"), std::string::npos) << bytes();
}

TEST_F(OffsetDialogTest, ModifyFlagCancelAndUnchangedTablesLeaveTheFile) {
  load('A');
  const std::string before = bytes();
  const auto stamp = std::filesystem::last_write_time(path);
  // Nothing changed, flag on: no rewrite, no backup.
  script_dialog(kDialogOffsetCodes, {ok()});
  send(kCmdRadiusOffsets);
  EXPECT_EQ(bytes(), before);
  EXPECT_FALSE(has_backup());
  // Cancel: nothing.
  script_dialog(kDialogOffsetCodes, {type(kOffsetCodesGeometryFirst, "7"), cancel()});
  send(kCmdRadiusOffsets);
  EXPECT_EQ(ToolOffsetMemory.d_geometry[1], 1.0f);
  // Flag off: the tables change, the file does not; the flag stays off next time and in
  // the work coordinate dialog.
  script_dialog(kDialogOffsetCodes,
                {click(kOffsetCodesModifyCtl), type(kOffsetCodesGeometryFirst, "7"), ok()});
  send(kCmdRadiusOffsets);
  EXPECT_EQ(ToolOffsetMemory.d_geometry[1], 7.0f);
  EXPECT_EQ(OffsetDialogState.modify_ctl_file, 0);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
  script_dialog(kDialogWorkCoordinates, {read(kWorkCoordinatesModifyCtl), cancel()});
  send(kCmdWorkCoordinates);
  EXPECT_EQ(last_dialog(kDialogWorkCoordinates).read(kWorkCoordinatesModifyCtl).checked, 0);
  script_dialog(kDialogOffsetCodes, {read(kOffsetCodesModifyCtl), cancel()});
  send(kCmdRadiusOffsets);
  EXPECT_EQ(last_dialog(kDialogOffsetCodes).read(kOffsetCodesModifyCtl).checked, 0);
}

TEST_F(OffsetDialogTest, WorkCoordinatesLabelsExpressionsAndFile) {
  load('A');
  script_dialog(kDialogWorkCoordinates,
                {read(kWorkCoordinatesTab), read(kWorkCoordinatesRowFirst),
                 read(kWorkCoordinatesRowFirst + 5), read(kWorkCoordinatesRowFirst + 6),
                 read(kWorkCoordinatesFieldFirst + 3), tab(kWorkCoordinatesTab, 19),
                 read(kWorkCoordinatesRowFirst + 9), read(kWorkCoordinatesAxisFirst), cancel()});
  send(kCmdWorkCoordinates);
  const DialogRecord& r = last_dialog(kDialogWorkCoordinates);
  const std::vector<std::string>& tabs = r.read(kWorkCoordinatesTab).items;
  ASSERT_EQ(tabs.size(), 20u);
  EXPECT_EQ(tabs[0], "1");
  EXPECT_EQ(tabs[1], "11");
  EXPECT_EQ(tabs[19], "191");
  EXPECT_EQ(r.read(kWorkCoordinatesRowFirst).text, "1(G54)");
  EXPECT_EQ(r.read(kWorkCoordinatesRowFirst + 5).text, "6(G59)");
  EXPECT_EQ(r.read(kWorkCoordinatesRowFirst + 6).text, "7(P1)");
  EXPECT_EQ(r.read(kWorkCoordinatesFieldFirst + 3).text, "     1.000");  // G55 X
  EXPECT_EQ(r.read(kWorkCoordinatesRowFirst + 9).text, "200(P194)");
  EXPECT_EQ(r.read(kWorkCoordinatesAxisFirst).text, "X ");
  ControllerDef.controller_type = 2;
  script_dialog(kDialogWorkCoordinates,
                {tab(kWorkCoordinatesTab, 19), read(kWorkCoordinatesRowFirst + 9), cancel()});
  send(kCmdWorkCoordinates);
  EXPECT_EQ(last_dialog(kDialogWorkCoordinates).read(kWorkCoordinatesRowFirst + 9).text, "200");
  ControllerDef.controller_type = 0;

  // Leaving a field evaluates it; OK evaluates what was typed without leaving.
  WorkOffsets.table[0] = {4, 4, 4};
  const std::string before = bytes();
  script_dialog(kDialogWorkCoordinates, {ok()});
  send(kCmdWorkCoordinates);
  EXPECT_EQ(bytes(), before);  // nothing changed (entry 0 is never compared)
  script_dialog(kDialogWorkCoordinates,
                {type(kWorkCoordinatesFieldFirst, "10+5"), read(kWorkCoordinatesFieldFirst),
                 set(kWorkCoordinatesFieldFirst + 1, "10+5"), ok()});
  send(kCmdWorkCoordinates);
  EXPECT_EQ(last_dialog(kDialogWorkCoordinates).read(kWorkCoordinatesFieldFirst).text,
            "    15.000");
  EXPECT_EQ(WorkOffsets.table[1][0], 15.0);
  EXPECT_EQ(WorkOffsets.table[1][1], 15.0);
  EXPECT_EQ(WorkOffsets.table[0][0], 4.0);
  const std::string written = bytes();
  EXPECT_NE(written.find("MEMORY G54= (15.000000,15.000000,0.000000)"), std::string::npos)
      << written;
  EXPECT_NE(written.find("MEMORY G55= (1.000000,2.000000,3.000000)"), std::string::npos);
  AppState.english_ui = 1;
  // Entry 9 (G54.1 P3) is written in the WK form.
  script_dialog(kDialogWorkCoordinates, {type(kWorkCoordinatesFieldFirst + 26, "1.5"), ok()});
  send(kCmdWorkCoordinates);
  EXPECT_NE(bytes().find("MEMORY WK9= (0.000000,0.000000,1.500000)"), std::string::npos)
      << bytes();
  EXPECT_EQ(last_dialog(kDialogWorkCoordinates).title, "Setting of Workpiece Coordinate");
  EXPECT_EQ(last_dialog(kDialogWorkCoordinates).control(kWorkCoordinatesHeading).text,
            "Workpiece Coordnate");
}

}  // namespace
