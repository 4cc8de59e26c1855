#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ascii.h"
#include "platform/paths.h"

namespace {
int g_commit_failures = 0;  // test seam: commits that fail as a write error would
}

void files_inject_commit_failures(int n) { g_commit_failures = n; }

char* read_line_piece(char* buf, int size, std::FILE* f) {
  if (size <= 0) return nullptr;
  int n = 0;
  while (n < size - 1) {
    int c = std::getc(f);
    if (c == EOF) break;
    if (c == '\r') {
      int next = std::getc(f);
      if (next == '\n') {
        buf[n++] = '\n';
        break;
      }
      if (next != EOF) std::ungetc(next, f);
    } else if (c == '\n') {
      buf[n++] = '\n';
      break;
    }
    buf[n++] = char(c);
  }
  buf[n] = '\0';
  return n == 0 ? nullptr : buf;
}

int read_raw_line_piece(char* buf, int size, std::FILE* f) {
  if (size <= 0 || !f) return -1;
  int n = 0;
  while (n < size - 1) {
    int c = std::getc(f);
    if (c == EOF) break;
    buf[n++] = char(c);
    if (c == '\n') break;
  }
  buf[n] = '\0';
  return n == 0 ? -1 : n;
}

int file_stamp(const std::string& path, int64_t* mtime_ns, int64_t* size) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  if (mtime_ns) *mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  if (size) *size = int64_t(st.st_size);
  return 1;
}

int64_t file_write_time_ns(const std::string& path) {
  int64_t t = -1;
  return file_stamp(path, &t, nullptr) ? t : -1;
}

bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool dir_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 1 : 0; }

int rename_file(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
}

int make_dir(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (::mkdir(p.c_str(), 0777) == 0) return 1;
  return (errno == EEXIST && dir_exists(p)) ? 1 : 0;
}

int temp_output_open(TempOutput& out, const std::string& target) {
  out = TempOutput{};
  std::string pattern = target + ".tmpXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return 0;
  // mkstemp makes 0600; give the result the target's mode, or the usual one for a new file.
  struct stat st;
  mode_t mode;
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  out.file = ::fdopen(fd, "wb");
  if (!out.file) {
    ::close(fd);
    ::unlink(name.data());
    return 0;
  }
  out.target = target;
  out.temp_path = name.data();
  return 1;
}

int temp_output_commit(TempOutput& out) {
  if (!out.file) return 0;
  bool ok = std::fflush(out.file) == 0 && !std::ferror(out.file);
  if (g_commit_failures > 0) {
    --g_commit_failures;
    ok = false;
  }
  ok = (std::fclose(out.file) == 0) && ok;
  out.file = nullptr;
  if (ok) ok = ::rename(out.temp_path.c_str(), out.target.c_str()) == 0;
  if (!ok) ::unlink(out.temp_path.c_str());
  out.temp_path.clear();
  return ok ? 1 : 0;
}

void temp_output_abandon(TempOutput& out) {
  if (out.file) std::fclose(out.file);
  out.file = nullptr;
  if (!out.temp_path.empty()) ::unlink(out.temp_path.c_str());
  out.temp_path.clear();
}

std::string find_file_nocase(const std::string& folder, const std::string& name) {
  std::string exact = join_path(folder, name);
  struct stat st;
  if (::stat(exact.c_str(), &st) == 0) return exact;
  std::string dir = folder.empty() ? std::string(".") : folder;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return "";
  std::string found;
  while (struct dirent* e = ::readdir(d)) {
    // Several spellings of one name: take the smallest, so the choice is repeatable.
    if (ascii_iequals(e->d_name, name) && (found.empty() || found > e->d_name))
      found = e->d_name;
  }
  ::closedir(d);
  return found.empty() ? found : join_path(folder, found);
}

std::FILE* open_file_nocase(const std::string& folder, const std::string& name,
                            const char* mode, std::string* path_out) {
  std::string path = find_file_nocase(folder, name);
  std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), mode);
  if (path_out) *path_out = f ? path : std::string();
  return f;
}

std::string find_path_nocase(const std::string& path) {
  return find_file_nocase(folder_of_path(path), file_name_of_path(path));
}
