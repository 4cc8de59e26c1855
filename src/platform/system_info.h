// What the machine says about itself: the kernel (uname), the distribution (os-release),
// the memory (/proc/meminfo, else sysinfo) and this process's address space, every file
// read below a root folder ("/" unless a test sets another, so tests use a fake tree);
// and the memory this process can still have, always from the real machine.
#pragma once
#include <cstdint>
#include <string>

struct SystemInfo {
  std::string kernel_name;     // "Linux"
  std::string kernel_release;  // uname -r
  // os-release: PRETTY_NAME, NAME and VERSION_ID unquoted and unescaped; os_release 0
  // when neither /etc/os-release nor /usr/lib/os-release could be read.
  int os_release = 0;
  std::string pretty_name, name, version_id;
  // Memory in bytes. have_available 0: the kernel has no MemAvailable and mem_available
  // is MemFree + Buffers + Cached.
  uint64_t mem_total = 0, mem_available = 0, swap_total = 0, swap_free = 0;
  int have_available = 0;
  int from_meminfo = 0;  // 0: the figures came from sysinfo()
  // This process: the address-space limit (RLIMIT_AS; unlimited 2^47) and VmSize.
  uint64_t address_limit = 0, address_used = 0;
};

// The folder the files are read below; "" or "/" the real one. With another root the
// kernel release comes from <root>/proc/sys/kernel/osrelease when that file exists, and
// the memory only from <root>/proc/meminfo (zero when it is missing).
void system_info_root(const std::string& root);
SystemInfo system_info();

// One os-release value as written after "=": double or single quotes removed; inside
// double quotes (and unquoted) a backslash takes the next character literally.
std::string os_release_value(const std::string& raw);

// The memory figures that bound what this process can still allocate, in bytes.
struct ProcessMemory {
  // The system's available memory: MemAvailable, else MemFree + Buffers + Cached, else
  // sysinfo's free and buffer memory; have_available 0 when none could be had.
  uint64_t available = 0;
  int have_available = 0;
  // RLIMIT_AS with VmSize and RLIMIT_DATA with VmData; a limit of 0 is none.
  uint64_t address_limit = 0, address_used = 0;
  uint64_t data_limit = 0, data_used = 0;
};
// The figures now: /proc/meminfo, getrlimit and /proc/self/status (never below a test's
// root: the work grid's memory ceiling follows them).
ProcessMemory process_memory();
// The smallest of the available memory and the room left below each limit (0 when the use
// has reached it); UINT64_MAX when neither the memory nor a limit is known.
uint64_t memory_room(const ProcessMemory& m);
// memory_room(process_memory()).
uint64_t process_memory_available();
