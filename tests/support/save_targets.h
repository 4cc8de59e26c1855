// The targets every save must respect: an existing file that the user may not write
// (mode 0444 in a writable folder; the check holds for root too, which access() would let
// through), a symbolic link, through which the save writes the file it names, and a pipe
// or a device, which no save replaces (at the name or behind a link of it).
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

enum class SaveTarget { read_only, link };

inline const char* save_target_name(SaveTarget t) {
  return t == SaveTarget::read_only ? "read-only file" : "link to a file";
}

// Makes name in dir the target: a file holding "old" with mode 0444, or a relative link
// to "<name>.real" holding "old" with mode 0640.
inline void prepare_save_target(const TempDir& dir, const std::string& name, SaveTarget t) {
  const std::string file = t == SaveTarget::read_only ? name : name + ".real";
  dir.write(file, "old");
  ASSERT_EQ(::chmod(dir.file(file).c_str(), t == SaveTarget::read_only ? 0444 : 0640), 0);
  if (t == SaveTarget::link) {
    ASSERT_EQ(::symlink(file.c_str(), dir.file(name).c_str()), 0);
  }
}

// After the save: the read-only file as it was; or the link still naming "<name>.real",
// which now holds what the save wrote (into *written) with its mode kept. Either way no
// temporary file is left in the folder.
inline ::testing::AssertionResult check_save_target(const TempDir& dir, const std::string& name,
                                                    SaveTarget t, std::string* written) {
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    if (e.path().filename().string().find(".tmp") != std::string::npos)
      return ::testing::AssertionFailure() << "left behind: " << e.path();
  const std::string file = t == SaveTarget::read_only ? name : name + ".real";
  struct stat st {};
  if (::lstat(dir.file(name).c_str(), &st) != 0)
    return ::testing::AssertionFailure() << name << " is gone";
  if (t == SaveTarget::link) {
    if (!S_ISLNK(st.st_mode)) return ::testing::AssertionFailure() << "the link was replaced";
    std::error_code ec;
    if (std::filesystem::read_symlink(dir.file(name), ec).string() != file)
      return ::testing::AssertionFailure() << "the link names another file";
  }
  if (::stat(dir.file(file).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return ::testing::AssertionFailure() << file << " is no file";
  const unsigned mode = t == SaveTarget::read_only ? 0444 : 0640;
  if ((st.st_mode & 07777) != mode)
    return ::testing::AssertionFailure() << "mode " << std::oct << (st.st_mode & 07777);
  const std::string bytes = dir.read(file);
  if (t == SaveTarget::read_only && bytes != "old")
    return ::testing::AssertionFailure() << "the read-only file was replaced";
  if (t == SaveTarget::link && bytes == "old")
    return ::testing::AssertionFailure() << "the file behind the link was not written";
  if (written) *written = bytes;
  return ::testing::AssertionSuccess();
}

// A target that is no regular file: a pipe (FIFO) or a character device with the numbers
// of the null device (a writer that wrongly opened it would write nowhere), made at the
// name itself or at "<name>.node" with the name a link to it.
struct NodeTarget {
  bool device;
  bool link;
};

inline std::string node_target_name(NodeTarget t) {
  return std::string(t.device ? "a character device" : "a pipe") + (t.link ? " behind a link" : "");
}

// Makes the node at path; false when the system does not permit it (a device without the
// right to make one).
inline bool make_node(const std::string& path, bool device) {
  return device ? ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0
                : ::mkfifo(path.c_str(), 0666) == 0;
}

// The node targets to test here: pipes always, devices where this process may make them
// (root; a sandbox may refuse even that).
inline std::vector<NodeTarget> node_targets() {
  static const bool devices = [] {
    char folder[] = "/tmp/quarve-node-XXXXXX";
    if (!::mkdtemp(folder)) return false;
    const std::string probe = std::string(folder) + "/probe";
    const bool made = make_node(probe, true);
    ::unlink(probe.c_str());
    ::rmdir(folder);
    return made;
  }();
  static const NodeTarget all[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  return std::vector<NodeTarget>(all, all + (devices ? 4 : 2));
}

inline void prepare_node_target(const TempDir& dir, const std::string& name, NodeTarget t) {
  const std::string node = t.link ? name + ".node" : name;
  ASSERT_TRUE(make_node(dir.file(node), t.device)) << node;
  if (t.link) {
    // Relative, from the link's own folder.
    const std::string to = node.substr(node.rfind('/') + 1);
    ASSERT_EQ(::symlink(to.c_str(), dir.file(name).c_str()), 0);
  }
}

// After the refused save: the node still the node it was (and the link still a link to
// it), and no temporary file left in the folder.
inline ::testing::AssertionResult check_node_target(const TempDir& dir, const std::string& name,
                                                    NodeTarget t) {
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    if (e.path().filename().string().find(".tmp") != std::string::npos)
      return ::testing::AssertionFailure() << "left behind: " << e.path();
  struct stat st {};
  if (t.link && (::lstat(dir.file(name).c_str(), &st) != 0 || !S_ISLNK(st.st_mode)))
    return ::testing::AssertionFailure() << "the link was replaced";
  const std::string node = t.link ? name + ".node" : name;
  if (::lstat(dir.file(node).c_str(), &st) != 0)
    return ::testing::AssertionFailure() << node << " is gone";
  if (t.device ? !S_ISCHR(st.st_mode) || st.st_rdev != ::makedev(1, 3) : !S_ISFIFO(st.st_mode))
    return ::testing::AssertionFailure() << node << " was replaced (mode " << std::oct
                                         << st.st_mode << ")";
  return ::testing::AssertionSuccess();
}
