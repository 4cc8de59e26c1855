// NURBS basis values and the output file names of the runs.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "config/settings.h"
#include "nc/program_services.h"
#include "run/report_services.h"

namespace {

// Checks basis values against known sums and closed forms, including refused arguments, and then
// output names, which are built from the global selection and settings records.
TEST(NurbsBasis, SumsToOneAndMatchesTheQuadraticBernsteinCase) {
  // Order 3 with the clamped knots of three points: the Bernstein polynomials of degree 2.
  const double knots[] = {0, 0, 0, 1, 1, 1};
  for (double u : {0.0, 0.25, 0.5, 0.9}) {
    double b[3] = {};
    ASSERT_EQ(nurbs_basis(3, 3, knots, 2, u, b), 1);
    EXPECT_NEAR(b[0], (1 - u) * (1 - u), 1e-12);
    EXPECT_NEAR(b[1], 2 * u * (1 - u), 1e-12);
    EXPECT_NEAR(b[2], u * u, 1e-12);
  }
  // Span 3 runs from knot 3 to 4, so 3.5 lies inside it.
  const double uniform[] = {0, 1, 2, 3, 4, 5, 6, 7};
  double b[4] = {};
  ASSERT_EQ(nurbs_basis(4, 4, uniform, 3, 3.5, b), 1);
  EXPECT_NEAR(b[0] + b[1] + b[2] + b[3], 1.0, 1e-12);
  EXPECT_EQ(nurbs_basis(3, 3, knots, 5, 0.5, b), 0);  // no such span
  EXPECT_EQ(nurbs_basis(0, 3, knots, 2, 0.5, b), 0);
}

TEST(OutputNames, FixedAndFromTheNcTitle) {
  // The title ends at the first dot, so this gives "part" and not "part.v2"; a name without a dot
  // stays whole.
  NcSelection.path = "/nc/part.v2.nc";
  OptimizeSettings.opt_nc_suffix = "OPT";
  OptimizeSettings.cut_data_suffix_txt = "CDT";
  OptimizeSettings.cut_data_suffix_bin = "CDB";
  EXPECT_EQ(make_opt_nc_name(0), "OPTNC.NC");
  EXPECT_EQ(make_opt_nc_name(1), "part.OPT");
  EXPECT_EQ(make_cut_data_name(0, 2), "CUTDATA.TXT");
  EXPECT_EQ(make_cut_data_name(0, 3), "CUTDATA.BIN");
  EXPECT_EQ(make_cut_data_name(1, 1), "part.CDT");
  NcSelection.path = "/nc/PROGRAM";
  EXPECT_EQ(make_cut_data_name(1, 4), "PROGRAM.CDB");
  // The records are global, so they go back to their defaults for later tests.
  NcSelection = NcSelectionRecord{};
  OptimizeSettings = OptimizeSettingsRecord{};
}

}  // namespace
