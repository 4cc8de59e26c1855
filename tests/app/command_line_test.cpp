// The command line: options, bare names and the end rules, argv text to record fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/start_up_services.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/plugin.h"
#include "records/reset.h"
#include "records/run.h"
#include "records/workfile.h"
#include "support/temp_dir.h"

namespace {

struct Case {
  const char* text;
  std::function<void()> expect;
};

const CommandLineRequestRecord& R = CommandLineRequest;

// A folder with an NC file and a work file, the current folder while it lives.
struct JobFolder {
  TempDir dir;
  ScopedCwd cwd{dir.path};
  JobFolder() {
    dir.write("part.nc", "%\nG00X0\n%\n");
    dir.write("W.dmf", "x");
  }
};

TEST(CommandLine, Table) {
  TempDir dir;
  ScopedCwd cwd(dir.path);
  dir.write("part.nc", "%\nG00X0\n%\n");
  dir.write("my part.nc", "%\n%\n");
  dir.write("W.dmf", "x");
  const std::string abs_nc = dir.path + "part.nc";
  const Case cases[] = {
      {"", [] {
         EXPECT_EQ(R.pending, 0);
         EXPECT_EQ(R.run_mode, kNoRunRequest);
         EXPECT_EQ(AppPaths.ini_name, "quarve.ini");
         EXPECT_EQ(AppState.batch_mode, 0);
       }},
      {"-ICfg", [] {
         EXPECT_EQ(AppPaths.ini_name, "Cfg.INI");
         EXPECT_EQ(R.color_file_given, 0);
       }},
      {"-IC colours", [] {
         EXPECT_EQ(R.color_file, "colours.CTC");
         EXPECT_EQ(R.color_file_given, 1);
         EXPECT_EQ(AppPaths.ini_name, "quarve.ini");
       }},
      {"a.ini b.ini", [] { EXPECT_EQ(AppPaths.ini_name, "a.ini"); }},
      {"a.ini b.ini -I c", [] { EXPECT_EQ(AppPaths.ini_name, "c.INI"); }},
      {"-T atc,5", [] {
         EXPECT_EQ(DefinitionFiles.ttl_path, "atc.TTL");
         EXPECT_EQ(R.initial_tool, 5);
       }},
      {"-T \"my tools.ttl\" -C m1 -Mmach.mtl", [] {
         EXPECT_EQ(DefinitionFiles.ttl_path, "my tools.ttl");
         EXPECT_EQ(DefinitionFiles.ctl_path, "m1.CTL");
         EXPECT_EQ(DefinitionFiles.mtl_path, "mach.mtl");
       }},
      {"part.nc -X4S1", [] {
         EXPECT_EQ(R.run_mode, kResultRunRequest);
         EXPECT_EQ(R.simulator, 1);
         EXPECT_EQ(R.pending, 1);
       }},
      {"part.nc -X4s2n", [] {
         EXPECT_EQ(R.simulator, 2);
         EXPECT_EQ(R.no_open_results, 1);
       }},
      {"part.nc -X4s", [] {
         EXPECT_EQ(R.run_mode, kResultRunRequest);
         EXPECT_EQ(R.simulator, 0);
       }},
      {"part.nc -X4s -V6", [] { EXPECT_EQ(R.simulator, 1); }},
      {"part.nc -X5nf", [] {
         EXPECT_EQ(R.run_mode, kLoggedRunRequest);
         EXPECT_EQ(R.fast, 1);
         EXPECT_EQ(R.no_open_logs, 1);
         EXPECT_EQ(R.no_open_results, 0);
         EXPECT_EQ(R.exit_after_run, 1);
         EXPECT_EQ(AppState.batch_mode, 0);
       }},
      {"part.nc -X6", [] {
         EXPECT_EQ(R.run_mode, kBatchRunRequest);
         EXPECT_EQ(R.exit_after_run, 1);
         EXPECT_EQ(AppState.batch_mode, 1);
       }},
      {"-X6", [] {
         EXPECT_EQ(R.run_mode, kNoRunRequest);  // no NC data
         EXPECT_EQ(R.pending, 0);
       }},
      {"W.dmf -XOZ25 -O out", [] {
         EXPECT_EQ(R.offset_kind, 12);
         EXPECT_FLOAT_EQ(DefineSettings.offset_value, 5.0f);
         EXPECT_EQ(R.output_file, "out.DMF");
         EXPECT_EQ(R.pending, 1);
       }},
      {"W.dmf -XOZ2.5 -O out", [] {
         EXPECT_EQ(R.offset_kind, 12);
         EXPECT_FLOAT_EQ(DefineSettings.offset_value, 0.5f);
       }},
      {"W.dmf -XOH3-1 -O o", [] {
         EXPECT_EQ(R.offset_kind, 23);
         EXPECT_FLOAT_EQ(DefineSettings.offset_value, -1.0f);
       }},
      {"W.dmf -O out.stl,b", [] {
         EXPECT_EQ(R.output_type, 3);
         EXPECT_EQ(R.output_file, "out.stl");
         EXPECT_EQ(AppState.batch_mode, 1);
         EXPECT_EQ(R.pending, 1);
       }},
      {"W.dmf -O r", [] {
         EXPECT_EQ(R.output_type, 1);
         EXPECT_EQ(R.output_file, "r.DMF");
       }},
      {"W.dmf -O r.wrl,z", [] {
         EXPECT_EQ(R.output_type, 6);
         EXPECT_EQ(R.output_file, "r.wrl");
       }},
      {"W.dmf -O \"a b.STL\",b2", [] {
         EXPECT_EQ(R.output_type, 4);
         EXPECT_EQ(R.output_file, "a b.STL");
       }},
      {"W.dmf -O \"a b.STL\",B", [] {
         // Lower case only after a quote: ",B" is refused, not read as a further bare name.
         EXPECT_EQ(R.output_file, "a b.STL");
         EXPECT_EQ(NcSelection.path, "");
         EXPECT_EQ(R.pending, 0);
       }},
      {"W.dmf part.nc -O r", [] {
         EXPECT_EQ(R.output_type, 0);  // both a work and NC data without a run
         EXPECT_EQ(AppState.batch_mode, 0);
       }},
      {"-D(100,80,30,0,0,0)", [] {
         EXPECT_EQ(WorkBox.xmax, 100.0);
         EXPECT_EQ(WorkBox.ymax, 80.0);
         EXPECT_EQ(WorkBox.zmax, 30.0);
         EXPECT_EQ(WorkBox.xmin, 0.0);
         EXPECT_EQ(R.work_box_given, 1);
         EXPECT_EQ(R.work_given, 1);
         EXPECT_EQ(R.work_file, "");
       }},
      {"-D( 10, 20 ,30,0,0, 0 ) -S (1, 2,3) part.nc -X6", [] {
         // Blanks around the values of a list.
         EXPECT_EQ(WorkBox.xmax, 10.0);
         EXPECT_EQ(WorkBox.ymax, 20.0);
         EXPECT_EQ(WorkBox.zmax, 30.0);
         EXPECT_EQ(ToolPosition[1], 2.0);
         EXPECT_EQ(R.run_mode, kBatchRunRequest);
         EXPECT_EQ(R.refused, "");
       }},
      {"part.nc - -X6", [] {
         // A "-" alone is no option and leaves the next one be.
         EXPECT_EQ(R.run_mode, kBatchRunRequest);
         EXPECT_EQ(NcSelection.path, "part.nc");
         EXPECT_EQ(R.refused, "");
       }},
      {"- part.nc -X6 -", [] {
         EXPECT_EQ(NcSelection.path, "part.nc");
         EXPECT_EQ(R.run_mode, kBatchRunRequest);
       }},
      {"-DX(10,20,30) v", [] {
         EXPECT_EQ(OpenDialogMode.rotary, 1);
         EXPECT_EQ(RotarySettings.axis, 0);
         EXPECT_EQ(R.work_file, "v.DMF");
         // About X the pair is the centre's Y and Z.
         EXPECT_EQ(RotarySettings.centre[0], 0.0);
         EXPECT_EQ(RotarySettings.centre[1], 10.0);
         EXPECT_EQ(RotarySettings.centre[2], 20.0);
         EXPECT_EQ(RotarySettings.angle, 30.0);
         EXPECT_NEAR(RotarySettings.sine, 0.5, 1e-12);
       }},
      {"-DPX101 v", [] {
         EXPECT_EQ(OpenDialogMode.reverse, 1);
         EXPECT_EQ(ReverseSettings.direction, 1);
         EXPECT_EQ(ReverseSettings.keep_paint, 1);
         EXPECT_EQ(ReverseSettings.keep_pen, 0);
         EXPECT_EQ(ReverseSettings.keep_direction, 1);
         EXPECT_EQ(R.work_file, "v.DMF");
       }},
      {"-dw", [] { EXPECT_EQ(R.work_file, "W.dmf"); }},  // found in any case
      {"-V6", [] {
         EXPECT_EQ(R.report_mode, 6);
         EXPECT_EQ(AppState.batch_mode, 1);
         EXPECT_EQ(R.pending, 0);
       }},
      {"part.nc -V6 -X4", [] {
         EXPECT_EQ(R.report_mode, 1);
         EXPECT_EQ(AppState.batch_mode, 0);
       }},
      {"part.nc -VA -X6 -O result.dmf", [] {
         EXPECT_EQ(R.report_mode, 1);
         EXPECT_EQ(R.report_after_run, 1);
         EXPECT_EQ(R.output_type, 1);
         EXPECT_EQ(R.output_file, "result.dmf");
       }},
      {"part.nc -V", [] { EXPECT_EQ(R.report_mode, 1); }},
      {"-G 2 -X6 part.nc", [] {
         // A value search stops before the next option.
         EXPECT_EQ(R.ideal_processor, 2);
         EXPECT_EQ(R.run_mode, kBatchRunRequest);
       }},
      {"-S(1,2,3) -P(0.5,2) -(10,20,300,400) -F16", [] {
         EXPECT_EQ(ToolPosition[2], 3.0);
         EXPECT_EQ(R.control_point_given, 1);
         EXPECT_EQ(WorkModel.pitch, 0.5);
         EXPECT_EQ(DefineSettings.move_pitch, 2.0);
         EXPECT_EQ(SaveSettings.wide, 300);
         EXPECT_EQ(SaveSettings.height, 400);
         EXPECT_EQ(R.placement_given, 1);
         EXPECT_EQ(R.font_height, 16);
       }},
      {"part.nc -S(+1, -0 ,.5e1) -P(.25,0) -G 3 -T t -X6", [] {
         // Signs, points, exponents and blanks round a value.
         EXPECT_EQ(ToolPosition[0], 1.0);
         EXPECT_EQ(ToolPosition[1], 0.0);
         EXPECT_EQ(ToolPosition[2], 5.0);
         EXPECT_EQ(WorkModel.pitch, 0.25);
         EXPECT_EQ(DefineSettings.move_pitch, 0.0);
         EXPECT_EQ(R.ideal_processor, 3);
         EXPECT_EQ(R.initial_tool, 0);
         EXPECT_EQ(R.refused, "");
       }},
      {"W.dmf -XDh -O o", [] {
         // The direction letter at once: a margin of 0.
         EXPECT_EQ(R.difference, 1);
         EXPECT_EQ(DefineSettings.difference_margin, 0.0);
         EXPECT_EQ(R.refused, "");
       }},
      {"-(-32768,32767,16384,-32768) -G-2147483648 -F200 -T t,2147483647", [] {
         // The ends of the ranges are taken.
         EXPECT_EQ(SaveSettings.x, -32768);
         EXPECT_EQ(SaveSettings.y, 32767);
         EXPECT_EQ(SaveSettings.wide, 16384);
         EXPECT_EQ(SaveSettings.height, -32768);
         EXPECT_EQ(R.ideal_processor, -2147483647 - 1);
         EXPECT_EQ(R.font_height, 200);
         EXPECT_EQ(R.initial_tool, 2147483647);
         EXPECT_EQ(R.refused, "");
       }},
      {"-S(99999.999,-99999.999,0) -P(0.0001,1000) -DX(-99999.999,0,-360) v", [] {
         EXPECT_EQ(ToolPosition[0], 99999.999);
         EXPECT_EQ(DefineSettings.work_pitch, 0.0001);
         EXPECT_EQ(DefineSettings.move_pitch, 1000.0);
         EXPECT_EQ(RotarySettings.centre[1], -99999.999);
         EXPECT_EQ(RotarySettings.angle, -360.0);
         EXPECT_EQ(R.refused, "");
       }},
      {"W.dmf -XD0.1 -D in.dmf -O out.dmf", [] {
         // No direction letter before the next option: height, paint colour; the later
         // options stay.
         EXPECT_EQ(R.difference, 1);
         EXPECT_EQ(DefineSettings.difference_margin, 0.1);
         EXPECT_EQ(DefineSettings.difference_direction, 0);
         EXPECT_EQ(R.output_file, "out.dmf");
       }},
      {"W.dmf -XD+0.2n3k,0.05 -O o", [] {
         EXPECT_EQ(DefineSettings.difference_area, 1);
         EXPECT_EQ(DefineSettings.difference_direction, 1);
         EXPECT_EQ(DefineSettings.difference_uses_pen, 1);
         EXPECT_EQ(DefineSettings.difference_pen, 3);
         EXPECT_EQ(DefineSettings.difference_keep_same_color, 0);
         EXPECT_EQ(DefineSettings.difference_offset, 0.05);
         EXPECT_EQ(R.output_type, 1);
       }},
      {"W.dmf -XD-1h9 -O o", [] { EXPECT_EQ(R.difference, 0); }},  // pen outside 1 to 7
      {"W.dmf -XP3C -O o", [] { EXPECT_EQ(R.pen_to_remove, 3); }},
      {"W.dmf -XMS(1,2,3) -O o", [] {
         EXPECT_EQ(R.move_mode, 1);
         EXPECT_EQ(WorkEditSettings.shift[1], 2.0);
       }},
      {"W.dmf -XAH other -O o", [] {
         EXPECT_EQ(R.merge_keep, 1);
         EXPECT_EQ(R.merge_file, "other.DMF");
       }},
      // Nothing loaded under that name: an edit that cannot be carried out.
      {"-Xqvmod W.dmf -O o", [] {
         EXPECT_EQ(R.modifier_slot, -1);
         EXPECT_EQ(AppState.batch_mode, 1);  // batch work, as the conversion it stands for
       }},
      {"-Xqvmod W.dmf", [] {
         EXPECT_EQ(R.modifier_slot, 0);  // no output: dropped
         EXPECT_EQ(AppState.batch_mode, 0);
       }},
      {"-Xqvmod4 W.dmf -O o", [] { EXPECT_EQ(R.modifier_slot, 0); }},  // not a base name
      {"", [] {}},
      {"my part.nc -X6", [] {
         EXPECT_EQ(NcSelection.path, "my part.nc");  // joined with the next word
         EXPECT_EQ(R.run_mode, kBatchRunRequest);
       }},
      {"gone.nc -X6 -O r", [] {
         // Nothing opens: the name stays as written; the options after it are kept.
         EXPECT_EQ(NcSelection.path, "gone.nc");
         EXPECT_EQ(R.nc_given, 1);
         EXPECT_EQ(R.output_type, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    reset_all_records();
    parse_command_line(c.text);
    c.expect();
  }
  // An absolute NC path.
  reset_all_records();
  parse_command_line(abs_nc + " -X2");
  EXPECT_EQ(NcSelection.path, abs_nc);
  EXPECT_EQ(R.run_mode, kRealRunRequest);
}

// A value outside its range: the first one is kept as the option's text and the range,
// its value is not stored, and nothing is pending. The pitches take 0 as "from the INI file".
TEST(CommandLine, ValuesOutsideTheirRangesAreRefused) {
  JobFolder job;
  struct Refusal {
    const char* text;
    const char* refused;
    std::function<void()> expect;
  };
  const Refusal cases[] = {
      {"W.dmf -XON-1e30 -O out", "-XON-1e30: the offset value must lie from -99999.999 to 99999.999",
       [] { EXPECT_FLOAT_EQ(DefineSettings.offset_value, 0.0f); }},
      {"W.dmf -XOZ1e40 -O out", "-XOZ1e40: the offset value must lie from -99999.999 to 99999.999",
       [] { EXPECT_EQ(R.offset_kind, 11); }},
      {"part.nc -S(0,0,1e999) -X6", "-S(0,0,1e999): the control point must lie from -99999.999 to "
       "99999.999",
       [] {
         EXPECT_EQ(ToolPosition[2], 0.0);
         EXPECT_EQ(R.control_point_given, 0);
       }},
      {"part.nc -P(1e-300,1) -X6", "-P(1e-300,1): the work pitch must be 0 or lie from 0.0001 to 1000",
       [] { EXPECT_EQ(WorkModel.pitch, 0.0); }},
      {"part.nc -P(0.5,1e300) -X6", "-P(0.5,1e300): the move pitch must be 0 or lie from 0.0001 to "
       "1000",
       [] {
         EXPECT_EQ(WorkModel.pitch, 0.0);
         EXPECT_EQ(DefineSettings.move_pitch, 0.0);
       }},
      {"part.nc -P(-1,0) -X6", "-P(-1,0): the work pitch must be 0 or lie from 0.0001 to 1000",
       [] {}},
      {"part.nc -D(100,80,1e300,0,0,-1e300) -X6", "-D(100,80,1e300,0,0,-1e300): a corner of the "
       "work box must lie from -99999.999 to 99999.999",
       [] { EXPECT_EQ(WorkBox.xmax, WorkBoxRecord{}.xmax); }},
      {"-DX(1e300,0,30) W.dmf -O out", "-DX(1e300,0,30): the swing centre must lie from -99999.999 "
       "to 99999.999",
       [] { EXPECT_EQ(RotarySettings.angle, RotarySettingsRecord{}.angle); }},
      {"-DZ(0,0,361) W.dmf -O out", "-DZ(0,0,361): the swing angle must lie from -360 to 360",
       [] { EXPECT_EQ(RotarySettings.centre[0], RotarySettingsRecord{}.centre[0]); }},
      {"W.dmf -XMS(0,0,1e300) -O out", "-XMS(0,0,1e300): the shift must lie from -99999.999 to "
       "99999.999",
       [] { EXPECT_EQ(WorkEditSettings.shift[2], 0.0); }},
      {"W.dmf -XMO(-1e6,0,0) -O out", "-XMO(-1e6,0,0): the position must lie from -99999.999 to "
       "99999.999",
       [] {}},
      {"W.dmf -XD0.1n,1e300 -O out", "-XD0.1n,1e300: the emphasis range must lie from -99999.999 "
       "to 99999.999",
       [] { EXPECT_EQ(DefineSettings.difference_offset, 0.0); }},
      {"W.dmf -XD1e300h -O out", "-XD1e300h: the difference margin must lie from -99999.999 to "
       "99999.999",
       [] {}},
      {"W.dmf -XD-1h9 -O out", "-XD-1h9: the pen must lie from 1 to 7",
       [] { EXPECT_EQ(R.difference, 0); }},
      {"W.dmf -XD0.1n12k,0.5 -O out", "-XD0.1n12k,0.5: the pen must lie from 1 to 7",
       [] { EXPECT_EQ(DefineSettings.difference_pen, DefineSettingsRecord{}.difference_pen); }},
      {"part.nc -(1e300,0,100,100) -X6", "-(1e300,0,100,100): the window's corner must lie from "
       "-32768 to 32767",
       [] {
         EXPECT_EQ(SaveSettings.x, SaveSettingsRecord{}.x);
         EXPECT_EQ(R.placement_given, 0);
       }},
      {"part.nc -(0,0,100000,100000) -X6", "-(0,0,100000,100000): the window's size must lie from "
       "-32768 to 16384",
       [] { EXPECT_EQ(SaveSettings.wide, SaveSettingsRecord{}.wide); }},
      {"part.nc -F1000000 -X6", "-F1000000: the font height must lie from 0 to 200",
       [] { EXPECT_EQ(R.font_height, 0); }},
      {"part.nc -F-1 -X6", "-F-1: the font height must lie from 0 to 200", [] {}},
      {"part.nc -G1e20 -X6", "-G1e20: the processor must lie from -2147483648 to 2147483647",
       [] { EXPECT_EQ(R.ideal_processor, -1); }},
      {"part.nc -T t,2147483648 -X6", "-T t,2147483648: the tool number must lie from -2147483648 "
       "to 2147483647",
       [] { EXPECT_EQ(R.initial_tool, 0); }},
      // The first refusal is kept; the options after it are still read.
      {"part.nc -G1e20 -F1e9 -X6", "-G1e20: the processor must lie from -2147483648 to 2147483647",
       [] {
         EXPECT_EQ(R.run_mode, kBatchRunRequest);
         EXPECT_EQ(AppState.batch_mode, 1);
       }},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    reset_all_records();
    parse_command_line(c.text);
    EXPECT_EQ(R.refused, c.refused);
    EXPECT_EQ(R.pending, 0);
    c.expect();
  }
  // A very long option is cut in the refusal.
  reset_all_records();
  parse_command_line("part.nc -S(" + std::string(300, '0') + "1e300,0,0) -X6");
  EXPECT_EQ(R.refused.substr(0, 4), "-S(0");
  EXPECT_EQ(R.refused.substr(120, 5), "...: ");
}

// Text where a number belongs ("abc", "inf", "nan", a number that runs on into letters) is
// refused as that, the text named: the option, nothing stored or pending. So are a value
// left out of a list or missing after its option, an edit without its kind (it would save
// the work unedited), a run or simulator slot that does not exist, and an output name with
// no file name of its own.
TEST(CommandLine, TextThatIsNoNumberAndFormsWithoutTheirKindAreRefused) {
  JobFolder job;
  auto no_number = [](const char* option, const char* what, const char* text) {
    return std::string(option) + ": " + what + " \"" + text + "\" is not a number";
  };
  struct Refusal {
    const char* text;
    std::string refused;
  };
  const Refusal cases[] = {
      {"part.nc -S(0,0,abc) -X6", no_number("-S(0,0,abc)", "the control point", "abc")},
      {"part.nc -S(nan,0,0) -X6", no_number("-S(nan,0,0)", "the control point", "nan")},
      {"part.nc -S(0,0,inf) -X6", no_number("-S(0,0,inf)", "the control point", "inf")},
      {"part.nc -S(0,0,-inf) -X6", no_number("-S(0,0,-inf)", "the control point", "-inf")},
      {"part.nc -S(1,2,3mm) -X6", no_number("-S(1,2,3mm)", "the control point", "3mm")},
      // Two numbers where one belongs: the second is not dropped.
      {"part.nc -S(1 2,3,4) -X6", no_number("-S(1 2,3,4)", "the control point", "1 2")},
      {"part.nc -S(0x10,0,0) -X6", no_number("-S(0x10,0,0)", "the control point", "0x10")},
      // The first text that is no number is named.
      {"W.dmf -XMO(a,b,c) -O out", no_number("-XMO(a,b,c)", "the position", "a")},
      {"part.nc -P(inf,1) -X6", no_number("-P(inf,1)", "the work pitch", "inf")},
      {"part.nc -P(abc,1) -X6", no_number("-P(abc,1)", "the work pitch", "abc")},
      {"part.nc -P(0.5,x) -X6", no_number("-P(0.5,x)", "the move pitch", "x")},
      {"part.nc -Gabc -X6", no_number("-Gabc", "the processor", "abc")},
      {"part.nc -G 2x -X6", no_number("-G 2x", "the processor", "2x")},
      {"part.nc -Fnan -X6", no_number("-Fnan", "the font height", "nan")},
      {"part.nc -F12px -X6", no_number("-F12px", "the font height", "12px")},
      {"part.nc -T t,abc -X6", no_number("-T t,abc", "the tool number", "abc")},
      {"part.nc -(0,0,wide,100) -X6", no_number("-(0,0,wide,100)", "the window's size", "wide")},
      {"part.nc -(x,0,100,100) -X6", no_number("-(x,0,100,100)", "the window's corner", "x")},
      {"part.nc -D(100,80,30,0,0,abc) -X6",
       no_number("-D(100,80,30,0,0,abc)", "a corner of the work box", "abc")},
      {"-DX(0,nan,30) W.dmf -O out", no_number("-DX(0,nan,30)", "the swing centre", "nan")},
      {"-DY(0,0,ninety) W.dmf -O out", no_number("-DY(0,0,ninety)", "the swing angle", "ninety")},
      {"W.dmf -XOZabc -O out", no_number("-XOZabc", "the offset value", "abc")},
      {"W.dmf -XON1.5mm -O out", no_number("-XON1.5mm", "the offset value", "1.5mm")},
      {"W.dmf -XOH-inf -O out", no_number("-XOH-inf", "the offset value", "-inf")},
      {"W.dmf -XMS(1,inf,0) -O out", no_number("-XMS(1,inf,0)", "the shift", "inf")},
      {"W.dmf -XDabc -O out", no_number("-XDabc", "the difference margin", "abc")},
      {"W.dmf -XD0.1n,abc -O out", no_number("-XD0.1n,abc", "the emphasis range", "abc")},
      // A value left out of a list, or missing where its option needs one.
      {"part.nc -S(,,) -X6", "-S(,,): the control point must be written (x,y,z), value 1 is missing"},
      {"part.nc -S(+1,,.5e1) -X6",
       "-S(+1,,.5e1): the control point must be written (x,y,z), value 2 is missing"},
      {"part.nc -S(1,2, ) -X6", "-S(1,2,: the control point must be written (x,y,z), value 3 is missing"},
      {"part.nc -P(.25,) -X6", "-P(.25,): the pitches must be written (w,m), value 2 is missing"},
      {"part.nc -(0,0,,100) -X6",
       "-(0,0,,100): the window's placement must be written -(x,y,wide,height), value 3 is "
       "missing"},
      {"part.nc -D(,80,30,0,0,0) -X6",
       "-D(,80,30,0,0,0): the work box must be written (xmax,ymax,zmax,xmin,ymin,zmin), value 1 "
       "is missing"},
      {"part.nc -X6 -F", "-F: the font height is missing"},
      {"part.nc -F -X6", "-F: the font height is missing before -X6"},
      {"-G -X6 part.nc", "-G: the processor is missing before -X6"},
      {"part.nc -T t, -X6", "-T t,: the tool number is missing before -X6"},
      // Forms without their kind or with one that does not exist.
      {"W.dmf -XO -O out", "-XO: the offset kind must be Z, Z2, N, N2, N3, H, H2 or H3"},
      {"W.dmf -XO(0) -O out", "-XO(0): the offset kind must be Z, Z2, N, N2, N3, H, H2 or H3"},
      {"W.dmf -XOQ5 -O out", "-XOQ5: the offset kind must be Z, Z2, N, N2, N3, H, H2 or H3"},
      {"W.dmf -XA other -O out", "-XA: the merge must be H or L"},
      {"W.dmf -XMX(1,2,3) -O out", "-XMX(1,2,3): the move must be S or O"},
      {"W.dmf -XR6 -O out", "-XR6: the rotation must be 1, 2, 3, 4 or 5"},
      {"W.dmf -XR12 -O out", "-XR12: the rotation must be 1, 2, 3, 4 or 5"},
      {"W.dmf -XP8C -O out", "-XP8C: the paint edit must be P, C, 1C to 7C or AC"},
      {"W.dmf -XP3 -O out", "-XP3: the paint edit must be P, C, 1C to 7C or AC"},
      {"part.nc -X8", "-X8: the run must lie from 0 to 7"},
      {"part.nc -X4s4", "-X4s4: the simulator slot must be 1, 2 or 3"},
      {"part.nc -X6s0", "-X6s0: the simulator slot must be 1, 2 or 3"},
      {"part.nc -X4s12n", "-X4s12n: the simulator slot must be 1, 2 or 3"},
      // Output names with no file name of their own.
      {"W.dmf -O \"\"", "-O \"\": the output file name is empty"},
      {"W.dmf -O", "-O: the output file name is empty"},
      {"W.dmf -O outdir/", "-O outdir/: the output file name has no file name"},
      {"W.dmf -O .", "-O .: the output file name has no file name"},
      {"W.dmf -O sub/..", "-O sub/..: the output file name has no file name"},
      {"part.nc -X6 -O a/b/.", "-O a/b/.: the output file name has no file name"},
      // After a quoted name the binary and grid forms stand in lower case only.
      {"W.dmf -O \"a b.stl\",B", "-O \"a b.stl\",B: after a quoted output name only ,b or ,b2 "
       "(.STL) or ,z (.WRL) can follow, in lower case"},
      {"W.dmf -O \"a b.dmf\",b", "-O \"a b.dmf\",b: after a quoted output name only ,b or ,b2 "
       "(.STL) or ,z (.WRL) can follow, in lower case"},
      // An option where a file name belongs is no file name; neither is the end of the text.
      {"part.nc -X6 -O -V", "-O: the output file name is missing before -V"},
      {"-I -X6 part.nc", "-I: the INI file name is missing before -X6"},
      {"-IC  -X6 part.nc", "-IC: the colour file name is missing before -X6"},
      {"-T -X6 part.nc", "-T: the tool table's file name is missing before -X6"},
      {"-C -X6 part.nc", "-C: the controller file name is missing before -X6"},
      {"part.nc -X6 -M", "-M: the machine file name is empty"},
      {"-K -X6 part.nc", "-K: the basic model's file name is missing before -X6"},
      {"-D -O out", "-D: the work file name is missing before -O"},
      {"-DX(0,0,30) -O out", "-DX(0,0,30): the work file name is missing before -O"},
      {"-DPX101 -O out", "-DPX101: the work file name is missing before -O"},
      {"W.dmf -XAH -O out", "-XAH: the merge file name is missing before -O"},
      {"W.dmf -O out -XAL", "-XAL: the merge file name is empty"},
      {"W.dmf -O out -XAL \"\"", "-XAL \"\": the merge file name is empty"},
      // Lists with another count of values, without "(" or without ")".
      {"part.nc -S(0,0) -X6", "-S(0,0): the control point must be written (x,y,z)"},
      {"part.nc -S() -X6", "-S(): the control point must be written (x,y,z)"},
      {"part.nc -S(0,0,0,0) -X6", "-S(0,0,0,0): the control point must be written (x,y,z)"},
      {"part.nc -S(0,0,0 -X6", "-S(0,0,0: the control point must be written (x,y,z)"},
      {"part.nc -X6 -S(0,0,0", "-S(0,0,0: the control point must be written (x,y,z)"},
      {"part.nc -S 1,2,3 -X6", "-S 1,2,3: the control point must be written (x,y,z)"},
      {"part.nc -S -X6", "-S: the control point must be written (x,y,z)"},
      {"part.nc -P(0.5) -X6", "-P(0.5): the pitches must be written (w,m)"},
      {"part.nc -(0,0,100) -X6", "-(0,0,100): the window's placement must be written "
       "-(x,y,wide,height)"},
      {"part.nc -D(10,20 -X6",
       "-D(10,20: the work box must be written (xmax,ymax,zmax,xmin,ymin,zmin)"},
      {"-DZ(1,2) W.dmf -O out", "-DZ(1,2): the swing must be written (a,b,angle)"},
      {"W.dmf -XMS(1,2) -O out", "-XMS(1,2): the shift must be written (x,y,z)"},
      // Forms of -D and -X that do not exist.
      {"-DPQ W.dmf -O out", "-DPQ: the flip must be PX or PY"},
      {"-X -O out W.dmf", "-X: the request is missing"},
      {"W.dmf -O out -X", "-X: the request is missing"},
      {"-Xqvmod4 W.dmf -O out", "-Xqvmod4: the request must be a run 0 to 7, an edit O, A, M, R, "
       "P or D, or a work modifier's name (qvmod, qvmod1 to qvmod3)"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    reset_all_records();
    parse_command_line(c.text);
    EXPECT_EQ(R.refused, c.refused);
    EXPECT_EQ(R.pending, 0);
    EXPECT_EQ(R.control_point_given, 0);
    EXPECT_EQ(WorkModel.pitch, 0.0);
    EXPECT_EQ(R.ideal_processor, -1);
    EXPECT_EQ(R.font_height, 0);
    EXPECT_FLOAT_EQ(DefineSettings.offset_value, 0.0f);
  }
  // An empty argument after -O stays its name, so -O does not take the next option.
  const char* args[] = {"quarve", "part.nc", "-O", "", "-X6"};
  char* argv[5];
  for (int i = 0; i < 5; ++i) argv[i] = const_cast<char*>(args[i]);
  reset_all_records();
  parse_command_line(join_command_line(5, argv));
  EXPECT_EQ(R.refused, "-O \"\": the output file name is empty");
  EXPECT_EQ(R.run_mode, kBatchRunRequest);
}

// Requests that the end rules would drop (an edit without its work or output, a run or a
// report without NC data, an output after a selection only, or with both a work and NC
// data and no run, or with neither) and requests that cannot be carried out together (a
// run or a report beside an edit, two edits) are refused with the option that asked.
TEST(CommandLine, RequestsThatWouldBeDroppedAreRefused) {
  JobFolder job;
  struct Refusal {
    const char* text;
    const char* refused;
  };
  const Refusal cases[] = {
      {"W.dmf -XOZ1", "-XOZ1: a work edit needs an output file (-O)"},
      {"W.dmf -XR1", "-XR1: a work edit needs an output file (-O)"},
      {"W.dmf -XPP", "-XPP: a work edit needs an output file (-O)"},
      {"W.dmf -XD0.1h -K W.dmf", "-XD0.1h: a work edit needs an output file (-O)"},
      {"W.dmf part.nc -X4 -XR2", "-XR2: a work edit needs an output file (-O)"},
      {"-XR1 -O out", "-XR1: a work edit needs a work file (a bare name or -D)"},
      {"part.nc -XP3C -O out", "-XP3C: a work edit needs a work file (a bare name or -D)"},
      {"W.dmf part.nc -X4 -XR2 -O out", "-X4: no run is carried out with a work edit (-XR2)"},
      {"W.dmf -VA -XMS(1,2,3) -O out", "-VA: no report is made with a work edit (-XMS(1,2,3))"},
      {"W.dmf -XR1 -XPP -O out", "-XPP: only one work edit can be carried out (-XR1 is asked "
       "for too)"},
      {"W.dmf -XR1 -XR2 -O out", "-XR2: only one work edit can be carried out (-XR1 is asked "
       "for too)"},
      {"-X6", "-X6: a run needs NC data"},
      {"W.dmf -X0", "-X0: there are no NC data to select"},
      {"W.dmf -X1 -O out", "-X1: there are no NC data to select"},
      {"W.dmf -X 4s1 -O out", "-X 4s1: a run needs NC data"},
      {"W.dmf -V6", "-V6: a report needs NC data"},
      {"part.nc -X0 -O out", "-O out: -X0 runs nothing, so nothing is saved"},
      {"part.nc -X1 -O out.stl", "-O out.stl: -X1 runs nothing, so nothing is saved"},
      {"W.dmf part.nc -O out", "-O out: without a run the save takes a work file or NC data, not "
       "both"},
      {"-D(10,10,10,0,0,0) part.nc -O out", "-O out: without a run the save takes a work file or "
       "NC data, not both"},
      {"-O out", "-O out: there is no work to save (no work file, no NC data)"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    reset_all_records();
    parse_command_line(c.text);
    EXPECT_EQ(R.refused, c.refused);
    EXPECT_EQ(R.pending, 0);
  }
  // The edit that is refused still cancels the NC data and the run, as it is dropped.
  reset_all_records();
  parse_command_line("W.dmf part.nc -X4 -XR2");
  EXPECT_EQ(R.rotate_mode, 0);
  EXPECT_EQ(R.nc_given, 0);
  EXPECT_EQ(R.run_mode, kNoRunRequest);
  // What the replay carries out as asked stays: an edit with NC data named beside it (which
  // are ignored), a selection alone, a run, a conversion.
  for (const char* text : {"W.dmf part.nc -XOZ1 -O out", "part.nc -X1", "part.nc -X0 -V",
                           "W.dmf part.nc -X4 -O out", "W.dmf -O out", "part.nc -O out"}) {
    SCOPED_TRACE(text);
    reset_all_records();
    parse_command_line(text);
    EXPECT_EQ(R.refused, "");
    EXPECT_EQ(R.pending, 1);
  }
}

// The output's kind from the name's ending, without regard to case except for the letters
// after a quoted name; an ending no save writes is refused.
TEST(CommandLine, OutputKindsFollowTheirEndings) {
  JobFolder job;
  struct Kind {
    const char* output;
    int type;            // 0: refused
    const char* file;
  };
  const Kind kinds[] = {
      {"r", 1, "r.DMF"},
      {"r.dmf", 1, "r.dmf"},
      {"r.DmFz", 1, "r.DmFz"},
      {"dir.v2/r", 1, "dir.v2/r.DMF"},
      {".r", 1, ".r.DMF"},
      {"o.stl", 2, "o.stl"},
      {"o.stl,B", 3, "o.stl"},
      {"o.STL,b2", 4, "o.STL"},
      {"o.Stl,B2", 4, "o.Stl"},
      {"o.wrl", 5, "o.wrl"},
      {"o.WRL,Z", 6, "o.WRL"},
      {"\"a b.stl\",b", 3, "a b.stl"},
      {"\"a b.wrl\",z", 6, "a b.wrl"},
      {"\"a b.wrl,Z\"", 6, "a b.wrl"},
      {"o.xyz", 7, "o.xyz"},  // the saver plug-in's extension
      {"o.XYZ", 7, "o.XYZ"},
      {"o.abc", 0, ""},
      {"o.wrl,q", 0, ""},
      {"o.stl,z", 0, ""},
      {"o.wrl,b", 0, ""},
      {"o.dmf,b", 0, ""},
      {"o,b2", 0, ""},
      {"o,z", 0, ""},
      {"o.", 0, ""},
      {"\"a b.abc\"", 0, ""},
  };
  const std::string kinds_text =
      ": the output must end with .DMF, .DMFZ, .STL, .STL,b, .STL,b2, .WRL, .WRL,z or a saver "
      "plug-in's extension, or have no extension (.DMF is added)";
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.output);
    reset_all_records();
    SaverPluginTable.modules[0] = reinterpret_cast<void*>(1);
    SaverPluginTable.extensions[0] = ".xyz";
    parse_command_line(std::string("W.dmf -O ") + k.output);
    if (k.type == 0) {
      EXPECT_EQ(R.refused, std::string("-O ") + k.output + kinds_text);
      EXPECT_EQ(R.pending, 0);
      continue;
    }
    EXPECT_EQ(R.refused, "");
    EXPECT_EQ(R.output_type, k.type);
    EXPECT_EQ(R.output_file, k.file);
    EXPECT_EQ(R.pending, 1);
  }
  reset_all_records();
}

// A bare name that cannot be opened takes the following words only while a file's name can
// still begin with them: a command line of missing names costs two look-ups a word, where
// joining every following word costs one a pair of words. A joined name is classified again
// by its ending.
TEST(CommandLine, BareWordsJoinOnlyWhileAFileNameCanBeginSo) {
  TempDir dir;
  ScopedCwd cwd(dir.path);
  dir.write("my part.nc", "%\n%\n");
  std::filesystem::create_directories(dir.file("my dir"));
  dir.write("my dir/part 1.nc", "%\n%\n");
  dir.write("my work.dmf", "x");
  struct Join {
    const char* text;
    std::function<void()> expect;
  };
  const Join joins[] = {
      {"my part.nc -X6", [] { EXPECT_EQ(NcSelection.path, "my part.nc"); }},
      {"my dir/part 1.nc -X6", [] { EXPECT_EQ(NcSelection.path, "my dir/part 1.nc"); }},
      {"my work.dmf -O out.stl", [] {
         EXPECT_EQ(R.work_file, "my work.dmf");
         EXPECT_EQ(R.work_given, 1);
         EXPECT_EQ(R.nc_given, 0);
         EXPECT_EQ(R.output_type, 2);
       }},
      // "my " begins names, "my gone " none: "my" stays as written, "gone" is read after it.
      {"my gone -X6", [] {
         EXPECT_EQ(NcSelection.path, "gone");
         EXPECT_EQ(R.nc_given, 1);
       }},
      {"\"my\" part.nc -X6", [] { EXPECT_EQ(NcSelection.path, "part.nc"); }},  // quoted: whole
  };
  for (const Join& j : joins) {
    SCOPED_TRACE(j.text);
    reset_all_records();
    parse_command_line(j.text);
    j.expect();
    EXPECT_EQ(R.refused, "");
  }
  constexpr int kWords = 1600;
  std::string text;
  for (int w = 0; w < kWords; ++w) text += "gone" + std::to_string(w) + ".nc ";
  reset_all_records();
  parse_command_line(text + "-X6");
  EXPECT_EQ(NcSelection.path, "gone1599.nc");  // a later one replaces an earlier one
  EXPECT_EQ(R.run_mode, kBatchRunRequest);
  EXPECT_LE(R.name_lookups, 2 * kWords);
}

// An output name that is a folder where the save would write it (the work folder of the INI
// file for a bare name) is refused once the INI file was read: stderr, exit code 1.
TEST(CommandLine, AnOutputNameThatIsAFolderIsRefused) {
  TempDir dir;
  ScopedCwd cwd(dir.path);
  dir.write("W.dmf", "x");
  std::filesystem::create_directories(dir.file("outdir"));
  std::filesystem::create_directories(dir.file("works/inside.DMF"));
  struct Case {
    const char* text;
    const char* work_folder;
    const char* refused;  // "" accepted
  };
  const Case cases[] = {
      {"W.dmf -O outdir", "", "-O outdir: the output file name names a folder"},
      {"W.dmf -O ./outdir", "works/", "-O ./outdir: the output file name names a folder"},
      {"W.dmf -O inside", "works/", "-O inside: the output file name names a folder"},
      // The bare name goes to the work folder, where no such folder is.
      {"W.dmf -O outdir", "works/", ""},
      {"W.dmf -O out", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + c.work_folder);
    reset_all_records();
    parse_command_line(c.text);
    WorkFileNames.start_work_folder = c.work_folder;
    testing::internal::CaptureStderr();
    const int refused = refuse_out_of_range_command_line();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused, *c.refused ? 1 : 0);
    EXPECT_EQ(R.refused, c.refused);
    if (*c.refused) {
      EXPECT_EQ(err, std::string("quarve: ") + c.refused +
                         "; nothing on the command line is carried out.\n");
      EXPECT_EQ(AppState.exit_code, 1);
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
