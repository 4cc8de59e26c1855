// Intersections of two plane elements (straight lines and circular arcs in the current
// plane, possibly rising along the normal axis), for joining radius-compensated elements
// at inside corners. All tests are made in the two plane axes; the normal-axis coordinate
// of a result point is interpolated along its own element.
#pragma once
#include <array>

#include "records/nc_codes.h"

// An element: a straight motion or an arc (Motion); centre and radius (the compensated
// start radius) for arcs only.
struct PlaneElement {
  int motion = kMotionLine;
  std::array<double, 3> start{}, end{}, centre{};
  double radius = 0.0;
};

// Up to two intersections, each with its parameter (0 at the start, 1 at the end) and
// point on element 1 and on element 2. error: 0; -1 no intersection lies on both elements;
// -2 degenerate (parallel lines, a line without length, concentric circles, circles
// farther apart than the sum of their radii). Only the first `count` entries are set; a
// count of 1 with error -1 (line and line) holds the crossing of the extensions.
struct ElementIntersections {
  int count = 0;
  std::array<double, 2> param_1{}, param_2{};
  std::array<std::array<double, 3>, 2> point_1{}, point_2{};
  int error = 0;
};

// Dispatches by the kinds of the two elements; a and b are the plane axis indices.
void intersect_elements(const PlaneElement& e1, const PlaneElement& e2, int a, int b,
                        ElementIntersections& out);
void intersect_line_line(const PlaneElement& l1, const PlaneElement& l2, int a, int b,
                         ElementIntersections& out);
// Element 1 of the result is the line, element 2 the arc.
void intersect_line_arc(const PlaneElement& line, const PlaneElement& arc, int a, int b,
                        ElementIntersections& out);
void intersect_arc_arc(const PlaneElement& arc1, const PlaneElement& arc2, int a, int b,
                       ElementIntersections& out);

// The parameter of point p on an arc: its angle from the start about the centre divided by
// the arc's sweep. A point exactly at the start of a partial arc gives 2 pi / sweep (> 1).
double arc_parameter(const PlaneElement& arc, const std::array<double, 3>& p, int a, int b);
