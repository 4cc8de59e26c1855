// The system description read below a fake root folder, and once against this machine;
// the memory this process can still have, from its figures and under a lowered limit.
#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/system_info.h"
#include "support/address_room.h"
#include "support/temp_dir.h"

namespace {

// Points the system description at a temporary folder for as long as it lives. The root is one
// setting for the process, so two of these must not overlap. The destructor resets it before the
// member dir is destroyed, so the root never names a folder already removed.
struct FakeRoot {
  TempDir dir;
  // The path of the temporary folder ends in a slash, which is cut off here: "/tmp/x/" becomes
  // "/tmp/x".
  FakeRoot() { system_info_root(dir.path.substr(0, dir.path.size() - 1)); }
  ~FakeRoot() { system_info_root(""); }
  // The relative path takes no leading slash. Putting the same path again replaces the earlier
  // text.
  void put(const std::string& rel, const std::string& text) const {
    const std::filesystem::path p = dir.path + rel;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before a test reads it.
    std::ofstream(p, std::ios::binary) << text;
  }
};

TEST(SystemInfo, MeminfoWithAndWithoutAvailable) {
  FakeRoot root;
  root.put("proc/meminfo",
           "MemTotal:        2097152 kB\nMemFree:          100 kB\nMemAvailable:    1048576 kB\n"
           "Buffers: 20 kB\nCached: 30 kB\nSwapTotal:  4096 kB\nSwapFree: 1024 kB\n");
  SystemInfo s = system_info();
  EXPECT_EQ(s.from_meminfo, 1);
  EXPECT_EQ(s.mem_total, 2097152ull * 1024);
  EXPECT_EQ(s.mem_available, 1048576ull * 1024);
  EXPECT_EQ(s.swap_total, 4096ull * 1024);
  EXPECT_EQ(s.swap_free, 1024ull * 1024);
  // An older kernel: free + buffers + cache; 2 TiB does not wrap.
  root.put("proc/meminfo", "MemTotal: 2147483648 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 30 kB\n");
  s = system_info();
  EXPECT_EQ(s.have_available, 0);
  // Without a MemAvailable line the figure is the sum 100 + 20 + 30 = 150 kB, and have_available
  // is 0 to mark it as derived.
  EXPECT_EQ(s.mem_available, 150ull * 1024);
  // 2147483648 kB is 2^31 * 1024 = 2^41 bytes, which needs 64-bit arithmetic.
  EXPECT_EQ(s.mem_total, 2147483648ull * 1024);
}

TEST(SystemInfo, OsReleaseForms) {
  struct Case {
    const char* etc;  // null: no /etc/os-release
    const char* usr;  // null: no /usr/lib/os-release
    int found;
    const char* pretty;
    const char* name;
    const char* version;
  } cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n",
       nullptr, 1, "Debian GNU/Linux 12 (bookworm)", "Debian GNU/Linux", "12"},
      {"PRETTY_NAME='Single $quoted'\n", nullptr, 1, "Single $quoted", "", ""},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$x\"\n", nullptr, 1, "Say \"hi\" \\ $x", "", ""},
      {"# comment\nNAME=Fedora\nVERSION_ID=39\n", nullptr, 1, "", "Fedora", "39"},
      {nullptr, "NAME=\"From usr\"\n", 1, "", "From usr", ""},
      {nullptr, nullptr, 0, "", "", ""},
  };
  // Backslash escapes are resolved within double quotes, while text in single quotes is taken
  // literally. A key the file lacks gives an empty string, and with no file at all os_release is
  // 0.
  for (const Case& c : cases) {
    // A new root for each case, so that no os-release file of an earlier case is found.
    FakeRoot root;
    if (c.etc) root.put("etc/os-release", c.etc);
    if (c.usr) root.put("usr/lib/os-release", c.usr);
    const SystemInfo s = system_info();
    SCOPED_TRACE(c.etc ? c.etc : c.usr ? c.usr : "(none)");
    EXPECT_EQ(s.os_release, c.found);
    EXPECT_EQ(s.pretty_name, c.pretty);
    EXPECT_EQ(s.name, c.name);
    EXPECT_EQ(s.version_id, c.version);
  }
}

TEST(SystemInfo, KernelReleaseFromTheRootAndTheMachine) {
  {
    FakeRoot root;
    root.put("proc/sys/kernel/osrelease", "6.1.0-test\n");
    // The line end of the kernel's file is not part of the release.
    EXPECT_EQ(system_info().kernel_release, "6.1.0-test");
    EXPECT_EQ(system_info().mem_total, 0u);  // no meminfo below the fake root
  }
  struct utsname u {};
  ASSERT_EQ(uname(&u), 0);
  // The fake root ended with the block above, so this describes the real machine.
  const SystemInfo s = system_info();
  EXPECT_EQ(s.kernel_release, u.release);
  const double pages = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
  // The two totals come from different sources, so they are compared with a margin of one percent.
  // The product was formed in double, which avoids integer overflow.
  EXPECT_LT(std::fabs(double(s.mem_total) - pages), pages * 0.01);
  EXPECT_GT(s.address_limit, s.address_used);
  EXPECT_GT(s.address_used, 0u);
}

TEST(ProcessMemory, TheSmallestOfTheAvailableMemoryAndTheRoomBelowEachLimit) {
  constexpr uint64_t kMax = UINT64_MAX, G = uint64_t(1) << 30;
  struct Case {
    const char* name;
    // The values are the available memory, whether it is known, the address limit and use, then
    // the data limit and use. A limit of 0 means none is set.
    ProcessMemory m;
    // The smallest figure wins. In "data room the smallest" the candidates are 8G, 64G - G = 63G
    // and 2G - (G + 5) = G - 5, so the answer is G - 5. Use beyond a limit must give 0, as the
    // unsigned difference would wrap to a huge number. Available memory of 0 counts only when it
    // is marked as known.
    uint64_t room;
  } cases[] = {
      {"nothing known", {}, kMax},
      {"available only", {8 * G, 1, 0, 0, 0, 0}, 8 * G},
      {"address room below the available memory", {8 * G, 1, 3 * G, G, 0, 0}, 2 * G},
      {"address room above it", {8 * G, 1, 64 * G, G, 0, 0}, 8 * G},
      {"data room the smallest", {8 * G, 1, 64 * G, G, 2 * G, G + 5}, G - 5},
      {"use at the limit", {8 * G, 1, 3 * G, 3 * G, 0, 0}, 0},
      {"use beyond the limit", {8 * G, 1, 0, 0, G, 2 * G}, 0},
      {"a limit without memory figures", {0, 0, 5 * G, G, 0, 0}, 4 * G},
      {"no available memory", {0, 1, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(memory_room(c.m), c.room) << c.name;
}

TEST(ProcessMemory, FollowsTheMachineAndTheAddressSpaceLimit) {
  const ProcessMemory m = process_memory();
  EXPECT_EQ(m.have_available, 1);
  EXPECT_GT(m.available, 0u);
  EXPECT_LE(m.available, system_info().mem_total);
  EXPECT_GT(m.address_used, 0u);
  EXPECT_GT(m.data_used, 0u);
  // The available memory moves between two reads: each figure is held to its own read.
  EXPECT_LE(memory_room(m), m.available);
  EXPECT_GT(process_memory_available(), 0u);
  EXPECT_LE(process_memory_available(), system_info().mem_total);
  {
    FakeRoot root;  // a test's fake tree stands for the report, not for this process
    root.put("proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 10 kB\n");
    // The fake tree claims 10 kB available. A larger figure shows that the process's own memory is
    // read from the machine even while a fake root is set.
    EXPECT_GT(process_memory().available, 10u * 1024);
  }
  const uint64_t room = uint64_t(256) << 20;
  // Runs under the lowered limit and returns its outcome as a number, 1 if an expectation has
  // failed, which the caller compares with 0.
  auto body = [room] {
    const ProcessMemory c = process_memory();
    EXPECT_GT(c.address_limit, c.address_used);
    EXPECT_LE(c.address_limit, c.address_used + room);
    EXPECT_LE(process_memory_available(), room);
    // The room is 256 MiB less whatever the body itself takes up, so the test asks only for more
    // than half, 128 MiB.
    EXPECT_GT(process_memory_available(), room / 2);
    return ::testing::Test::HasFailure() ? 1 : 0;
  };
  EXPECT_EQ(run_with_address_room(room, body), 0);
}

}  // namespace
