/*
 * Opens named POSIX shared memory, creating or growing the object as needed, and maps it for
 * reading and writing. A SharedMemory owns the descriptor and the mapping and gives both up when
 * closed, destroyed or moved from. Opening first closes what the target held, and every failure
 * closes it again, so a failed open leaves it empty. Closing does not remove the object from the
 * system: its name stays until shared_memory_unlink.
 */
#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "platform/files.h"

namespace {

std::string g_fail_suffix;

bool name_char_ok(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '-';
}

bool chars_ok(const std::string& s, size_t from, size_t max_length) {
  size_t n = s.size() - from;
  // Testing the size first also covers a string shorter than from, where n has wrapped around. A
  // lone "/" leaves nothing after from = 1 and is refused.
  if (s.size() <= from || n > max_length) return false;
  for (size_t i = from; i < s.size(); ++i)
    if (!name_char_ok(s[i])) return false;
  return true;
}

bool full_name_ok(const std::string& name) {
  return !name.empty() && name[0] == '/' && chars_ok(name, 1, 47);
}

int fail(SharedMemory& m, std::string* error, const std::string& why) {
  // The reason was built before this call, so closing cannot disturb the errno it was made from.
  shared_memory_close(m);
  if (error) *error = why;
  return 0;
}

// The failed call and the system's English text for errno.
std::string errno_text(const char* what) {
  return std::string(what) + ": " + file_error_text(errno);
}

}  // namespace

SharedMemory::SharedMemory(SharedMemory&& other) noexcept { *this = std::move(other); }

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
  // Without this test a self-move would close the mapping it is meant to keep.
  if (this != &other) {
    shared_memory_close(*this);
    name = std::move(other.name);
    fd = std::exchange(other.fd, -1);
    view = std::exchange(other.view, nullptr);
    size = std::exchange(other.size, 0);
    other.name.clear();
  }
  return *this;
}

SharedMemory::~SharedMemory() { shared_memory_close(*this); }

// A base of 35 leaves 12 of the 47 characters a full name may have after its slash.
bool shared_memory_base_name_ok(const std::string& base) { return chars_ok(base, 0, 35); }

int shared_memory_open(const std::string& name, uint64_t size, SharedMemory& m,
                       std::string* error) {
  shared_memory_close(m);
  if (!full_name_ok(name))
    return fail(m, error, "not a name of \"/\" and 1 to 47 of A-Z, a-z, 0-9, _ and -");
  // The size must fit both off_t for ftruncate and size_t for mmap, or the casts below would cut
  // it.
  if (size == 0 || size > uint64_t(std::numeric_limits<off_t>::max()) ||
      size > uint64_t(std::numeric_limits<size_t>::max()))
    return fail(m, error, "invalid size");
  if (!g_fail_suffix.empty() && name.size() >= g_fail_suffix.size() &&
      name.compare(name.size() - g_fail_suffix.size(), g_fail_suffix.size(), g_fail_suffix) ==
          0) {
    // Disarmed before failing, so one injection fails one open.
    g_fail_suffix.clear();
    return fail(m, error, "injected failure");
  }

  // Without O_EXCL an existing object is opened with its contents. The owner-only mode applies
  // just to a new one, hence the owner check below.
  m.fd = ::shm_open(name.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (m.fd < 0) return fail(m, error, errno_text("shm_open"));
  struct stat st {};
  if (::fstat(m.fd, &st) != 0) return fail(m, error, errno_text("fstat"));
  if (!S_ISREG(st.st_mode)) return fail(m, error, "not a memory object");
  if (st.st_uid != ::geteuid()) return fail(m, error, "owned by another user");
  // Grows but never shrinks: an object of 8192 bytes opened for 4096 keeps its length and is
  // mapped in part. A new one starts at 0 bytes. Touching mapped pages beyond the end would raise
  // SIGBUS.
  if (uint64_t(st.st_size) < size) {
    if (::ftruncate(m.fd, off_t(size)) != 0) return fail(m, error, errno_text("ftruncate"));
    if (::fstat(m.fd, &st) != 0) return fail(m, error, errno_text("fstat"));
    if (uint64_t(st.st_size) < size) return fail(m, error, "could not be grown");
  }
  void* view = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, m.fd, 0);
  if (view == MAP_FAILED) return fail(m, error, errno_text("mmap"));
  // Set only after success, so that MAP_FAILED never reaches munmap.
  m.view = view;
  m.size = size;
  m.name = name;
  return 1;
}

void shared_memory_close(SharedMemory& m) {
  // Needs the size, so the fields are reset afterwards; the reset makes a second close harmless.
  if (m.view) ::munmap(m.view, size_t(m.size));
  if (m.fd >= 0) ::close(m.fd);
  m.view = nullptr;
  m.fd = -1;
  m.size = 0;
  m.name.clear();
}

int shared_memory_unlink(const std::string& name) {
  if (!full_name_ok(name)) return 0;
  // Existing mappings stay valid; only the name goes. A name that does not exist also gives 0.
  return ::shm_unlink(name.c_str()) == 0 ? 1 : 0;
}

void shared_memory_inject_failure(const std::string& name_suffix) { g_fail_suffix = name_suffix; }
