// quarve-dump env against a fake system folder: the report's fields, one per line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// Builds a small system folder with a kernel release, a distribution name and memory figures, runs
// the dump program on it as a separate process and looks for each expected line in its output. The
// stream temporaries close at the end of their statements, so the files are complete before the
// program starts.
TEST(DumpEnv, FieldsFromAFakeRoot) {
  TempDir dir;
  std::filesystem::create_directories(dir.path + "root/proc/sys/kernel");
  std::filesystem::create_directories(dir.path + "root/etc");
  std::ofstream(dir.path + "root/proc/sys/kernel/osrelease") << "6.1.0-fake\n";
  std::ofstream(dir.path + "root/etc/os-release") << "PRETTY_NAME=\"Fake OS 1\"\n";
  std::ofstream(dir.path + "root/proc/meminfo")
      << "MemTotal: 2147483648 kB\nMemAvailable: 1234567 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n";
  const ProgramResult r = run_program(QUARVE_DUMP, {"env", "--root", dir.path + "root"}, dir.path);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The total of 2147483648 kB is 2^31, one past a signed 32-bit integer, so a narrowed figure
  // would show here. The page file total is memory plus swap, 2147483648 + 0. The closing newline
  // in each text rejects extra trailing digits.
  for (const char* line : {"os_text=Linux 6.1.0-fake, Fake OS 1\n", "service_pack=     \n",
                           "os_code=75\n", "os_build=19045\n", "physical_total_kb=2147483648\n",
                           "physical_available_kb=1234567\n", "page_file_total_kb=2147483648\n",
                           "composition_capable=1\n", "composition_enabled=0\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  EXPECT_EQ(run_program(QUARVE_DUMP, {"env", "--bad"}, dir.path).exit_code, 2);
}

}  // namespace
