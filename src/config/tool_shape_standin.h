// Stand-in for the tool-shape helpers of the tool-table reader until it lands.
#pragma once

void tool_shape_limit(double diameter, double radius, double bottom_angle, double side_angle,
                      double edge_length, float& limit);
double radius_mill_corner_offset(double diameter, double radius, double corner_height);
