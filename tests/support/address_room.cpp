/*
 * Forks a child, lowers its soft address-space limit to what it already uses plus room, runs the
 * body there and hands the result back as the exit status. Status 126 is kept for a set-up that
 * failed, which the parent turns into -1.
 */
#include "support/address_room.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/system_info.h"

int run_with_address_room(uint64_t room, const std::function<int()>& body) {
  // Text still buffered at the fork would be written twice, once by each process.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const ProcessMemory m = process_memory();
    struct rlimit r {};
    if (m.address_used == 0 || ::getrlimit(RLIMIT_AS, &r) != 0) ::_exit(126);
    r.rlim_cur = rlim_t(m.address_used + room);
    if (r.rlim_max != RLIM_INFINITY && r.rlim_cur > r.rlim_max) ::_exit(126);
    if (::setrlimit(RLIMIT_AS, &r) != 0) ::_exit(126);
    // An exception (a bad_alloc, most likely) must not carry the child back into the test.
    int result = 125;
    try {
      result = body();
    } catch (...) {
    }
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(result >= 0 && result <= 125 ? result : 125);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 126)
    return -1;
  return WEXITSTATUS(status);
}
