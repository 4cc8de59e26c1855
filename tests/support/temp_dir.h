// A private temporary folder for tests that write files; removed with its contents.
#pragma once
#include <string>

struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;  // with a trailing "/"
  std::string file(const std::string& name) const { return path + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
};

// Runs the test body's file work inside a folder: changes the current folder for its lifetime.
struct ScopedCwd {
  explicit ScopedCwd(const std::string& dir);
  ~ScopedCwd();
  std::string previous;
};
