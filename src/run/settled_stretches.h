// Stretches of sub-steps of a line, arc or helix that runs nearly straight along the tool
// axis, over which the walk of the sub-steps one by one can be passed over: going down,
// one cut at the stretch's last sub-step leaves what cutting each of them leaves; going up,
// none of them cuts anything.
//
// A stretch from sub-step i (i - 1 cut, whether on its own or as the end of a stretch) to
// e holds when, over sub-steps i - 1 to e, the node rectangle of the cut stays the same,
// every node in it stays inside the cutting part or outside it, and at every node inside it
// the tool's height moves the same way as its tip by at least a sub-step's rise less the
// profile's change there. Then, going down, each node ends at the lowest tool height, the
// one at e; a node's last cut falls within the last few sub-steps (where single precision
// still tells their heights apart), over which its cell's cut-direction bits must stay the
// same, unless it is surely cut at e again (the tool's height over it falls by more than
// two steps of single precision at every sub-step, or, a flat part, e is the first sub-step
// at the last height), or else its own last cut (the first sub-step at its height at e)
// gives it the bits the cut at e gives; and no cut finds a node above the edge's end, since every node stands no higher
// than the tool left it one sub-step before. Going up, no tool height lies below what the
// one at i - 1 left. Every bound is taken on the values as they are computed, so that the
// result is bit-identical to the walk.
//
// The tests bound where the tips lie (a line by its end tips, an arc also by the part of
// its circle between their angles); where the bounds leave a node or an edge of the node
// rectangle undecided, the stretch is halved, down to short parts whose tips are taken
// one by one, a bounded count of them per search. So finding a stretch costs about the
// log of its length, and a move's cost does not grow with how far it falls.
#pragma once
#include <array>

#include "engine/tool_profile.h"

// The set-up of the current move's stretches (settled_stretches_of_move).
struct SettledStretches {
  bool on = false;          // stretches are looked for
  bool rising = false;      // the tip goes up: a stretch cuts nothing
  bool arc = false;
  bool bits = false;        // the cells keep their cut-direction bits (not the fast run)
  // Going down at rapid feed with its check pausing ("INTERFERENCE" STOP): every cut that
  // lowers a node alarms alike and records the interference point, and the run goes on.
  bool pausing = false;
  bool edge_check = false;  // the edge length is checked, stopping or pausing
  double least_rise = 0.0, most_rise = 0.0;  // of the tip along Z per sub-step, as computed
  double edge_length = 0.0;
  // A line: each sub-step's move in X and Y lies within these (exactly 0 on an axis it
  // does not move along).
  std::array<double, 2> move_lo{}, move_hi{};
  // An arc: two sub-steps lie at most plan_step apart in plan per sub-step between them,
  // their moves differ by at most turn per sub-step between them, and a computed position
  // lies within rounding of the exact one.
  double plan_step = 0.0, turn = 0.0, rounding = 0.0;
  // An arc whose radius keeps its sign: a node's distance follows the angle. Its centre in
  // tip coordinates, its radius at the start and the end (by the start direction's length)
  // and the angle of its start direction.
  bool circle = false;
  double centre_x = 0.0, centre_y = 0.0, radius_0 = 0.0, radius_1 = 0.0, phase = 0.0;
  // The most a tip, as computed, lies from the line or circle it follows.
  double tip_error = 0.0;
  CuttingPart part{};
  double edge_sq = 0.0;
  bool flat = false;          // the cutting part is a flat bottom out to its edge
  double height_slack = 0.0;  // the most a computed profile height lies from the exact one
};

// The stretches the current move may have, divided into n sub-steps and with its cut
// context built. Not on: the real run and the skip run with sound (going down), the
// optimised output, RunControl.pass_over_sub_steps 0, a plunge (plan position fixed), an
// arc outside the XY plane or under a rotation, a tool axis other than Z, the scribing
// tool and the radius mill, the clearance test of a rapid move, a profile that dips, a
// neck, holder or attachment that the arbor check looks at, a move whose sub-steps move in
// plan by more than a sixteenth of the work pitch; going down also any check that can
// alarm or measure at a cut (rapid feed, but with its check pausing and no detailed
// interference report open; spindle, limits, the measured edge length, the chip width,
// "PENKI", a watch node).
SettledStretches settled_stretches_of_move(int n);

// The last sub-step e of a stretch that holds from sub-step i (1 < i < n; e < n, at least
// `least` sub-steps), as long as one is found; i - 1 when none is. With `pausing`, the
// walk's cut at e lowers every node that any sub-step of the stretch lowers, each to the
// height the one cut gives it, so that both record the same interference point; or else
// `cut_next` says that sub-step e + 1 must be cut on its own: it lowers a node, recording
// the point as the walk's cut there does. Sub-step i - 1 has just been cut: the grid holds
// what it left.
int settled_stretch_end(const SettledStretches& s, int i, int n, int least, bool& cut_next);
