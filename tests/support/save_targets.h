// The two targets every save must respect: an existing file that the user may not write
// (mode 0444 in a writable folder; the check holds for root too, which access() would let
// through), and a symbolic link, through which the save writes the file it names.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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
