// The jobs of the whole-run benchmarks: the corpus program flower_mold_mm.nc (its folder, its
// Ø1 flat end mill, its work box) and a raster of level lines with a Ø10 ball, each run with
// the example job's settings and definitions (examples/).
#pragma once
#include <cstdlib>
#include <sstream>
#include <string>

// The corpus folder: QUARVE_CORPUS_DIR when set, else ../shared/corpus beside the source
// tree.
inline std::string corpus_dir() {
  const char* dir = std::getenv("QUARVE_CORPUS_DIR");
  return dir && *dir ? std::string(dir) : std::string(QUARVE_CORPUS);
}
inline std::string corpus_program() { return corpus_dir() + "/flower_mold_mm.nc"; }

// The corpus program's tool and work box (its README).
constexpr char kCorpusToolTable[] = "I 1\nMAGAZINE 1 FLAT 1,10 \"FLAT D1\"\n  LENGTH 30\n";
constexpr double kCorpusBox[6] = {-3.93, -3.93, -9.95, 61.08, 61.05, 0.0};

// The ball raster: a Ø10 ball (no holder of its own) over a 60 x 40 x 20 block at 0.1 mm,
// two levels of lines along X 2 mm apart joined by steps along Y at the same level, so that
// every cutting move keeps its height (the fast run cuts each whole).
constexpr char kBallToolTable[] = "I 1\nMAGAZINE 1 BALL 10,25 \"BALL D10\"\n  LENGTH 60\n";
constexpr double kBallRasterBox[6] = {0.0, 0.0, -20.0, 60.0, 40.0, 0.0};
constexpr double kBallRasterPitch = 0.1;

inline std::string ball_raster_program() {
  std::ostringstream nc;
  nc << "%\nO0002 (BALL D10 LEVEL RASTER)\nG90 G54 G17 G40 G80\nT1 M06\nS6000 M03\n"
     << "G00 X-6. Y0. Z10.\n";
  for (int level = 1; level <= 2; ++level) {
    nc << "G00 X-6. Y0.\nG01 Z" << -1.5 * level << " F500\n";
    for (int k = 0; k <= 20; ++k) {
      const int y = 2 * k;
      if (k > 0) nc << "Y" << y << ".\n";
      nc << "X" << (k % 2 == 0 ? 66 : -6) << ". F2000\n";
    }
    nc << "G00 Z10.\n";
  }
  nc << "M30\n%\n";
  return nc.str();
}
