#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <exception>
#include <vector>

#include "platform/ascii.h"
#include "platform/paths.h"

namespace {
int g_commit_failures = 0;  // test seam: commits that fail as a write error would

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit on a chain of links
}  // namespace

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

std::string output_file_path(const std::string& path) {
  std::string p = path;
  for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::vector<char> link(size_t(std::max<off_t>(st.st_size, 0)) + 256);
    const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
    if (n < 0) return "";
    if (size_t(n) >= link.size()) {  // the link grew since lstat
      errno = ENAMETOOLONG;
      return "";
    }
    p = join_path(folder_of_path(p), std::string(link.data(), size_t(n)));
  }
  errno = ELOOP;
  return "";
}

int may_replace_file(const std::string& path) {
  // Root passes access(), so a file without its owner's write bit counts as not writable.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 1;
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 ||
      (st.st_mode & S_IWUSR) == 0) {
    errno = EACCES;
    return 0;
  }
  return 1;
}

int copy_file_attributes(const std::string& from, const std::string& to) {
  struct stat st;
  if (::stat(from.c_str(), &st) != 0) return 0;
  if (::chown(to.c_str(), st.st_uid, st.st_gid) != 0) {
    // Not the user's to give: the file stays the user's own.
  }
  return ::chmod(to.c_str(), st.st_mode & 07777) == 0 ? 1 : 0;
}

int temp_output_open(TempOutput& out, const std::string& target) {
  out = TempOutput{};
  // A link is written through: the temporary file goes beside the file it names.
  const std::string file = output_file_path(target);
  if (file.empty()) return 0;
  // A file there that the user may not write is kept.
  if (!may_replace_file(file)) return 0;
  struct stat st;
  const bool exists = ::stat(file.c_str(), &st) == 0;
  std::string pattern = file + ".tmpXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return 0;
  // mkstemp makes 0600; give the result the old file's owner (as far as the user may)
  // and mode, or the usual mode for a new file.
  mode_t mode;
  if (exists) {
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Not the user's to give: the new file stays the user's own.
    }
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
  out.target = file;
  out.temp_path = name.data();
  return 1;
}

int temp_output_commit(TempOutput& out) {
  if (!out.file) return 0;
  bool ok = std::fflush(out.file) == 0 && !std::ferror(out.file);
  if (g_commit_failures > 0) {
    --g_commit_failures;
    ok = false;
    errno = EIO;
  }
  ok = (std::fclose(out.file) == 0) && ok;
  out.file = nullptr;
  if (ok) {
    // A caller may hand back the name it opened: a link there is written through again.
    const std::string file = output_file_path(out.target);
    ok = !file.empty() && ::rename(out.temp_path.c_str(), file.c_str()) == 0;
  }
  if (!ok) {
    const int error = errno;  // the cause stays readable for the caller
    ::unlink(out.temp_path.c_str());
    errno = error;
  }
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

FileWriteSeamRecord FileWriteSeam;

void files_reset_write_seam() { FileWriteSeam = {}; }

int binary_input_open(BinaryInput& in, const std::string& path) {
  in = BinaryInput{};
  if (path.empty()) return 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  struct stat st;
  if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return 0;
  }
  in.file = f;
  in.size = int64_t(st.st_size);
  return 1;
}

int binary_read(BinaryInput& in, void* data, size_t bytes) {
  if (!in.file) return 0;
  if (bytes == 0) return 1;
  return std::fread(data, 1, bytes, in.file) == bytes ? 1 : 0;
}

int binary_seek(BinaryInput& in, int64_t offset) {
  if (!in.file || offset < 0 || offset > in.size) return 0;
  return ::fseeko(in.file, off_t(offset), SEEK_SET) == 0 ? 1 : 0;
}

int64_t binary_tell(BinaryInput& in) { return in.file ? int64_t(::ftello(in.file)) : -1; }

void binary_input_close(BinaryInput& in) {
  if (in.file) std::fclose(in.file);
  in = BinaryInput{};
}

int read_whole_file(const std::string& path, uint64_t max_bytes, std::string& bytes) {
  bytes.clear();
  BinaryInput in;
  if (!binary_input_open(in, path)) return 0;
  int ok = uint64_t(in.size) <= max_bytes ? 1 : 0;
  if (ok) {
    try {
      bytes.resize(size_t(in.size));
    } catch (const std::exception&) {
      ok = 0;
    }
  }
  if (ok) ok = binary_read(in, bytes.data(), bytes.size());
  binary_input_close(in);
  if (!ok) bytes.clear();
  return ok;
}

size_t write_items(std::FILE* f, const void* data, size_t item_size, size_t count) {
  if (!f || item_size == 0) return 0;
  FileWriteSeamRecord& seam = FileWriteSeam;
  ++seam.calls;
  size_t n = count;
  int error = 0;
  if (seam.items_per_call >= 0 && n > size_t(seam.items_per_call)) {
    n = size_t(seam.items_per_call);
    if (n == 0) error = ENOSPC;
  }
  if (seam.fail_errno != 0) {
    const int64_t room = std::max<int64_t>(seam.fail_after_bytes - seam.written_bytes, 0);
    if (uint64_t(n) * item_size > uint64_t(room)) {
      n = size_t(room) / item_size;
      error = seam.fail_errno;
    }
  }
  const size_t written = n ? std::fwrite(data, item_size, n, f) : 0;
  seam.written_bytes += int64_t(written * item_size);
  if (error) errno = error;
  return written;
}

std::FILE* create_file_exclusive(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    const int error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    errno = error;
  }
  return f;
}

int write_file_exclusive(const std::string& path, const void* data, size_t size) {
  std::FILE* f = create_file_exclusive(path);
  if (!f) return 0;
  bool ok = write_items(f, data, 1, size) == size;
  int error = ok ? 0 : errno;
  if (ok && std::fflush(f) != 0) {
    ok = false;
    error = errno;
  }
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(path.c_str());
    errno = error;
  }
  return ok ? 1 : 0;
}

int write_file_replacing(const std::string& path, const void* data, size_t size) {
  TempOutput out;
  if (!temp_output_open(out, path)) return 0;
  if (write_items(out.file, data, 1, size) != size) {
    const int error = errno;
    temp_output_abandon(out);
    errno = error;
    return 0;
  }
  return temp_output_commit(out);
}

namespace {

struct PrivateFolder {
  std::string path;
  bool tried = false;
  ~PrivateFolder() {
    if (!path.empty()) ::rmdir(path.c_str());
  }
};
PrivateFolder g_private_folder;

}  // namespace

std::string private_temp_folder() {
  PrivateFolder& p = g_private_folder;
  if (!p.tried) {
    p.tried = true;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp");
    while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
    pattern += "/quarve-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data())) p.path = std::string(name.data()) + "/";
  }
  return p.path;
}
