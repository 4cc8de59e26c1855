// The tool-table and arbor-file readers against values derived by hand from the keyword
// rules (the shape formulas worked out in the comments).
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "config/defs_fixture.h"

#include "app/definition_loads.h"
#include "config/tool_table.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/view.h"

namespace {

// Pocket p is at index p, so MAGAZINE 1 is tool(1). These helpers look into the global table on
// each call and so show the result of the latest read.
const ToolRecord& tool(size_t p) { return ToolTable.tools[p]; }
const ToolLength& length(size_t p) { return ToolTable.lengths[p]; }
const ArborRecord& arbor(size_t p) { return ToolTable.arbors[p]; }
const ToolLimit& limit(size_t p) { return ToolTable.limits[p]; }
const ToolFeedTable& feeds(size_t p) { return ToolTable.feed_tables[p]; }

// One tool-table text with its checks. The aggregate's last member has a default, so most cases
// can leave the set-up out.
struct TtlCase {
  const char* name;
  std::string text;
  std::function<void()> check;
  // Runs after the records are reset and before the text is read, for cases that depend on a
  // setting or on the command line.
  std::function<void()> setup = [] {};
};

const TtlCase kCases[] = {
    {"MAGAZINE 0 ends the reading", "MAGAZINE 0\nMAGAZINE 1 BALL 10\n",
     [] { EXPECT_EQ(tool(1).defined, 0); }},
    {"a MAGAZINE above MAX MAGAZINE ends the reading",
     "MAGAZINE 2 BALL 4\nMAGAZINE 21 BALL 10\nMAGAZINE 3 BALL 6\n",
     [] {
       EXPECT_EQ(tool(2).defined, 1);
       EXPECT_EQ(tool(3).defined, 0);
       // Pocket 2 is the highest one read here, yet 11 is expected: small tables do not bring this
       // value below 11, while a pocket 15 does raise it to 15.
       EXPECT_EQ(ToolTable.highest_pocket, 11);
     }},
    {"a huge MAGAZINE number saturates and ends the reading", "MAGAZINE 1e30 BALL 3\n",
     [] { EXPECT_EQ(tool(1).defined, 0); }},
    {"the highest pocket", "MAGAZINE 15 FLAT 3\nMAGAZINE 4 FLAT 3\n",
     [] { EXPECT_EQ(ToolTable.highest_pocket, 15); }},
    {"BALL 10 with LENGTH 50 and ARBOR 30,40", "MAGAZINE 1 BALL 10\n LENGTH 50\n ARBOR 30,40\n",
     [] {
       EXPECT_EQ(tool(1).type, 1);
       // BALL gives only the diameter 10; radius and corner height are both half of it.
       EXPECT_EQ(tool(1).corner_radius, 5.0f);
       EXPECT_EQ(tool(1).corner_height, 5.0f);
       EXPECT_EQ(length(1).kind, 1);
       EXPECT_EQ(length(1).values[0], 50.0f);
       // The arbor is kept because the pocket also has a LENGTH. The same ARBOR line without one
       // is discarded, as the next case shows.
       EXPECT_EQ(arbor(1).present, 1);
       EXPECT_EQ(arbor(1).count, 1);
       EXPECT_EQ(arbor(1).diameters[0], 30.0f);
       EXPECT_EQ(arbor(1).lengths[0], 40.0f);
     }},
    {"without LENGTH the arbor goes", "MAGAZINE 1 BALL 10\n ARBOR 30,40\n",
     [] { EXPECT_EQ(arbor(1).present, 0); }},
    {"FLAT named KEGAKI is a scribing tool without length or arbor",
     "MAGAZINE 1 FLAT 2 \"KEGAKI-1\"\n LENGTH 30\n ARBOR 30,40\n",
     [] {
       // The quoted name overrides the keyword: FLAT would give type 2, but this name gives 99,
       // the type the KEGAKI keyword sets. The LENGTH and ARBOR lines that follow then have no
       // effect on the result.
       EXPECT_EQ(tool(1).type, 99);
       EXPECT_EQ(*tool(1).name, "KEGAKI-1");
       EXPECT_EQ(length(1).kind, 0);
       EXPECT_EQ(arbor(1).present, 0);
     }},
    {"LIMIT 50%: half the cross-section of D10", "MAGAZINE 1 BALL 10\n LIMIT 50%\n",
     [] {
       EXPECT_EQ(limit(1).kind, 1);
       // One value fills all four entries.
       for (float v : limit(1).values) EXPECT_FLOAT_EQ(v, 39.2699082f);  // 50 pi 100 / 400
     }},
    {"LIMIT with P directly behind", "MAGAZINE 1 BALL 10\n LIMITP 1,2,3,4\n",
     [] {
       // A P attached to the keyword adds 10 to the kind: LIMIT is 1 and LIMITP 11, LIMITS is 2
       // and LIMITSP 12.
       EXPECT_EQ(limit(1).kind, 11);
       EXPECT_EQ(limit(1).values, (std::array<float, 4>{1, 2, 3, 4}));
     }},
    {"a P after a blank is not attached", "MAGAZINE 1 BALL 10\n LIMIT P 1,2,3,4\n",
     [] {
       // The detached P is passed over on the way to the first number, so the values are the same
       // as with LIMITP and only the kind differs.
       EXPECT_EQ(limit(1).kind, 1);
       EXPECT_EQ(limit(1).values, (std::array<float, 4>{1, 2, 3, 4}));
     }},
    {"LIMITS and LIMITSP", "MAGAZINE 1 BALL 10\n LIMITS 5\nMAGAZINE 2 BALL 3\n LIMITSP 6\n",
     [] {
       EXPECT_EQ(limit(1).kind, 2);
       EXPECT_EQ(limit(1).values, (std::array<float, 4>{5, 5, 5, 5}));
       EXPECT_EQ(limit(2).kind, 12);
     }},
    {"per-value percentages", "MAGAZINE 1 BALL 10\n LIMIT 10,20%,30,40%\n",
     [] {
       EXPECT_FLOAT_EQ(limit(1).values[0], 10.0f);
       // Each value has its own per-cent sign. 10 and 30 are taken as they stand, while 20% and
       // 40% are parts of the cross-section of D10, 78.54.
       EXPECT_FLOAT_EQ(limit(1).values[1], 15.7079633f);  // 20 pi 100 / 400
       EXPECT_FLOAT_EQ(limit(1).values[2], 30.0f);
       EXPECT_FLOAT_EQ(limit(1).values[3], 31.4159265f);
     }},
    {"a per-cent LIMIT before the shape has no diameter", "MAGAZINE 1 LIMIT 50% BALL 10\n",
     [] {
       // The percentage is worked out as soon as it is read, when the diameter is still 0, and
       // BALL further along the line does not correct it.
       EXPECT_EQ(limit(1).values, (std::array<float, 4>{}));
       EXPECT_EQ(tool(1).diameter, 10.0f);
     }},
    {"OPT-F V with two thresholds", "MAGAZINE 1 BALL 10\n OPT-F V 100,2000,200,1500,300\n",
     [] {
       // The index is the kind of feed table: 0 for the general one, 1 for V, 2 for U and 3 for D.
       EXPECT_EQ(feeds(1).defined, (std::array<int32_t, 4>{0, 1, 0, 0}));
       // Feeds and thresholds alternate, beginning and ending with a feed. Five numbers give three
       // feeds and two thresholds, and the count is that of the thresholds.
       EXPECT_EQ(feeds(1).count[1], 2);
       EXPECT_EQ(feeds(1).feeds[1][0], 100.0f);
       EXPECT_EQ(feeds(1).feeds[1][1], 200.0f);
       EXPECT_EQ(feeds(1).feeds[1][2], 300.0f);
       EXPECT_EQ(feeds(1).thresholds[1][0], 2000.0f);
       EXPECT_EQ(feeds(1).thresholds[1][1], 1500.0f);
     }},
    {"a general OPT-F keeps its first digit", "MAGAZINE 1 BALL 10\n OPT-F 100,2000,200\n",
     [] {
       EXPECT_EQ(feeds(1).defined[0], 1);
       EXPECT_EQ(feeds(1).count[0], 1);
       // Where the other forms have a letter to step over, this one has the first digit of its
       // number. Skipping it as well would read 00 and give a feed of 0.
       EXPECT_EQ(feeds(1).feeds[0][0], 100.0f);
       EXPECT_EQ(feeds(1).feeds[0][1], 200.0f);
     }},
    {"OPT-F down-cut and up-cut; a threshold without feed is not counted",
     "MAGAZINE 1 BALL 10\n OPT-F D 50\n OPT-F u 10,5,20,7\n",
     [] {
       EXPECT_EQ(feeds(1).defined, (std::array<int32_t, 4>{0, 0, 1, 1}));
       EXPECT_EQ(feeds(1).feeds[3][0], 50.0f);
       // The list 10,5,20,7 has a threshold 7 with no feed behind it. It is stored in its slot,
       // but only the pair 5 and 20 is counted. The small u works like a capital one.
       EXPECT_EQ(feeds(1).count[2], 1);
       EXPECT_EQ(feeds(1).thresholds[2][1], 7.0f);
     }},
    {"CUTTER rules: ball, flat, bull",
     "MAGAZINE 1 CUTTER 10,5,0,0,0,0,20\nMAGAZINE 2 CUTTER 10,0,0,0,0,0,20\n"
     "MAGAZINE 3 CUTTER 10,2,0,0,0,0,20\n",
     [] {
       // The type follows from the corner radius alone here: half the diameter makes a ball, 0 a
       // flat tool, and 2 in between a bull nose.
       EXPECT_EQ(tool(1).type, 1);
       EXPECT_EQ(tool(2).type, 2);
       EXPECT_EQ(tool(3).type, 3);
       EXPECT_EQ(tool(1).edge_length, 20.0f);
     }},
    {"CUTTER as a taper ball: D = 2R(cos 5 + sin 5 tan 5 - tan 5) = 5.497987",
     "MAGAZINE 1 CUTTER 5.497987,3,0,3,0,5,40\n", [] { EXPECT_EQ(tool(1).type, 4); }},
    {"CUTTER with a bottom angle and limits", "MAGAZINE 1 CUTTER 10,1,4,1,10;6,3;14,30 \"T\"\n",
     [] {
       const ToolRecord& t = tool(1);
       // The numbers fit none of the plain shapes, so the type is 0. The values behind semicolons
       // are limits that belong to the angle before them: 10;6 is the bottom angle with its limit
       // and 3;14 the side angle with its limit, followed by the edge length 30.
       EXPECT_EQ(t.type, 0);
       EXPECT_EQ(t.bottom_angle, 10.0f);
       EXPECT_EQ(t.bottom_limit, 6.0f);
       EXPECT_EQ(t.side_angle, 3.0f);
       EXPECT_EQ(t.edge_length, 30.0f);
       // upper = 2 (5 + (30 - 5 tan 10) tan 3) = 13.052058 < 14
       EXPECT_NEAR(t.taper_limit, 13.052058, 1e-4);
       EXPECT_EQ(*t.name, "T");
     }},
    {"CUTTER without a bottom angle reads no bottom limit",
     "MAGAZINE 1 CUTTER 10,1,4,1,0;7,3;1,30\n",
     [] {
       // The 7 is passed over because the bottom angle is 0, and reading goes on correctly with
       // the side angle 3.
       EXPECT_EQ(tool(1).bottom_limit, 0.0f);
       EXPECT_EQ(tool(1).side_angle, 3.0f);
       // lower = 2 (5 + sin 3 / tan 46.5) = 10.099330 > 1
       EXPECT_NEAR(tool(1).taper_limit, 10.099330, 1e-4);
     }},
    {"TAPERBALL R3 at 5 degrees", "MAGAZINE 1 TAPERBALL 3,5;12,40 \"TB\"\n",
     [] {
       const ToolRecord& t = tool(1);
       EXPECT_EQ(t.type, 4);
       // The file gives radius and angle only. The diameter comes from the same formula as in the
       // CUTTER case above, which is why that one has to be written as 5.497987 to be taken for a
       // taper ball.
       EXPECT_NEAR(t.diameter, 5.497987, 1e-5);
       EXPECT_EQ(t.corner_radius, 3.0f);
       EXPECT_EQ(t.side_angle, 5.0f);
       EXPECT_EQ(t.taper_limit, 12.0f);  // between lower 5.98 and upper 12.50
       EXPECT_EQ(t.edge_length, 40.0f);
       EXPECT_EQ(*t.name, "TB");
     }},
    {"a side angle of 90 or more is no taper",
     "MAGAZINE 1 TAPERBALL 3,90;12,40\nMAGAZINE 2 CUTTER 10,5,0,0,0,95;20,30\n"
     "MAGAZINE 3 TAPERBALL 3,-120,40\nMAGAZINE 4 TAPERBALL 2,89.9,40\n",
     [] {
       // tan grows without bound towards 90 degrees, so such an angle is replaced by 0 and its
       // limit is dropped. The diameter is then simply 2R = 6, and the tool remains a taper ball
       // by its keyword.
       EXPECT_EQ(tool(1).side_angle, 0.0f);
       EXPECT_EQ(tool(1).taper_limit, 0.0f);
       EXPECT_EQ(tool(1).diameter, 6.0f);
       EXPECT_EQ(tool(1).type, 4);
       EXPECT_EQ(tool(2).side_angle, 0.0f);
       EXPECT_EQ(tool(2).taper_limit, 0.0f);
       // With the angle of 95 dropped, only D10 and R5 are left, which is a plain ball.
       EXPECT_EQ(tool(2).type, 1);
       // A large negative angle is refused too; -120 gives the same 6 as no angle.
       EXPECT_EQ(tool(3).diameter, 6.0f);
       // 89.9 is still accepted, and the formula must give a finite diameter that close to the
       // limit.
       EXPECT_TRUE(std::isfinite(tool(4).diameter));
       EXPECT_EQ(tool(4).side_angle, 89.9f);
     }},
    {"BULL with a positive, zero and negative radius",
     "MAGAZINE 1 BULL 16,2,35\nMAGAZINE 2 BULL 10,0,20\nMAGAZINE 3 BULL 10,-2,20\n",
     [] {
       EXPECT_EQ(tool(1).type, 3);
       EXPECT_EQ(tool(1).corner_height, 2.0f);
       // Half the diameter less the radius: 16 / 2 - 2 = 6.
       EXPECT_EQ(tool(1).corner_offset, 6.0f);
       EXPECT_EQ(tool(2).type, 2);
       // A negative radius makes no bull nose. The radius keeps its sign, the corner height takes
       // its size without the sign, and the offset is 0.
       EXPECT_EQ(tool(3).type, 0);
       EXPECT_EQ(tool(3).corner_radius, -2.0f);
       EXPECT_EQ(tool(3).corner_height, 2.0f);
       EXPECT_EQ(tool(3).corner_offset, 0.0f);
     }},
    {"KEGAKI, VERTICAL, OVALR, OVAL",
     "MAGAZINE 1 KEGAKI 0.5,1\nMAGAZINE 2 VERTICAL 10,1.5,20\nMAGAZINE 3 OVALR 10,2,3,1,20\n"
     "MAGAZINE 4 OVAL 10,2,3,25\n",
     [] {
       EXPECT_EQ(tool(1).type, 99);
       EXPECT_EQ(tool(2).type, 5);
       EXPECT_EQ(tool(2).tip_width, 1.5f);
       EXPECT_EQ(tool(2).edge_length, 20.0f);
       EXPECT_EQ(tool(3).type, 6);
       EXPECT_EQ(tool(3).corner_height, 2.0f);
       EXPECT_EQ(tool(3).corner_offset, 3.0f);
       // OVALR has a radius in front of the edge length and OVAL does not. Read as OVAL, the
       // fourth number 1 would become the edge length, so the longer keyword must be told apart
       // from the shorter one it begins with.
       EXPECT_EQ(tool(3).corner_radius, 1.0f);
       EXPECT_EQ(tool(3).edge_length, 20.0f);
       EXPECT_EQ(tool(4).type, 6);
       EXPECT_EQ(tool(4).corner_radius, 0.0f);
       EXPECT_EQ(tool(4).edge_length, 25.0f);
     }},
    {"T-THROW",
     "MAGAZINE 1 T-THROW 20,3,5,1,1\nMAGAZINE 2 T-THROW 10,8,5\nMAGAZINE 3 T-THROW 10,8,0\n",
     [] {
       EXPECT_EQ(tool(1).type, 3);
       // The edge length in the file is 3, less than the radius 5, and an edge cannot be shorter
       // than its corner.
       EXPECT_EQ(tool(1).edge_length, 5.0f);  // raised to R
       EXPECT_EQ(tool(1).corner_height, 5.0f);
       EXPECT_EQ(tool(1).corner_offset, 5.0f);
       // R5 on D10 leaves no flat part, so this is a ball, and its edge length 8 needs no raising.
       // With R0 the third tool is flat.
       EXPECT_EQ(tool(2).type, 1);
       EXPECT_EQ(tool(2).edge_length, 8.0f);
       EXPECT_EQ(tool(3).type, 2);
     }},
    {"RADIUS: corner offset 10 - 4 - sqrt(16 - 1)",
     "MAGAZINE 1 RADIUS 20,4,3\nMAGAZINE 2 RADIUS 20,4,5\n",
     [] {
       EXPECT_EQ(tool(1).type, 9);
       // 6 - 3.872983 = 2.127017.
       EXPECT_NEAR(tool(1).corner_offset, 2.127017, 1e-5);
       EXPECT_EQ(tool(1).edge_length, 4.0f);
       // The third number 5 is larger than the radius 4. The result is then 10 - 4 - 4 = 2, as if
       // nothing were taken off inside the root.
       EXPECT_EQ(tool(2).corner_offset, 2.0f);
     }},
    {"LENGTH kinds by tool type",
     "MAGAZINE 1 VERTICAL 10,1,20\n LENGTH2A 1,2,3,4\nMAGAZINE 2 BALL 10\n LENGTH2A 1,2,3,4\n"
     "MAGAZINE 3 BALL 10\n LENGTH3A 1,2,3,4,5,6\nMAGAZINE 4 RADIUS 20,4,3\n LENGTH3A 1\n"
     "MAGAZINE 5 BALL 10\n LENGTH3 1\nMAGAZINE 6 BALL 10\n LENGTH2 1\n",
     [] {
       // The A form adds 10 to the kind for a ball, giving 12 and 13, but not for VERTICAL with
       // LENGTH2A or RADIUS with LENGTH3A, which keep 2 and 3.
       EXPECT_EQ(length(1).kind, 2);
       // The fourth number of LENGTH2A goes into the last slot and the two between stay 0, while
       // LENGTH3A fills all six in order.
       EXPECT_EQ(length(1).values, (std::array<float, 6>{1, 2, 3, 0, 0, 4}));
       EXPECT_EQ(length(2).kind, 12);
       EXPECT_EQ(length(3).kind, 13);
       EXPECT_EQ(length(3).values, (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
       EXPECT_EQ(length(4).kind, 3);
       EXPECT_EQ(length(5).kind, 3);
       EXPECT_EQ(length(6).kind, 2);
     }},
    {"a LENGTH before the shape sees no type", "MAGAZINE 1 LENGTH2A 1,2,3,4 VERTICAL 10,1,20\n",
     [] {
       EXPECT_EQ(tool(1).type, 5);
       // The kind is fixed when LENGTH2A is read. VERTICAL comes later on the line, so the kind is
       // 12 and not the 2 of the case above.
       EXPECT_EQ(length(1).kind, 12);
     }},
    {"a keyword inside a word", "MAGAZINE 1 XBALL 10\n", [] { EXPECT_EQ(tool(1).type, 1); }},
    {"quoted names are not scanned", "MAGAZINE 1 BALL 10,20 \"LENGTH 99\" LENGTH 5\n",
     [] {
       // The name is taken together with the shape, and the keyword search starts again behind its
       // closing quote. Only the second LENGTH counts.
       EXPECT_EQ(*tool(1).name, "LENGTH 99");
       EXPECT_EQ(length(1).kind, 1);
       EXPECT_EQ(length(1).values[0], 5.0f);
     }},
    {"nothing between the last value and the name is scanned",
     "MAGAZINE 1 BALL 10,20 LENGTH 7 \"N\"\n",
     [] {
       EXPECT_EQ(*tool(1).name, "N");
       // The search for the opening quote runs from the last value straight across LENGTH 7, so
       // that keyword is never seen.
       EXPECT_EQ(length(1).kind, 0);
     }},
    {"ATL in a pocket ends the line", "MAGAZINE 1 BALL 10\n LENGTH 50\n ATL arb.atl PEN 3\n",
     [] {
       // Everything behind ATL belongs to the file name, so PEN 3 on the same line is not read as
       // a keyword.
       EXPECT_EQ(ToolTable.pens[1], 0);
       EXPECT_EQ(arbor(1).present, 0);
       EXPECT_EQ(DefinitionFiles.atl_state, 0);
     }},
    {"NAME= ends the line", "MAGAZINE 1 BALL 10\n NAME= x PEN 3\n",
     [] { EXPECT_EQ(ToolTable.pens[1], 0); }},
    {"arbor lists end differently",
     "MAGAZINE 1 BALL 1\n LENGTH 5 ARBOR 30,40,0,50\nMAGAZINE 2 BALL 1\n LENGTH 5\n"
     " ARBOR2 30,40,50,0,0,60\nMAGAZINE 3 BALL 1\n LENGTH 5\n ARBOR3 20,30,1e20,32,0,0,0\n"
     "MAGAZINE 4 BALL 1\n LENGTH 5\n ARBOR 1,1,2,2,3,3,4,4,5,5,6,6,7,7,8,8,9,9,10,10,11,11,12\n",
     [] {
       EXPECT_EQ(arbor(1).kind, 0);
       // The pair 0,50 has no diameter and is not counted, so only 30,40 remains.
       EXPECT_EQ(arbor(1).count, 1);
       EXPECT_EQ(arbor(2).kind, 1);
       // Here the pair 50,0 has a diameter but no length and is not counted either, nor is the
       // 0,60 behind it.
       EXPECT_EQ(arbor(2).count, 1);
       EXPECT_EQ(arbor(2).diameters[0], 30.0f);
       EXPECT_EQ(arbor(2).lengths[0], 40.0f);
       EXPECT_EQ(arbor(3).kind, 2);
       EXPECT_EQ(arbor(3).count, 1);
       EXPECT_EQ(arbor(3).diameters[0], 20.0f);
       // ARBOR3 takes three numbers a step: diameter, length and taper flag. The 32 opens a second
       // step whose length is 0. It is not counted, but its diameter stays stored behind the
       // counted one.
       EXPECT_EQ(arbor(3).diameters[1], 32.0f);
       // 1e20 does not fit an int, so it stops at the largest int value.
       EXPECT_EQ(arbor(3).taper_flags[0], INT_MAX);
       // Eleven full pairs and a lone 12 are given; ten pairs are the most that are kept, with
       // 10,10 as the last.
       EXPECT_EQ(arbor(4).count, 10);
       EXPECT_EQ(arbor(4).lengths[9], 10.0f);
     }},
    {"the default arbor goes to every pocket that names none",
     "ARBOR 40,30\nMAGAZINE 1 BALL 10\n LENGTH 50\nMAGAZINE 2 BALL 6\n LENGTH 40 ARBOR2 20,10\n",
     [] {
       EXPECT_EQ(ToolTable.default_arbor.present, 1);
       // An ARBOR ahead of the first MAGAZINE becomes the default. Pocket 1 names no arbor and
       // receives it, while pocket 2 keeps its own ARBOR2. Both have a LENGTH, without which a
       // pocket loses its arbor.
       EXPECT_EQ(arbor(1).present, 1);
       EXPECT_EQ(arbor(1).diameters[0], 40.0f);
       EXPECT_EQ(arbor(2).kind, 1);
       EXPECT_EQ(arbor(2).diameters[0], 20.0f);
     }},
    {"PEN is cut and clamped, SHIFT read",
     "MAGAZINE 1 BALL 1\n PEN -3\nMAGAZINE 2 BALL 1\n PEN 12\nMAGAZINE 3 BALL 1\n PEN 3.9\n"
     "MAGAZINE 4 BALL 1\n PEN 1e30 SHIFT 2.5\n",
     [] {
       // Pens run from 0 to 7. Fractions are cut and not rounded, so 3.9 gives 3, and 1e30 must
       // end at 7 although it does not fit an int.
       EXPECT_EQ(ToolTable.pens[1], 0);
       EXPECT_EQ(ToolTable.pens[2], 7);
       EXPECT_EQ(ToolTable.pens[3], 3);
       EXPECT_EQ(ToolTable.pens[4], 7);
       EXPECT_EQ(ToolTable.shifts[4], 2.5f);
     }},
    {"an I line after the pockets", "MAGAZINE 1 BALL 1\nMAGAZINE 5 BALL 2\n PEN 4\nI 5\n",
     [] {
       EXPECT_EQ(CurrentTool.number, 5);
       EXPECT_EQ(CurrentTool.selected_number, 5);
       EXPECT_EQ(CurrentTool.tool.diameter, 2.0f);
       EXPECT_EQ(CurrentTool.pen, 4);
       EXPECT_EQ(CurrentTool.pen_byte, 8);
     }},
    {"I 500 and I -1 are no pockets", "I 3\nI 500\nI -1\ni 4\nI 1e30\nMAGAZINE 3 BALL 2\n",
     [] { EXPECT_EQ(CurrentTool.number, 3); }},
    {"a line longer than 1023 bytes is read in chunks",
     "MAGAZINE 1 BALL 10\n" + std::string(1100, ' ') + "PEN 3\n",
     [] { EXPECT_EQ(ToolTable.pens[1], 3); }},
    {"BALL-CENTER adds R to balls and taper balls",
     "MAGAZINE 1 BALL 10\n SHIFT 1\nMAGAZINE 2 TAPERBALL 3,5,40\nMAGAZINE 3 FLAT 10\n SHIFT 1\n",
     [] {
       // The radius 5 is added to the SHIFT of 1. Pocket 2 has no SHIFT and gets just its R3, and
       // the flat tool keeps its 1.
       EXPECT_EQ(ToolTable.shifts[1], 6.0f);
       EXPECT_EQ(ToolTable.shifts[2], 3.0f);
       EXPECT_EQ(ToolTable.shifts[3], 1.0f);
       // The current tool must show the corrected shift, so the radius has to be added before the
       // pocket is copied to it.
       EXPECT_EQ(CurrentTool.shift, 6.0f);
     },
     [] { DefineSettings.tool_base_point = 1; }},
    {"LENGTH-TOP adds the protrusion", "MAGAZINE 1 BALL 10\n SHIFT 2 LENGTH 60\n",
     [] { EXPECT_EQ(ToolTable.shifts[1], 62.0f); }, [] { DefineSettings.tool_base_point = 3; }},
    {"the command line's tool", "I 2\nMAGAZINE 3 BALL 7\n",
     [] {
       // The tool from the command line wins over the I 2 in the file.
       EXPECT_EQ(CurrentTool.number, 3);
       EXPECT_EQ(CurrentTool.tool.diameter, 7.0f);
     },
     [] { CommandLineRequest.initial_tool = 3; }},
    {"a command-line tool beyond MAX MAGAZINE is ignored", "I 2\nMAGAZINE 3 BALL 7\n",
     [] { EXPECT_EQ(CurrentTool.number, 2); }, [] { CommandLineRequest.initial_tool = 500; }},
};

class ToolTableFile : public DefinitionsTest {};

TEST_F(ToolTableFile, KeywordRules) {
  for (const TtlCase& c : kCases) {
    SCOPED_TRACE(c.name);
    reset_definition_records();
    c.setup();
    ASSERT_EQ(read_ttl(c.text), 1);
    EXPECT_EQ(DefinitionFiles.ttl_state, 1);
    c.check();
  }
}

// Each read starts from reset pockets; a missing table leaves them reset and makes no
// tool current.
TEST_F(ToolTableFile, ResetAndMissingFile) {
  // Fills every kind of pocket data that is checked below, so that anything surviving the second
  // read would show.
  ASSERT_EQ(read_ttl("I 2\nMAGAZINE 2 BALL 8 \"B8\"\n LENGTH 40 SHIFT 1 PEN 2\n LIMIT 5\n"), 1);
  EXPECT_EQ(*CurrentTool.tool.name, "B8");
  // The table's write time is kept together with its path, so it must be the time of the file just
  // read.
  EXPECT_EQ(DefinitionFiles.ttl_time, file_write_time_ns(DefinitionFiles.ttl_path));
  EXPECT_EQ(ToolDisplay.state, 0);
  // Pocket 2 is left out of the new text. Its empty values afterwards can only come from the reset
  // at the start of the read.
  write("test.ttl", "MAGAZINE 3 FLAT 4\n");
  ASSERT_EQ(load_tool_table(), 1);
  EXPECT_EQ(tool(2).defined, 0);
  EXPECT_FALSE(tool(2).name.has_value());
  EXPECT_EQ(length(2).values[0], 0.0f);
  EXPECT_EQ(limit(2).kind, 0);
  EXPECT_EQ(ToolTable.shifts[2], 0.0f);
  EXPECT_EQ(CurrentTool.number, 1);

  ASSERT_EQ(read_ttl("I 3\nMAGAZINE 3 FLAT 4 \"F4\"\n"), 1);
  DefinitionFiles.ttl_path = dir.file("missing.ttl");
  EXPECT_EQ(load_tool_table(), -1);
  EXPECT_EQ(DefinitionFiles.ttl_state, -1);
  EXPECT_EQ(tool(3).defined, 0);
  // Only the number goes back to 1; the tool data still describes pocket 3 of the last good table.
  EXPECT_EQ(CurrentTool.number, 1);
  EXPECT_EQ(*CurrentTool.tool.name, "F4");  // the current tool is not touched
  EXPECT_TRUE(SideEffects.boxes.empty());
}

// Arbor files: a bare name is looked for beside the tool table (also in another case), the
// state is 0 without one, 1 when read and -1 when it is missing.
TEST_F(ToolTableFile, ArborFiles) {
  // The files lie in a subfolder, not in the current one, so a bare name is found only if the
  // reader looks in the tool table's own folder.
  std::filesystem::create_directory(dir.file("defs"));
  // The first line is a remark. The ARBOR3 line is the one used; the ARBOR behind it must not
  // replace it, which the kind 2 below confirms.
  dir.write("defs/holder.atl", "# a holder\nARBOR3 20,30,1,32,0,0,0\nARBOR 1,1\n");
  DefineSettings.max_magazine = 20;
  ASSERT_EQ(alloc_tool_table(), 1);
  struct ArborCase {
    const char* name;
    std::string table;
    int state;
    // Applies to the default arbor and to pocket 1 alike, since that pocket has a LENGTH but names
    // no arbor of its own.
    int present;
  };
  const ArborCase cases[] = {
      {"no ATL", "MAGAZINE 1 BALL 3\n LENGTH 9\n", 0, 0},
      {"beside the tool table", "ATL holder.atl\nMAGAZINE 1 BALL 3\n LENGTH 9\n", 1, 1},
      {"another case, after a full-width blank",
       "ATL\x81\x40HOLDER.ATL \nMAGAZINE 1 BALL 3\n LENGTH 9\n", 1, 1},
      {"missing", "ATL = nothing.atl\nMAGAZINE 1 BALL 3\n LENGTH 9\n", -1, 0},
      {"a path is taken as it stands", "ATL defs/holder.atl\nMAGAZINE 1 BALL 3\n LENGTH 9\n", 1, 1},
  };
  for (const ArborCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears path, state and time left by the previous case. It has to come before ttl_path is
    // set, which it would otherwise wipe.
    DefinitionFiles = {};
    DefinitionFiles.ttl_path = write("defs/t.ttl", c.table);
    ASSERT_EQ(load_tool_table(), 1);
    EXPECT_EQ(DefinitionFiles.atl_state, c.state);
    EXPECT_EQ(ToolTable.default_arbor.present, c.present);
    EXPECT_EQ(arbor(1).present, c.present);
    if (c.present) {
      EXPECT_EQ(arbor(1).kind, 2);
      EXPECT_EQ(arbor(1).count, 1);
      EXPECT_EQ(arbor(1).diameters[1], 32.0f);
      EXPECT_EQ(arbor(1).taper_flags[0], 1);
      // The recorded path carries the name as it is on disk, also in the case whose table spells
      // it HOLDER.ATL.
      EXPECT_EQ(std::filesystem::path(DefinitionFiles.atl_path).filename(), "holder.atl");
      EXPECT_EQ(DefinitionFiles.atl_time, file_write_time_ns(DefinitionFiles.atl_path));
    }
  }

  // In a pocket the arbor file fills that pocket only and leaves the state alone.
  DefinitionFiles = {};
  DefinitionFiles.ttl_path = write("defs/t.ttl", "MAGAZINE 2 BALL 3\n LENGTH 9\n ATL holder.atl\n");
  ASSERT_EQ(load_tool_table(), 1);
  // The arbor arrives in pocket 2 itself, although no default arbor was given ahead of the
  // pockets.
  EXPECT_EQ(arbor(2).kind, 2);
  EXPECT_EQ(DefinitionFiles.atl_state, 0);
  EXPECT_EQ(DefinitionFiles.atl_path, "");
}

// Each entry breaks off where the reader would expect a number, a name, a closing quote or a path.
// As the text also ends there, the scan has to stop at the end of the string, and the table must
// still count as read.
TEST_F(ToolTableFile, EveryKeywordAloneOnALastLineWithoutLineEnd) {
  const char* const kWords[] = {"CUTTER",
                                "CUTTER 1,2,3,4,5;",
                                "BALL",
                                "BALL 1,2 \"",
                                "FLAT",
                                "BULL",
                                "KEGAKI",
                                "TAPERBALL",
                                "TAPERBALL 1,2;",
                                "VERTICAL",
                                "OVALR",
                                "OVAL",
                                "T-THROW",
                                "RADIUS",
                                "LENGTH2A",
                                "LENGTH2",
                                "LENGTH3A",
                                "LENGTH3",
                                "LENGTH",
                                "ARBOR3",
                                "ARBOR3 1,",
                                "ARBOR2",
                                "ARBOR",
                                "ATL",
                                "ATL ",
                                "SHIFT",
                                "PEN",
                                "LIMITS",
                                "LIMITSP",
                                "LIMIT",
                                "LIMITP",
                                "LIMIT 5,",
                                "LIMIT 5%",
                                "OPT-F",
                                "OPT-F ",
                                "OPT-F V",
                                "OPT-F 1,",
                                "NAME=",
                                "I",
                                "#",
                                "MAGAZINE",
                                "\""};
  for (const char* w : kWords) {
    SCOPED_TRACE(w);
    // Four places for each word: on a line of its own inside a pocket, behind the pocket number,
    // with no pocket open, and glued to the last digit of a shape, such as "BALL 1PEN". The last
    // one makes the number reader stop directly at a keyword.
    for (const std::string& text : {std::string("MAGAZINE 1\n") + w, std::string("MAGAZINE 1 ") + w,
                                    std::string(w), std::string("MAGAZINE 1 BALL 1") + w}) {
      // Needed for every text, because one word is tried four times and a pocket left from one
      // text would carry over into the next.
      reset_definition_records();
      EXPECT_EQ(read_ttl(text), 1);
    }
  }
}

}  // namespace
