#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#include "platform/ascii.h"
#include "platform/paths.h"

namespace {
int g_commit_failures = 0;  // test seam: commits that fail as a write error would
int g_commit_failure_errno = EIO;
bool g_force_named = false;  // test seam: no unnamed temporary files

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit on a chain of links

thread_local int t_last_error = 0;

// Records a failure's errno for last_file_error and leaves errno as it was.
void note_error(int error) { t_last_error = error ? error : EIO; }

// The folder a path lies in, as a name open() takes ("." for a bare name).
std::string folder_for_open(const std::string& path) {
  const std::string folder = folder_of_path(path);
  return folder.empty() ? std::string(".") : folder;
}

// Syncs a folder, so that a rename or a new name in it outlives a power loss. A file
// system that cannot sync folders is no failure: the rename itself has been done.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ++FileWriteSeam.folder_syncs;
  ::fsync(fd);
  ::close(fd);
}

// "<name>.tmp-<pid>-": the start of every temporary name of a save onto file.
std::string temp_prefix(const std::string& file) {
  return file + ".tmp-" + std::to_string(::getpid()) + "-";
}

// Six letters or digits, different on every call of this process.
std::string unique_suffix() {
  static std::atomic<uint64_t> counter{0};
  static const char kChars[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  uint64_t x = (uint64_t(ts.tv_nsec) << 20) ^ uint64_t(ts.tv_sec) ^
               (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  std::string out(6, 'A');
  for (char& c : out) {
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    c = kChars[x % 62];
  }
  return out;
}

// Whether a name is one of remove_stale_temporaries' pattern after the prefix "<name>.tmp-":
// a decimal pid without leading zero, "-", six letters or digits. The pid in *pid.
bool parse_temp_tail(const char* tail, pid_t* pid) {
  int64_t value = 0;
  int digits = 0;
  if (*tail == '0') return false;
  for (; *tail >= '0' && *tail <= '9'; ++tail) {
    if (++digits > 10) return false;
    value = value * 10 + (*tail - '0');
  }
  if (digits == 0 || value > 0x7fffffff || *tail++ != '-') return false;
  for (int i = 0; i < 6; ++i, ++tail) {
    const char c = *tail;
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
      return false;
  }
  if (*tail != '\0') return false;
  *pid = pid_t(value);
  return true;
}

// The process of a pid is gone: another process's number that names none (kill(pid, 0)
// fails with ESRCH; EPERM is a live process of another user).
bool process_gone(pid_t pid) {
  return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

void files_inject_commit_failures(int n, int error) {
  g_commit_failures = n;
  g_commit_failure_errno = error;
}

void files_force_named_temporaries(bool on) { g_force_named = on; }

int last_file_error() { return t_last_error; }

void set_last_file_error(int error) { t_last_error = error; }

std::string file_error_text(int error) {
  if (error == 0) return "";
  if (error == kNotRegularFile) return "not a regular file";
  // The "C" locale's texts are English whatever LC_MESSAGES says.
  static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
  const char* text = c_locale ? ::strerror_l(error, c_locale) : nullptr;
  return text ? std::string(text) : "error " + std::to_string(error);
}

int close_synced(std::FILE* f) {
  if (!f) return 0;
  int error = 0;
  if (std::fflush(f) != 0 || std::ferror(f)) error = errno ? errno : EIO;
  if (!error) {
    ++FileWriteSeam.file_syncs;
    if (::fsync(::fileno(f)) != 0 && errno != EINVAL && errno != EROFS) error = errno;
  }
  if (std::fclose(f) != 0 && !error) error = errno;
  if (error) note_error(error);
  return error ? 0 : 1;
}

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
  if (!replaceable_file_kind(to)) return 0;
  if (::rename(from.c_str(), to.c_str()) != 0) {
    note_error(errno);
    return 0;
  }
  sync_folder(folder_for_open(to));
  return 1;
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

int replaceable_file_kind(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return 1;
  // A device or a pipe renamed over would be gone for every other user of it.
  const int error = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
  note_error(error);
  errno = error;
  return 0;
}

int may_replace_file(const std::string& path) {
  if (!replaceable_file_kind(path)) return 0;
  // Root passes access(), so a file without its owner's write bit counts as not writable.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 1;
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 ||
      (st.st_mode & S_IWUSR) == 0) {
    note_error(EACCES);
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

int remove_stale_temporaries(const std::string& file) {
  const std::string folder = folder_for_open(file);
  const std::string prefix = file_name_of_path(file) + ".tmp-";
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  const int dir_fd = ::dirfd(d);
  const uid_t user = ::geteuid();
  int removed = 0;
  while (struct dirent* e = ::readdir(d)) {
    pid_t pid = 0;
    // A process of that pid, even one of another user, may still be writing it.
    if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0 ||
        !parse_temp_tail(e->d_name + prefix.size(), &pid) || !process_gone(pid))
      continue;
    const int fd = ::openat(dir_fd, e->d_name,
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {}, now {};
    // A writer holds its lock while the file has its name, also a writer whose pid this
    // process cannot see (another pid namespace).
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user &&
        st.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dir_fd, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == st.st_dev && now.st_ino == st.st_ino &&
        ::unlinkat(dir_fd, e->d_name, 0) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(d);
  return removed;
}

namespace {

// Gives a new output the old file's owner (as far as the user may) and mode, or the usual
// mode for a new file.
void take_attributes(int fd, const struct stat* old) {
  mode_t mode;
  if (old) {
    if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Not the user's to give: the new file stays the user's own.
    }
    mode = old->st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
}

// A new name "<file>.tmp-<pid>-XXXXXX" made exclusively, locked while this process holds
// it. The descriptor, or -1 with errno set.
int create_named_temp(const std::string& file, std::string& name) {
  const std::string prefix = temp_prefix(file);
  for (int tries = 0; tries < 100; ++tries) {
    name = prefix + unique_suffix();
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  name.clear();
  return -1;
}

// Names an unnamed file: a new link "<file>.tmp-<pid>-XXXXXX" to it. 1, or 0 with errno.
int link_unnamed(int fd, const std::string& file, std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const std::string prefix = temp_prefix(file);
  for (int tries = 0; tries < 100; ++tries) {
    name = prefix + unique_suffix();
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return 1;
    // Without /proc the descriptor itself (a right the user may lack).
    if (errno == ENOENT &&
        ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
      return 1;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  name.clear();
  errno = error;
  return 0;
}

int open_output(TempOutput& out, const std::string& target, bool named) {
  out = TempOutput{};
  t_last_error = 0;
  // A link is written through: the temporary file goes beside the file it names.
  const std::string file = output_file_path(target);
  if (file.empty()) {
    note_error(errno);
    return 0;
  }
  // A file there that the user may not write is kept.
  if (!may_replace_file(file)) {
    note_error(errno);
    return 0;
  }
  struct stat st;
  const bool exists = ::stat(file.c_str(), &st) == 0;
  remove_stale_temporaries(file);
  std::string name;
  int fd = -1;
  // Without /proc an unnamed file could not be given its name at the commit.
  if (!named && !g_force_named && ::access("/proc/self/fd", X_OK) == 0) {
    fd = ::open(folder_for_open(file).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // EISDIR: a kernel without unnamed files; EOPNOTSUPP: a file system without them.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      note_error(errno);
      return 0;
    }
    // Held while the file is open, so that its name at the commit counts as live.
    if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
  }
  if (fd < 0) fd = create_named_temp(file, name);
  if (fd < 0) {
    note_error(errno);
    return 0;
  }
  take_attributes(fd, exists ? &st : nullptr);
  out.file = ::fdopen(fd, "wb");
  if (!out.file) {
    const int error = errno;
    ::close(fd);
    if (!name.empty()) ::unlink(name.c_str());
    note_error(error);
    errno = error;
    return 0;
  }
  out.target = file;
  out.temp_path = name;
  return 1;
}

}  // namespace

int temp_output_open(TempOutput& out, const std::string& target) {
  return open_output(out, target, false);
}

int temp_output_open_named(TempOutput& out, const std::string& target) {
  return open_output(out, target, true);
}

int temp_output_commit(TempOutput& out) {
  if (!out.file) return 0;
  int error = 0;
  errno = 0;
  if (std::fflush(out.file) != 0 || std::ferror(out.file))
    error = errno ? errno : (t_last_error ? t_last_error : EIO);
  if (!error && g_commit_failures > 0) {
    --g_commit_failures;
    error = g_commit_failure_errno;
  }
  // The data reach the disk before the rename can make them the target's.
  if (!error) {
    ++FileWriteSeam.file_syncs;
    if (::fsync(::fileno(out.file)) != 0) error = errno;
  }
  // A caller may hand back the name it opened: a link there is written through again.
  std::string file;
  if (!error) {
    file = output_file_path(out.target);
    if (file.empty()) error = errno ? errno : ENOENT;
    else if (!replaceable_file_kind(file)) error = errno;  // made a device or pipe meanwhile
  }
  // An unnamed file gets its temporary name beside the file while its descriptor is still
  // open.
  if (!error && out.temp_path.empty() &&
      !link_unnamed(::fileno(out.file), file, out.temp_path))
    error = errno;
  if (std::fclose(out.file) != 0 && !error) error = errno;
  out.file = nullptr;
  if (!error && ::rename(out.temp_path.c_str(), file.c_str()) != 0) error = errno;
  if (error) {
    if (!out.temp_path.empty()) ::unlink(out.temp_path.c_str());
    out.temp_path.clear();
    note_error(error);
    errno = error;  // the cause stays readable for the caller
    return 0;
  }
  out.temp_path.clear();
  sync_folder(folder_for_open(file));
  return 1;
}

void temp_output_abandon(TempOutput& out) {
  const int error = errno;
  if (out.file) {
    // A writer that gives up after a failed write: its stream says why.
    if (std::ferror(out.file)) note_error(error);
    std::fclose(out.file);
  }
  out.file = nullptr;
  if (!out.temp_path.empty()) ::unlink(out.temp_path.c_str());
  out.temp_path.clear();
  errno = error;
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
                            std::string* path_out) {
  const std::string path = find_file_nocase(folder, name);
  if (path_out) *path_out = path;
  if (path.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  return input_open(path);
}

std::FILE* input_open(const std::string& path) {
  if (path.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  // Refused before it is opened: the open of a device may do something of its own.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = kNotRegularFile;
    return nullptr;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // What the name holds now: it may have been replaced since the look.
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    errno = kNotRegularFile;
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return f;
}

int input_probe(const std::string& path) {
  std::FILE* f = input_open(path);
  if (f) {
    std::fclose(f);
    return 1;
  }
  return errno == kNotRegularFile ? -1 : 0;
}

std::string input_cause_suffix(int error) {
  return error == kNotRegularFile ? ": " + file_error_text(error) : std::string();
}

std::FILE* open_in_place(const std::string& path, InPlaceOpen how) {
  auto refuse = [](int error) -> std::FILE* {
    note_error(error);
    errno = error;
    return nullptr;
  };
  if (path.empty()) return refuse(ENOENT);
  struct stat st;
  const int looked = how.follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (looked == 0 && !S_ISREG(st.st_mode))
    return refuse(S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile);
  const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (how.append ? O_APPEND : 0) |
                    (how.create ? O_CREAT : 0) | (how.follow_links ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    // ELOOP: a link where none is followed; ENXIO: a pipe without a reader or a device.
    const int error = errno;
    if ((error == ELOOP && !how.follow_links) || error == ENXIO) return refuse(kNotRegularFile);
    return refuse(error);
  }
  const int now = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || now < 0 ||
      ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return refuse(kNotRegularFile);
  }
  if (!how.append && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    return refuse(error);
  }
  std::FILE* f = ::fdopen(fd, how.append ? "a" : "w");
  if (!f) {
    const int error = errno;
    ::close(fd);
    return refuse(error);
  }
  return f;
}

std::string find_path_nocase(const std::string& path) {
  return find_file_nocase(folder_of_path(path), file_name_of_path(path));
}

FileWriteSeamRecord FileWriteSeam;

void files_reset_write_seam() {
  FileWriteSeam = {};
  g_force_named = false;
}

int binary_input_open(BinaryInput& in, const std::string& path) {
  in = BinaryInput{};
  std::FILE* f = input_open(path);
  if (!f) return 0;
  struct stat st;
  if (::fstat(::fileno(f), &st) != 0) {
    const int error = errno;
    std::fclose(f);
    errno = error;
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
  int error = uint64_t(in.size) <= max_bytes ? 0 : EFBIG;
  if (!error) {
    try {
      bytes.resize(size_t(in.size));
    } catch (const std::exception&) {
      error = ENOMEM;
    }
  }
  if (!error && !binary_read(in, bytes.data(), bytes.size())) error = EIO;
  binary_input_close(in);
  if (!error) return 1;
  bytes.clear();
  errno = error;
  return 0;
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
  errno = 0;
  const size_t written = n ? std::fwrite(data, item_size, n, f) : 0;
  seam.written_bytes += int64_t(written * item_size);
  if (written < n && !error) error = errno ? errno : EIO;  // the stream's own failure
  if (error) {
    note_error(error);
    errno = error;
  }
  if (seam.after_write) seam.after_write(seam);
  return written;
}

std::FILE* create_file_exclusive(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    note_error(errno);
    return nullptr;
  }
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
    note_error(error);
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

// Empties a stale private folder: every entry a regular file or a pipe of the user's own.
// Anything else (a folder, a link, another user's file) keeps the folder as it is.
bool empty_stale_folder(int fd, uid_t user) {
  const int list_fd = ::dup(fd);
  if (list_fd < 0) return false;
  DIR* d = ::fdopendir(list_fd);
  if (!d) {
    ::close(list_fd);
    return false;
  }
  std::vector<std::string> names;
  bool ours = true;
  while (struct dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st {};
    ours = ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) && st.st_uid == user;
    if (!ours) break;
    names.push_back(e->d_name);
  }
  ::closedir(d);
  if (!ours) return false;
  for (const std::string& name : names)
    if (::unlinkat(fd, name.c_str(), 0) != 0) return false;
  return true;
}

struct PrivateFolder {
  std::string path;
  int fd = -1;  // held, and locked, while the process lives
  bool tried = false;
  ~PrivateFolder() {
    if (!path.empty()) ::rmdir(path.c_str());
    if (fd >= 0) ::close(fd);
  }
};
PrivateFolder g_private_folder;

}  // namespace

int remove_stale_private_folders(const std::string& folder) {
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return 0;
  const int dir_fd = ::dirfd(d);
  const uid_t user = ::geteuid();
  int removed = 0;
  while (struct dirent* e = ::readdir(d)) {
    pid_t pid = 0;
    if (std::strncmp(e->d_name, "quarve-", 7) != 0 || !parse_temp_tail(e->d_name + 7, &pid) ||
        !process_gone(pid))
      continue;
    const int fd = ::openat(dir_fd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == user &&
        (st.st_mode & 07777) == 0700 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        empty_stale_folder(fd, user) && ::unlinkat(dir_fd, e->d_name, AT_REMOVEDIR) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(d);
  return removed;
}

std::string private_temp_folder() {
  PrivateFolder& p = g_private_folder;
  if (!p.tried) {
    p.tried = true;
    const char* base = std::getenv("TMPDIR");
    std::string folder = std::string(base && *base ? base : "/tmp");
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // What killed runs left there goes first.
    remove_stale_private_folders(folder);
    const std::string pattern = folder + "/quarve-" + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data())) {
      p.path = std::string(name.data()) + "/";
      p.fd = ::open(name.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (p.fd >= 0) ::flock(p.fd, LOCK_EX | LOCK_NB);
    }
  }
  return p.path;
}
