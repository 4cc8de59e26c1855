// Named shared memory objects (POSIX shm_open) that other processes of the same user can
// map. Objects are created with mode 0600; an object owned by another user is refused.
// Names are "/" followed by 1 to 47 characters of A-Z, a-z, 0-9, "_" and "-".
#pragma once
#include <cstdint>
#include <string>

// One open, mapped object. Move-only; the destructor unmaps and closes it (the name stays
// until shared_memory_unlink).
struct SharedMemory {
  SharedMemory() = default;
  SharedMemory(SharedMemory&& other) noexcept;
  SharedMemory& operator=(SharedMemory&& other) noexcept;
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;
  ~SharedMemory();

  std::string name;      // the object's name while open, else empty
  int fd = -1;
  void* view = nullptr;  // size bytes, read and write
  uint64_t size = 0;
};

// True when `base` is 1 to 35 characters of A-Z, a-z, 0-9, "_" and "-".
bool shared_memory_base_name_ok(const std::string& base);

// Creates the object `name` or opens the existing one, grows it to at least `size` bytes
// (never shrinks it) and maps `size` bytes. Returns 1; or 0 with `m` closed and, when
// `error` is given, the reason in it (bad name, another owner, too small, no memory).
int shared_memory_open(const std::string& name, uint64_t size, SharedMemory& m,
                       std::string* error = nullptr);
// Unmaps and closes; does nothing when `m` is not open.
void shared_memory_close(SharedMemory& m);
// Removes the name (mappings stay valid until they are closed). 1 removed, else 0.
int shared_memory_unlink(const std::string& name);

// Test seam: the next shared_memory_open of a name ending in `name_suffix` fails as a
// failed creation would. An empty suffix clears the request.
void shared_memory_inject_failure(const std::string& name_suffix);
