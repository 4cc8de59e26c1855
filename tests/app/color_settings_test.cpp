// The colour commit (only the objects of changed colours are made again), the colour and
// discoloration dialogs headless with scripted chooser answers, and colour files dropped or
// named by "-IC".
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "app/color_dialogs.h"
#include "config/outbound.h"
#include "config/settings.h"
#include "app/menu_commands.h"
#include "app/shell_services.h"
#include "app/window_geometry.h"
#include "platform/canvas.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_hand_tool.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/reset.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "resources/resources.h"
#include "support/temp_dir.h"
#include "view/gdi_resources.h"

using namespace dialog_script;

namespace {

// Creation ids of every object made from a colour, by name.
std::map<std::string, uint32_t> objects() {
  // Serials rather than pixels are recorded, so an object made again in the same colour still
  // counts as new. Every call builds the same set of names, which renewed() relies on when it
  // looks each one up.
  std::map<std::string, uint32_t> m;
  const ViewPensRecord& p = ViewPens;
  m["work"] = p.work.serial;
  m["tool_top"] = p.tool_top.serial;
  m["tool_side"] = p.tool_side.serial;
  m["arbor"] = p.arbor.serial;
  m["attachment"] = p.attachment.serial;
  for (int i = 0; i < 9; ++i) m["path" + std::to_string(i)] = p.path[size_t(i)].serial;
  m["construction"] = p.construction.serial;
  m["plus"] = p.plus.serial;
  m["minus"] = p.minus.serial;
  m["background"] = p.background.serial;
  // The shade brushes lie in one flat table, 50 to a group, so group g shade s is at g * 50 + s.
  // For example "group3.7" is entry 157.
  for (int g = 0; g < 11; ++g)
    for (int s = 0; s < 50; ++s)
      m["group" + std::to_string(g) + "." + std::to_string(s)] =
          ShadeBrushTable[size_t(g * 50 + s)].serial;
  return m;
}

// The names (groups as "groupN") whose creation id changed.
std::set<std::string> renewed(const std::map<std::string, uint32_t>& before) {
  // Compares a snapshot taken earlier with the objects as they are now. at() would throw on a name
  // missing from the new snapshot, which cannot happen while both come from objects().
  std::set<std::string> out;
  const auto now = objects();
  for (const auto& [name, serial] : before) {
    if (now.at(name) == serial) continue;
    // Cutting at the dot folds the 50 shades of a group into one name, so "group3.7" gives
    // "group3". One renewed shade is enough to list the group; a partly renewed group looks the
    // same as a whole one.
    const size_t dot = name.find('.');
    out.insert(dot == std::string::npos ? name : name.substr(0, dot));
  }
  return out;
}

// ColorWorkingCopy is indexed by slot in the working order, while ColorTable is indexed by colour
// number; this turns the second into the first by a linear search. It returns -1 for a colour that
// has no slot, and the callers index with the result directly, so pass only colours found in
// kColorWorkingOrder.
int slot_of(int color) {
  for (int i = 0; i < COLOR_WORKING_COUNT; ++i)
    if (kColorWorkingOrder[size_t(i)] == color) return i;
  return -1;
}

// Gives each test default records, cleared side effects, registered dialog templates and a full
// set of drawing objects. Tests that need another mode at creation time change the settings and
// create the objects again themselves.
struct ColorSettingsTest : ::testing::Test {
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    register_color_dialog_templates();
    // Set before the objects are created, because the tool-top pen takes its colour at creation
    // according to this mode.
    DefineSettings.tool_top_color_mode = 1;
    create_gdi_resources(nullptr);
  }
  void TearDown() override {
    // Checked first, since side_effects_reset() below clears the record of failed script steps.
    // The streamed front() is evaluated only when the check fails, so it is not reached on an
    // empty list.
    EXPECT_TRUE(SideEffects.dialog_step_failures.empty())
        << SideEffects.dialog_step_failures.front();
    // The objects are deleted while the records still hold them; resetting the records first would
    // lose the handles.
    delete_gdi_resources();
    side_effects_reset();
    reset_all_records();
  }
  // Flips one bit in each of red, green and blue, so the result differs from the input in all
  // three whatever the input is. For example 0x00FFFFFF becomes 0x00DFBF7F. The mask keeps the top
  // byte zero.
  static uint32_t changed(uint32_t c) { return (c ^ 0x00204080u) & 0x00FFFFFFu; }
};

// Changes one colour at a time, in both colour modes, and compares the names of the renewed
// objects with a fixed list. Both a missed object and a needlessly renewed one fail the
// comparison.
TEST_F(ColorSettingsTest, EachColourRenewsExactlyItsObjects) {
  // Groups 2 to 4 have two possible sources. By pen they follow colours 1 to 3, so colour 1 renews
  // group2; by direction they follow up, down and vertical cut instead, and the pen colours renew
  // nothing. Pens 4 to 7 own groups 5 to 8 in either mode.
  auto expected = [](int color, int by_direction) -> std::set<std::string> {
    switch (color) {
      case COLOR_WORK: return {"work", "group0"};
      case 1: case 2: case 3:
        if (by_direction) return {};
        return {"group" + std::to_string(color + 1)};
      case 4: case 5: case 6: case 7: return {"group" + std::to_string(color + 1)};
      case COLOR_UP_CUT: return by_direction ? std::set<std::string>{"group2"} : std::set<std::string>{};
      case COLOR_DOWN_CUT: return by_direction ? std::set<std::string>{"group3"} : std::set<std::string>{};
      case COLOR_VERTICAL_CUT:
        return by_direction ? std::set<std::string>{"group4"} : std::set<std::string>{};
      case COLOR_RADIUS_INTERFERENCE: return {"group9"};
      case COLOR_WORK2: return {"group1"};
      case COLOR_TOOL_TOP: return {"tool_top"};  // specified mode: the colour in use follows
      case COLOR_TOOL_SIDE: return {"tool_side"};
      case COLOR_ARBOR: return {"arbor"};
      case COLOR_ATTACHMENT: return {"attachment"};
      case COLOR_TOP_PATH: return {"path0", "path1", "path2"};
      case COLOR_CONTROL_PATH: return {"path3", "path4", "path5"};
      case COLOR_CUT_PATH: return {"path6", "path7", "path8"};
      case COLOR_CONSTRUCTION: return {"construction"};
      case COLOR_PLUS: return {"plus"};
      case COLOR_MINUS: return {"minus"};
      case COLOR_BACKGROUND: return {"background"};
      // No object has this name, so a colour added to the working order without a case here makes
      // the test fail.
      default: return {"?"};
    }
  };
  for (int mode = 0; mode < 2; ++mode) {
    for (int slot = 0; slot < COLOR_WORKING_COUNT; ++slot) {
      const int color = kColorWorkingOrder[size_t(slot)];
      SCOPED_TRACE("mode " + std::to_string(mode) + " colour " + std::to_string(color));
      // Every round starts again from defaults, so the change made for one colour cannot show up
      // in the result of the next.
      reset_all_records();
      DefineSettings.tool_top_color_mode = 1;
      // With the tool top in specified mode, the pen of the current tool must not matter: changing
      // colour 3 is expected to renew its group at most, never the tool_top pen.
      CurrentTool.pen = 3;
      DefineSettings.color_mode = mode;
      create_gdi_resources(nullptr);
      const auto before = objects();
      // The working copy is filled from the table first, so the commit that follows finds no
      // difference. The later edit of a single slot is then the sole change.
      copy_colors_to_working();
      apply_color_changes();
      EXPECT_TRUE(renewed(before).empty());  // no change, nothing new
      const uint32_t value = changed(ColorTable[size_t(color)]);
      ColorWorkingCopy[size_t(slot)] = value;
      apply_color_changes();
      // This matters for pens 1 to 3 in direction mode and the cut directions in pen mode: no
      // object shows the colour now, but the table must keep it for a later mode switch.
      EXPECT_EQ(ColorTable[size_t(color)], value);  // taken in either mode
      EXPECT_EQ(renewed(before), expected(color, mode));
      const uint32_t px = pixel_from_colorref(value);
      if (color == COLOR_WORK) { EXPECT_EQ(ViewPens.work.pixel, px); }
      if (color == COLOR_BACKGROUND) { EXPECT_EQ(ViewPens.background.pixel, px); }
      if (color == COLOR_TOOL_TOP) { EXPECT_EQ(ViewPens.tool_top.pixel, px); }
      if (color == COLOR_CUT_PATH) { EXPECT_EQ(ViewPens.path[8].pixel, px); }
      // Shade 25 of a group is expected to carry the plain colour. For colour 4 the group is 5,
      // and the entry checked is 5 * 50 + 25 = 275.
      if (color >= 4 && color <= 7) { EXPECT_EQ(ShadeBrushTable[size_t((color + 1) * 50 + 25)].pixel, px); }
    }
  }
}

TEST_F(ColorSettingsTest, PenTwoInDirectionModeShowsAfterTheModeCommand) {
  DefineSettings.color_mode = 1;
  // SetUp made the objects before the mode was changed here, so they are made again to start from
  // brushes that match direction mode.
  delete_gdi_resources();
  create_gdi_resources(nullptr);
  copy_colors_to_working();
  const uint32_t value = make_color(1, 2, 3);
  ColorWorkingCopy[size_t(slot_of(2))] = value;
  // Entry 175 is shade 25 of group 3, which belongs to pen 2 in pen mode and to the down cut in
  // direction mode. The brush is copied by value so that its serial can be compared after the
  // commit.
  const Brush kept = ShadeBrushTable[3 * 50 + 25];
  apply_color_changes();
  EXPECT_EQ(ShadeBrushTable[3 * 50 + 25].serial, kept.serial);
  // Switching to pen mode must bring out the colour that the commit stored without making a brush
  // for it.
  dispatch_menu_command(nullptr, kCmdColorByPen, 0);
  EXPECT_EQ(ShadeBrushTable[3 * 50 + 25].pixel, pixel_from_colorref(value));
}

TEST_F(ColorSettingsTest, ToolTopFollowsTheModeAndThePen) {
  // Pen-colour mode with the current tool on pen 3.
  reset_all_records();
  DefineSettings.tool_top_color_mode = 0;
  CurrentTool.pen = 3;
  create_gdi_resources(nullptr);
  // The colour in use is a separate table entry, derived from the mode: here it comes from the pen
  // of the current tool rather than from COLOR_TOOL_TOP.
  EXPECT_EQ(ColorTable[COLOR_TOOL_TOP_IN_USE], ColorTable[3]);
  auto before = objects();
  copy_colors_to_working();
  ColorWorkingCopy[size_t(slot_of(COLOR_TOOL_TOP))] = make_color(9, 9, 9);
  apply_color_changes();
  // The specified colour is stored but not in use in this mode, so the pen stays. The value 9,9,9
  // comes back below once the switch is turned.
  EXPECT_EQ(renewed(before).count("tool_top"), 0u);
  copy_colors_to_working();
  // Pen 3 is the current tool's pen, so its new colour must reach the tool-top pen as well as its
  // shade group.
  ColorWorkingCopy[size_t(slot_of(3))] = make_color(7, 8, 9);
  apply_color_changes();
  EXPECT_EQ(ViewPens.tool_top.pixel, pixel_from_colorref(make_color(7, 8, 9)));

  // The tool-top switch toggled and OK swaps the colour in use both ways.
  script_dialog(kDialogColors, {click(kColorToolTopByPen), ok()});
  dispatch_menu_command(nullptr, kCmdColors, 0);
  // The box is checked when the mode is 0, so clicking it clears the check and OK stores 1. The
  // pen then shows the 9,9,9 saved earlier.
  EXPECT_EQ(DefineSettings.tool_top_color_mode, 1);
  EXPECT_EQ(ViewPens.tool_top.pixel, pixel_from_colorref(make_color(9, 9, 9)));
  script_dialog(kDialogColors, {click(kColorToolTopByPen), ok()});
  dispatch_menu_command(nullptr, kCmdColors, 0);
  EXPECT_EQ(DefineSettings.tool_top_color_mode, 0);
  EXPECT_EQ(ViewPens.tool_top.pixel, pixel_from_colorref(make_color(7, 8, 9)));
}

TEST_F(ColorSettingsTest, ColourDialogScripted) {
  DefineSettings.tool_top_color_mode = 0;
  // A copy of the whole table, compared after Cancel to show that the chosen colours stayed in the
  // dialog's working values.
  const ColorTableRecord start = ColorTable;
  // Button and swatch open the chooser on the working value; the choice fills the swatch.
  SideEffects.scripted_colors = {make_color(10, 20, 30), make_color(40, 50, 60)};
  // These custom colours are what the first chooser leaves behind; the second chooser must open
  // with them.
  std::array<uint32_t, 16> kept{};
  kept.fill(make_color(1, 1, 1));
  SideEffects.scripted_custom_colors = {kept};
  script_dialog(kDialogColors,
                {read(kColorToolTopByPen), read(kColorToolTopButton), read(kColorPen1Swatch),
                 click(kColorPen1Button), read(kColorPen1Swatch), click(kColorPen1Swatch),
                 read(kColorPen1Swatch), click(kColorBackgroundSwatch),
                 read(kColorBackgroundSwatch), cancel()});
  // The script has to be queued before the command, which runs the dialog through all its steps
  // before it returns.
  dispatch_menu_command(nullptr, kCmdColors, 0);
  const DialogRecord& r = last_dialog(kDialogColors);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.read(kColorToolTopByPen).checked, 1);
  // The button for the tool-top colour is disabled while the tool top is painted in the pen
  // colour, as the specified colour has no effect then.
  EXPECT_EQ(r.read(kColorToolTopButton).enabled, 0);
  // The second argument of read() picks among repeated reads of one control: 0 is before any
  // choice, 1 after the button's chooser and 2 after the swatch's.
  EXPECT_EQ(r.read(kColorPen1Swatch, 0).fill, int(start[1]));
  EXPECT_EQ(r.read(kColorPen1Swatch, 1).fill, int(make_color(10, 20, 30)));
  EXPECT_EQ(r.read(kColorPen1Swatch, 2).fill, int(make_color(40, 50, 60)));
  EXPECT_EQ(r.read(kColorBackgroundSwatch).fill,
            int(start[COLOR_BACKGROUND]));  // a cancelled chooser
  // Three clicks open three choosers but only two answers were scripted, so the last one, on the
  // background swatch, ends as cancelled.
  ASSERT_EQ(SideEffects.color_choosers.size(), 3u);
  EXPECT_EQ(SideEffects.color_choosers[0].initial, start[1]);
  EXPECT_EQ(SideEffects.color_choosers[1].initial, make_color(10, 20, 30));
  EXPECT_EQ(SideEffects.color_choosers[2].initial, start[COLOR_BACKGROUND]);
  EXPECT_EQ(SideEffects.color_choosers[0].custom[0], 0x00FFFFFFu);  // white at first
  EXPECT_EQ(SideEffects.color_choosers[1].custom[15], make_color(1, 1, 1));  // kept
  EXPECT_EQ(ColorTable, start);  // Cancel after choices: nothing
  EXPECT_EQ(r.title, "色の設定");

  // OK commits; English texts; full redraw.
  AppState.english_ui = 1;
  ViewState.redraw_all = 0;
  SideEffects.scripted_colors = {make_color(5, 6, 7)};
  script_dialog(kDialogColors,
                {click(kColorWorkButton), read(kColorWorkButton), read(kColorToolTopByPen), ok()});
  dispatch_menu_command(nullptr, kCmdColors, 0);
  const DialogRecord& e = last_dialog(kDialogColors);
  EXPECT_EQ(e.result, 1);
  EXPECT_EQ(e.title, "Setting of Color");
  EXPECT_EQ(e.read(kColorWorkButton).text, "<- Work(&W)");
  EXPECT_EQ(e.read(kColorToolTopByPen).text, "Tool-Top is painted in Pen-color");
  EXPECT_EQ(ColorTable[COLOR_WORK], make_color(5, 6, 7));
  EXPECT_EQ(ViewPens.work.pixel, pixel_from_colorref(make_color(5, 6, 7)));
  EXPECT_EQ(ViewState.redraw_all, 1);
}

TEST_F(ColorSettingsTest, TemplateTexts) {
  // The ideographic space U+3000 is three bytes in UTF-8, so the last three bytes of each text are
  // compared, after a length check that keeps the subtraction from wrapping on shorter texts.
  const DialogTemplate& t = color_dialog_template();
  int blank_ended = 0;
  for (const DialogControl& c : t.controls) {
    const std::string s = c.text;
    if (s.size() >= 3 && s.compare(s.size() - 3, 3, "\u3000") == 0) ++blank_ended;
  }
  EXPECT_EQ(blank_ended, 6);
  EXPECT_EQ(color_dialog_entries().size(), 24u);
}

TEST_F(ColorSettingsTest, DiscolorationDialogScripted) {
  DefineSettings.discoloration_mode = 0;
  // The measured buttons take the third coordinate of the last point, 12.25. The other two are
  // given different values so that a wrong index would show in the fields.
  StrokeBuffer.last_point[0] = 1.0;
  StrokeBuffer.last_point[1] = 2.0;
  StrokeBuffer.last_point[2] = 12.25;
  script_dialog(kDialogDiscoloration,
                {read(kDiscolorUpper), read(kDiscolorLower), read(kDiscolorUpperMeasured),
                 read(kDiscolorLowerMeasured), click(kDiscolorMode), read(kDiscolorUpper),
                 click(kDiscolorUpperMeasured), click(kDiscolorMode), click(kDiscolorMode),
                 read(kDiscolorUpper), click(kDiscolorLowerMeasured), read(kDiscolorLower), ok()});
  dispatch_menu_command(nullptr, kCmdDiscoloration, 0);
  const DialogRecord& r = last_dialog(kDialogDiscoloration);
  // Texts are right-aligned to nine characters with three decimals, so zero has four leading
  // spaces and 12.250 has three. These first reads are made with the mode off, when fields and
  // measured buttons are disabled.
  EXPECT_EQ(r.read(kDiscolorUpper).text, "    0.000");
  EXPECT_EQ(r.read(kDiscolorUpper).enabled, 0);
  EXPECT_EQ(r.read(kDiscolorLower).enabled, 0);
  EXPECT_EQ(r.read(kDiscolorUpperMeasured).enabled, 0);
  EXPECT_EQ(r.read(kDiscolorLowerMeasured).enabled, 0);
  EXPECT_EQ(r.read(kDiscolorUpper, 1).enabled, 1);
  // Read after the mode was clicked off and on again, which must not lose the value taken from the
  // measured point.
  EXPECT_EQ(r.read(kDiscolorUpper, 2).text, "   12.250");
  EXPECT_EQ(r.read(kDiscolorLower, 1).text, "   12.250");
  // Three clicks on the mode take it from 0 to 1, 0 and 1 again, and OK stores the last state.
  EXPECT_EQ(DefineSettings.discoloration_mode, 1);
  EXPECT_FLOAT_EQ(DefineSettings.discoloration_upper, 12.25f);
  EXPECT_FLOAT_EQ(DefineSettings.discoloration_lower, 12.25f);

  // Upper below lower: stored, no redraw. Cancel stores nothing. A comma locale keeps ".".
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because a later setlocale() call may overwrite the string it returned.
  const std::string saved = old ? old : "C";
  // setlocale() returns null and changes nothing when this locale is not installed; the steps then
  // run in the old locale and the check that depends on it is left out.
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  ViewState.redraw_all = 0;
  script_dialog(kDialogDiscoloration,
                {set(kDiscolorUpper, "1.5"), set(kDiscolorLower, "3"), read(kDiscolorUpper), ok()});
  dispatch_menu_command(nullptr, kCmdDiscoloration, 0);
  // Under the German locale a locale-dependent parse would stop at the point and give 1, so 1.5
  // shows that typed values are read with "." too.
  EXPECT_FLOAT_EQ(DefineSettings.discoloration_upper, 1.5f);
  EXPECT_FLOAT_EQ(DefineSettings.discoloration_lower, 3.0f);
  EXPECT_EQ(ViewState.redraw_all, 0);
  script_dialog(kDialogDiscoloration,
                {read(kDiscolorUpper), set(kDiscolorUpper, "9"), click(kDiscolorMode), cancel()});
  dispatch_menu_command(nullptr, kCmdDiscoloration, 0);
  if (comma) {
    EXPECT_EQ(last_dialog(kDialogDiscoloration).read(kDiscolorUpper).text, "    1.500");
  }
  // The locale belongs to the whole process and would affect later tests. The checks above are
  // EXPECTs, which do not leave the test early, so a failed one still reaches this line.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(DefineSettings.discoloration_mode, 1);
  EXPECT_FLOAT_EQ(DefineSettings.discoloration_upper, 1.5f);
}

// A window procedure for the test window that hands drops to on_main_drop() and leaves every other
// message to the default handling.
intptr_t drop_proc(void* w, unsigned m, uintptr_t wp, intptr_t lp) {
  if (m == WM_DROPFILES) return on_main_drop(w, wp);
  return def_window_proc(w, m, wp, lp);
}

TEST_F(ColorSettingsTest, DroppedColourFiles) {
  TempDir dir;
  WindowSpec window_desc;
  window_desc.proc = drop_proc;
  window_desc.accept_files = 1;
  void* main = create_window(window_desc);
  const ColorTableRecord start = ColorTable;
  // Drops one file and returns the names of the renewed objects. The boxes are cleared first so
  // that the counts checked after a call belong to that drop alone.
  auto drop = [&](const std::string& path) {
    const auto before = objects();
    SideEffects.boxes.clear();
    EXPECT_EQ(drop_files(main, {path}, 5, 5), 1);
    WindowMessage msg;
    // The drop arrives as a message, so the queue is pumped to have it handled before the
    // comparison. The limit of 20 keeps the test from hanging if messages keep coming.
    for (int i = 0; i < 20 && peek_message(msg, nullptr, PM_REMOVE); ++i) dispatch_message(msg);
    return renewed(before);
  };
  // Unreadable: a box captioned with the name, nothing new.
  const std::string missing = dir.file("none.ctc");
  EXPECT_TRUE(drop(missing).empty());
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "ファイルが存在しません");
  EXPECT_EQ(SideEffects.boxes[0].caption, missing);
  // A folder with the right extension exists but cannot be read as a file; it must give one box,
  // like the missing file.
  std::filesystem::create_directory(dir.file("folder.ctc"));
  EXPECT_TRUE(drop(dir.file("folder.ctc")).empty());
  EXPECT_EQ(SideEffects.boxes.size(), 1u);
  // Root can read a file whatever its permission bits say, so the locked file would open and this
  // case is skipped.
  if (geteuid() != 0) {
    dir.write("locked.ctc", "WORK COLOR (1,2,3)\n");
    chmod(dir.file("locked.ctc").c_str(), 0);
    EXPECT_TRUE(drop(dir.file("locked.ctc")).empty());
    EXPECT_EQ(SideEffects.boxes.size(), 1u);
  }
  // Read but nothing to take: binary, UTF-16, no key.
  dir.write("binary.ctc", std::string("\x00\x01\xff\xfe", 4));
  // The length is given because the text contains zero bytes, at which a plain C string would end:
  // ten characters of two bytes each make 20. Between the letters the zeros keep the key from
  // matching.
  dir.write("utf16.ctc", std::string("W\0O\0R\0K\0 \0C\0O\0L\0O\0R\0", 20));
  dir.write("nokey.ctc", "COLOR (1,2,3)\n");
  for (const char* name : {"binary.ctc", "utf16.ctc", "nokey.ctc"}) {
    EXPECT_TRUE(drop(dir.file(name)).empty()) << name;
    EXPECT_TRUE(SideEffects.boxes.empty()) << name;
  }
  // Compared after all the failed and empty drops, so none of them may have altered a colour even
  // without renewing an object.
  EXPECT_EQ(ColorTable, start);
  // Values take the colour rule; CR LF lines; only changed objects.
  dir.write("some.ctc", "BACKGROUND COLOR (300,-5,12.9)\r\nPEN5 COLOR (1,2,3)\r\n");
  EXPECT_EQ(drop(dir.file("some.ctc")), (std::set<std::string>{"background", "group6"}));
  // Shows the rule for values: 300 is limited to 255, -5 to 0, and 12.9 loses its fraction.
  EXPECT_EQ(ColorTable[COLOR_BACKGROUND], make_color(255, 0, 12));
  EXPECT_EQ(ColorTable[5], make_color(1, 2, 3));
}

}  // namespace

namespace {

// Every pen and shade brush as (style, pixel), by name.
std::map<std::string, std::pair<int, uint32_t>> looks() {
  // Unlike objects(), this ignores the serials. Two sets of objects made separately have different
  // ids, yet must compare equal here if they draw the same.
  std::map<std::string, std::pair<int, uint32_t>> m;
  const ViewPensRecord& p = ViewPens;
  const std::pair<const char*, const Pen*> pens[] = {
      {"work", &p.work},       {"tool_top", &p.tool_top},         {"tool_side", &p.tool_side},
      {"arbor", &p.arbor},     {"attachment", &p.attachment},     {"construction", &p.construction},
      {"plus", &p.plus},       {"minus", &p.minus}};
  for (const auto& [name, pen] : pens) m[name] = {pen->style, pen->pixel};
  for (int i = 0; i < 9; ++i) m["path" + std::to_string(i)] = {p.path[size_t(i)].style, p.path[size_t(i)].pixel};
  m["background"] = {p.background.style, p.background.pixel};
  for (size_t i = 0; i < ShadeBrushTable.size(); ++i)
    m["brush" + std::to_string(i)] = {ShadeBrushTable[i].style, ShadeBrushTable[i].pixel};
  return m;
}

TEST_F(ColorSettingsTest, ColourFileRoundTrip) {
  struct Key {
    const char* key;
    int color;
  } keys[] = {{"WORK COLOR", COLOR_WORK}, {"PEN1 COLOR", 1}, {"PEN2 COLOR", 2},
              {"PEN3 COLOR", 3}, {"PEN4 COLOR", 4}, {"PEN5 COLOR", 5}, {"PEN6 COLOR", 6},
              {"PEN7 COLOR", 7}, {"WORK COLOR2", COLOR_WORK2},
              {"PENKI COLOR", COLOR_RADIUS_INTERFERENCE}, {"VERTICAL-CUT COLOR", COLOR_VERTICAL_CUT},
              {"UP-CUT COLOR", COLOR_UP_CUT}, {"DOWN-CUT COLOR", COLOR_DOWN_CUT},
              {"TOOL-TOP COLOR", COLOR_TOOL_TOP}, {"TOOL-SIDE COLOR", COLOR_TOOL_SIDE},
              {"ARBOR COLOR", COLOR_ARBOR}, {"ATTACHMENT COLOR", COLOR_ATTACHMENT},
              {"TOP-PATH COLOR", COLOR_TOP_PATH}, {"CUT-PATH COLOR", COLOR_CUT_PATH},
              {"CONTROL-PATH COLOR", COLOR_CONTROL_PATH},
              {"CONSTRUCTION COLOR", COLOR_CONSTRUCTION}, {"PLUS COLOR", COLOR_PLUS},
              {"MINUS COLOR", COLOR_MINUS}, {"BACKGROUND COLOR", COLOR_BACKGROUND}};
  // A non-default table; the reference is a start-up that has it from the INI.
  ColorTableRecord wanted = ColorTable;
  // Every colour that has a key gets a value different from its default, so a key that is not read
  // leaves a visible difference. Entries without a key, such as the tool-top colour in use, are
  // left to be derived.
  for (const Key& k : keys) wanted[size_t(k.color)] = changed(wanted[size_t(k.color)]);
  TempDir dir;
  std::string text;
  for (const Key& k : keys) {
    const uint32_t c = wanted[size_t(k.color)];
    char line[64];
    // Red is the low byte and is written first, so 0x00030201 becomes "(1,2,3)".
    std::snprintf(line, sizeof line, "%s (%d,%d,%d)\n", k.key, int(c & 0xFF),
                  int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    text += line;
  }
  dir.write("all.ctc", text);
  for (int mode = 0; mode < 2; ++mode) {
    SCOPED_TRACE(mode);
    // Brings the program back to the state before its objects exist. The modes are set after the
    // reset, which would wipe them, and before any creation, which depends on them.
    auto start = [&] {
      delete_gdi_resources();
      reset_all_records();
      DefineSettings.tool_top_color_mode = 1;
      DefineSettings.color_mode = mode;
    };
    start();
    for (const Key& k : keys) ColorTable[size_t(k.color)] = wanted[size_t(k.color)];
    create_gdi_resources(nullptr);
    // Taken after creation so that the table also holds the derived entries, which the two ways of
    // loading below must reproduce.
    const ColorTableRecord reference = ColorTable;
    const auto reference_looks = looks();

    // As "-IC" takes it: read with the settings, before the objects are made.
    start();
    ASSERT_EQ(read_color_file(dir.file("all.ctc")), 1);
    // The file is read into the working copy, so it has to be moved to the table before the
    // objects are created from it.
    copy_colors_from_working();
    create_gdi_resources(nullptr);
    EXPECT_EQ(ColorTable, reference);
    EXPECT_EQ(looks(), reference_looks);

    // Dropped on a program at defaults: equal, and only the changed objects are new.
    start();
    create_gdi_resources(nullptr);
    const auto before_looks = looks();
    const auto before = objects();
    // Here the objects already exist, so the colours go through the commit, which compares the
    // working values with the table and renews what differs.
    ASSERT_EQ(read_color_file_changed(dir.file("all.ctc")), 1);
    apply_color_changes();
    EXPECT_EQ(ColorTable, reference);
    EXPECT_EQ(looks(), reference_looks);
    const auto now = objects();
    for (const auto& [name, serial] : before) {
      const bool is_new = now.at(name) != serial;
      // Group 10 is never made again.
      if (name.rfind("group10.", 0) == 0) {
        EXPECT_FALSE(is_new) << name;
      }
    }
    // Guards the equalities above: if the file had the same look as the defaults, they would hold
    // even when nothing was applied.
    EXPECT_NE(before_looks, looks());
  }
}

}  // namespace
