// Named shared memory: name rules, creation mode, growth, a second mapping, the failure
// seam and removal.
#include "platform/shared_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// The process id keeps test runs side by side from sharing an object, and each test adds a tag of
// its own.
std::string unique_name(const char* tag) {
  return "/qvshm" + std::to_string(::getpid()) + tag;
}

// Linux shows POSIX shared memory objects as files under /dev/shm. The name brings its own leading
// slash, so "/a" is looked up as "/dev/shm/a". The details are copied out only if st is given.
bool object_exists(const std::string& name, struct stat* st = nullptr) {
  struct stat local {};
  return ::stat(("/dev/shm" + name).c_str(), st ? st : &local) == 0;
}

TEST(SharedMemory, BaseNameRules) {
  // A base name carries no slash and has 1 to 35 characters: 35 pass and 36 do not. Dots, blanks
  // and bytes outside ASCII are refused.
  struct Case {
    std::string base;
    bool ok;
  } cases[] = {
      {"RIRUZIRAR", true},          {"a", true},     {"A-b_9", true},
      {std::string(35, 'x'), true}, {"", false},     {std::string(36, 'x'), false},
      {"../x", false},              {"a/b", false},  {"a b", false},
      {"a.b", false},               {"\xc3\xa4", false},
  };
  for (const Case& c : cases) EXPECT_EQ(shared_memory_base_name_ok(c.base), c.ok) << c.base;
}

TEST(SharedMemory, CreatesPrivateObjectSharedBetweenMappings) {
  const std::string name = unique_name("a");
  // An object left by an earlier process with the same id would bring its own size and mode into
  // the checks below.
  shared_memory_unlink(name);
  SharedMemory first, second;
  ASSERT_EQ(shared_memory_open(name, 4096, first), 1);
  struct stat st {};
  ASSERT_TRUE(object_exists(name, &st));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 4096);
  ASSERT_EQ(shared_memory_open(name, 4096, second), 1);
  // Both handles map the same object, so a byte written through one is read through the other.
  static_cast<char*>(first.view)[100] = 'q';
  EXPECT_EQ(static_cast<char*>(second.view)[100], 'q');
  shared_memory_close(first);
  EXPECT_EQ(first.view, nullptr);
  EXPECT_EQ(first.fd, -1);
  EXPECT_EQ(static_cast<char*>(second.view)[100], 'q');  // the other mapping stays valid
  EXPECT_EQ(shared_memory_unlink(name), 1);
  EXPECT_FALSE(object_exists(name));
}

TEST(SharedMemory, GrowsASmallerObjectAndNeverShrinks) {
  const std::string name = unique_name("b");
  shared_memory_unlink(name);
  SharedMemory m;
  ASSERT_EQ(shared_memory_open(name, 4, m), 1);
  ASSERT_EQ(shared_memory_open(name, 10000, m), 1);  // reopening closes the first view
  struct stat st {};
  ASSERT_TRUE(object_exists(name, &st));
  EXPECT_EQ(st.st_size, 10000);
  // Touches all 10000 bytes. Had the object not grown, access to a page wholly beyond its end
  // would raise SIGBUS.
  std::memset(m.view, 7, 10000);
  ASSERT_EQ(shared_memory_open(name, 16, m), 1);
  ASSERT_TRUE(object_exists(name, &st));
  EXPECT_EQ(st.st_size, 10000);
  // The size in the handle is the one asked for, 16, while the object keeps its 10000 bytes and
  // its content.
  EXPECT_EQ(m.size, 16u);
  EXPECT_EQ(static_cast<unsigned char*>(m.view)[15], 7);
  shared_memory_close(m);
  shared_memory_unlink(name);
}

TEST(SharedMemory, RefusesBadNamesAndSizes) {
  SharedMemory m;
  std::string error;
  // A refused name says what a name may be, never a system error of the open.
  for (const char* name : {"", "x", "/", "/a/b", "/../x", "/a b"}) {
    EXPECT_EQ(shared_memory_open(name, 16, m, &error), 0) << name;
    EXPECT_EQ(error, "not a name of \"/\" and 1 to 47 of A-Z, a-z, 0-9, _ and -") << name;
  }
  // One character more than the 47 allowed after the slash.
  EXPECT_EQ(shared_memory_open("/" + std::string(48, 'x'), 16, m), 0);
  EXPECT_EQ(shared_memory_open(unique_name("z"), 0, m, &error), 0);
  EXPECT_EQ(m.view, nullptr);
  // A size of zero is refused without leaving an empty object behind under the name.
  EXPECT_FALSE(object_exists(unique_name("z")));
}

TEST(SharedMemory, InjectedFailureHitsOnlyTheChosenName) {
  const std::string name = unique_name("c_TOPN");
  shared_memory_unlink(name);
  // The text is matched against the end of the name. "c_TOP" lacks the final N, so opening it
  // neither fails nor uses up the injected failure.
  shared_memory_inject_failure("_TOPN");
  SharedMemory other, m;
  const std::string other_name = unique_name("c_TOP");
  ASSERT_EQ(shared_memory_open(other_name, 64, other), 1);  // not the chosen suffix
  std::string error;
  EXPECT_EQ(shared_memory_open(name, 64, m, &error), 0);
  EXPECT_EQ(error, "injected failure");
  // The failed open must not leave an object behind.
  EXPECT_FALSE(object_exists(name));
  EXPECT_EQ(shared_memory_open(name, 64, m), 1);  // one failure only
  shared_memory_close(m);
  shared_memory_close(other);
  shared_memory_unlink(name);
  shared_memory_unlink(other_name);
}

TEST(SharedMemory, MoveKeepsOneOwner) {
  const std::string name = unique_name("d");
  SharedMemory a;
  ASSERT_EQ(shared_memory_open(name, 64, a), 1);
  // The move empties the source, so the view and the descriptor have a single owner and cannot be
  // released twice.
  SharedMemory b = std::move(a);
  EXPECT_EQ(a.view, nullptr);
  EXPECT_EQ(a.fd, -1);
  ASSERT_NE(b.view, nullptr);
  EXPECT_EQ(b.name, name);
  shared_memory_unlink(name);
}

}  // namespace
