// The bundled example job under a file-size limit (RLIMIT_FSIZE, as "ulimit -f" sets it): a
// write beyond the limit fails as on a full disk instead of ending the program on SIGXFSZ.
// Every save kind and every file of the optimised-output run and the report is refused with
// exit 1 and its cause, "File too large", on stderr, and the old file stays as it was; a
// compressed save is written compressed as it goes, so a limit that its plain form would
// pass does not stop it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Far below the plain work files, the STL and VRML files, the cut data and the report of
// the example job, above its log and required-length files.
constexpr int64_t kLimit = 2000;

// The example job in a folder of its own, with a raster program whose optimised output is
// longer than the limit.
struct ExampleJob {
  TempDir dir;
  ExampleJob() {
    for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
      fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
    std::string raster = "%\nO0002\nG90 G54 G17\nT2 M06\nS3000 M03\nG00 X0. Y5. Z10.\n"
                         "G01 Z-1. F300\n";
    for (int i = 0; i < 280; ++i) {
      char pass[48];
      std::snprintf(pass, sizeof pass, "%s F900\nY%.2f\n", i % 2 ? "X0." : "X100.",
                    5.0 + 0.25 * (i + 1));
      raster += pass;
    }
    raster += "G00 Z10.\nM30\n%\n";
    dir.write("raster.nc", raster);
    const std::string ini = dir.read("quarve.ini");
    for (const char* mode : {"TEXT", "BINARY"}) {
      std::string variant = ini;
      const std::string key = "CUT-DATA=NO";
      variant.replace(variant.find(key), key.size(), std::string("CUT-DATA=") + mode);
      dir.write(std::string("cut") + mode + ".ini", variant);
    }
  }
  // No temporary file of a save is left in the folder.
  bool clean() const {
    for (const auto& e : fs::directory_iterator(dir.path))
      if (e.path().filename().string().find(".tmp-") != std::string::npos) return false;
    return true;
  }
};

TEST(FileSizeLimitBatch, EveryOutputIsRefusedWithItsCauseAndTheOldFileKept) {
  struct Case {
    std::vector<std::string> args;
    const char* target;  // holds "old" before the run
    const char* said;    // on stderr after "quarve: " (an NC path may stand before it)
  };
  const Case cases[] = {
      {{"-I", "quarve.ini", "example.nc", "-X6", "-O", "result.dmf"}, "result.dmf",
       "./result.dmf - Write Error (Disk Over?): File too large\n"},
      {{"-I", "quarve.ini", "example.nc", "-X6", "-O", "result.dmfz"}, "result.dmfz",
       "./result.dmfz - Write Error (Disk Over?): File too large\n"},
      {{"-I", "quarve.ini", "example.nc", "-X6", "-O", "result.stl"}, "result.stl",
       "./result.stl - Write Error (Disk Over?): File too large\n"},
      {{"-I", "quarve.ini", "example.nc", "-X6", "-O", "result.stl,b"}, "result.stl",
       "./result.stl - Write Error (Disk Over?): File too large\n"},
      {{"-I", "quarve.ini", "example.nc", "-X6", "-O", "result.wrl"}, "result.wrl",
       "./result.wrl - Write Error (Disk Over?): File too large\n"},
      {{"-I", "quarve.ini", "example.nc", "-X6", "-O", "result.wrl,z"}, "result.wrl",
       "./result.wrl - Write Error (Disk Over?): File too large\n"},
      {{"-I", "quarve.ini", "raster.nc", "-X7"}, "OPTNC.NC",
       "/raster.nc - 書き込み保護されています (./OPTNC.NC): File too large\n"},
      {{"-I", "cutTEXT.ini", "example.nc", "-X7"}, "CUTDATA.TXT",
       "/example.nc - 書き込み保護されています (./CUTDATA.TXT): File too large\n"},
      {{"-I", "cutBINARY.ini", "example.nc", "-X7"}, "CUTDATA.BIN",
       "/example.nc - 書き込み保護されています (./CUTDATA.BIN): File too large\n"},
      {{"-I", "quarve.ini", "example.nc", "-V", "-X6"}, "verify.txt",
       "/example.nc - 書き込み保護されています (verify.txt): File too large\n"},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const std::string& a : c.args) text += a + " ";
    SCOPED_TRACE(text);
    ExampleJob job;
    job.dir.write(c.target, "old");
    const ProgramResult r = run_program(QUARVE_PROGRAM, c.args, job.dir.path, 120, kLimit);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    // Said once, in that line.
    EXPECT_EQ(r.err.find("File too large"), r.err.rfind("File too large")) << r.err;
    EXPECT_EQ(job.dir.read(c.target), "old");
    EXPECT_TRUE(job.clean());
  }
}

// A compressed save of a work whose plain form is far beyond the limit: written whole, the
// same bytes as without the limit.
TEST(FileSizeLimitBatch, ACompressedSaveNeedsRoomForItsCompressedFormOnly) {
  ExampleJob job;
  const std::vector<std::string> plain = {"-I", "quarve.ini", "example.nc", "-X6", "-O",
                                          "plain.dmf"};
  ASSERT_EQ(run_program(QUARVE_PROGRAM, plain, job.dir.path, 120).exit_code, 0);
  const std::vector<std::string> free = {"-I", "quarve.ini", "example.nc", "-X6", "-O",
                                         "free.dmfz"};
  ASSERT_EQ(run_program(QUARVE_PROGRAM, free, job.dir.path, 120).exit_code, 0);
  const int64_t packed = int64_t(fs::file_size(job.dir.file("free.dmfz")));
  const int64_t limit = 4 * packed;
  ASSERT_LT(limit, int64_t(fs::file_size(job.dir.file("plain.dmf"))));
  const ProgramResult r = run_program(
      QUARVE_PROGRAM, {"-I", "quarve.ini", "example.nc", "-X6", "-O", "limited.dmfz"},
      job.dir.path, 120, limit);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(job.dir.read("limited.dmfz"), job.dir.read("free.dmfz"));
  EXPECT_TRUE(job.clean());
}

}  // namespace
