// Program starts through posix_spawnp with an argument vector; the recording form for the
// headless program and the tests.
#include "platform/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/paths.h"
#include "platform/side_effects.h"
#include "platform/window.h"

extern char** environ;

namespace {

int g_for_real = 0;
// Guards g_children only; g_openers has no lock because only the GUI thread touches it.
std::mutex g_children_mutex;
std::vector<pid_t> g_children;

// Openers whose failure is to be said: reaped here, not by reap_spawned_children, so that
// their exit status is seen. The GUI thread's alone.
struct WatchedOpener {
  pid_t pid = 0;
  std::function<void()> failed;
};
std::vector<WatchedOpener> g_openers;
uintptr_t g_opener_timer = 0;
constexpr unsigned kOpenerCheckMs = 100;

// Starts the program; a reaped child is remembered for reap_spawned_children.
int start_child(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& extra_environment, bool reaped = true) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const size_t eq = entry.find('=');
    // The name keeps its "=", so the prefix test below matches whole names: "PATH=/bin" gives
    // "PATH=", which an extra "PATHEXT=x" does not replace. An entry without "=" is compared as it
    // is.
    const std::string name = entry.substr(0, eq == std::string::npos ? entry.size() : eq + 1);
    bool replaced = false;
    for (const std::string& x : extra_environment)
      if (x.compare(0, name.size(), name) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  for (const std::string& x : extra_environment) env.push_back(x);

  // argv and envp only borrow the characters of program, args and env, so those strings must stay
  // alive and unchanged until posix_spawnp returns.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // Pointers are taken only once env is complete, since a later push_back could move the strings.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return 0;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return 0;
  }
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Without this the child would inherit every descriptor not marked close-on-exec and could hold
  // files or pipes open after this process closes them.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so ignore_broken_pipes and ignore_file_size_limit
  // would otherwise carry over into the child.
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  // The child would otherwise start with the signals blocked that the calling thread has blocked.
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  // The default set and the mask take effect only when their flags are set here.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  // glibc reports a failed exec as the result of posix_spawnp.
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0 || pid <= 0) return 0;
  // With reaped false the pid is not listed, and the caller must wait for it or it stays a zombie.
  if (reaped) {
    std::lock_guard<std::mutex> lock(g_children_mutex);
    g_children.push_back(pid);
  }
  return int(pid);
}

// The openers' timer: every one that has ended leaves the watch; those that ended with a
// status other than 0 say so once the list is settled (their box runs a modal loop, in
// which this timer fires again).
void check_openers(void*, unsigned, uintptr_t, int64_t) {
  // Callbacks are collected first and run after the loop: a box's modal loop can re-enter this
  // function and change g_openers, which would invalidate the iterator.
  std::vector<std::function<void()>> failures;
  for (auto it = g_openers.begin(); it != g_openers.end();) {
    int status = 0;
    const pid_t r = waitpid(it->pid, &status, WNOHANG);
    if (r == 0) {
      ++it;
      continue;
    }
    // Only a normal exit with a nonzero status is reported: exit 3 calls failed, while an opener
    // killed by a signal, or a waitpid error, leaves the list silently.
    if (r == it->pid && WIFEXITED(status) && WEXITSTATUS(status) != 0 && it->failed)
      failures.push_back(std::move(it->failed));
    it = g_openers.erase(it);
  }
  // Done before the callbacks run, since one of them may open another document and set the timer
  // again.
  if (g_openers.empty() && g_opener_timer) kill_timer(nullptr, g_opener_timer);
  for (const std::function<void()>& failed : failures) failed();
}

}  // namespace

void set_spawn_for_real(int on) { g_for_real = on ? 1 : 0; }
int spawn_for_real() { return g_for_real; }

void reap_spawned_children() {
  std::lock_guard<std::mutex> lock(g_children_mutex);
  g_children.erase(std::remove_if(g_children.begin(), g_children.end(),
                                  [](pid_t pid) {
                                    int status = 0;
                                    const pid_t r = waitpid(pid, &status, WNOHANG);
                                    // Zero means still running and keeps the pid; an error means
                                    // there is nothing left to collect, so the pid is dropped too.
                                    return r == pid || r < 0;
                                  }),
                   g_children.end());
}

int spawn_process(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& extra_environment) {
  reap_spawned_children();
  if (program.empty()) return 0;
  if (!g_for_real) {
    SideEffects.spawns.push_back({program, args});
    SideEffects.events.push_back("spawn:" + program);
    // A recorded start has no process, so this 1 is only a success value and must not be waited
    // for or signalled.
    return 1;
  }
  return start_child(program, args, extra_environment);
}

int spawn_program(const std::string& program, const std::vector<std::string>& args) {
  return spawn_process(program, args, {}) != 0 ? 1 : 0;
}

int open_document(const std::string& path, std::function<void()> failed) {
  reap_spawned_children();
  if (!g_for_real) {
    SideEffects.spawns.push_back({"", {path}});
    SideEffects.events.push_back("open:" + path);
    return 1;
  }
  // A watched opener stays out of g_children, because an exit status can be collected only once
  // and reap_spawned_children would discard it.
  const pid_t pid = start_child("xdg-open", {path}, {}, !failed);
  if (pid == 0) {
    if (failed) failed();
    return 0;
  }
  if (failed) {
    g_openers.push_back({pid, std::move(failed)});
    // One timer serves all watched openers, and check_openers kills it when the list is empty.
    g_opener_timer = set_timer(nullptr, g_opener_timer, kOpenerCheckMs, check_openers);
  }
  return 1;
}

int watched_openers() { return int(g_openers.size()); }

void forget_watched_openers() {
  {
    std::lock_guard<std::mutex> lock(g_children_mutex);
    // The pids move to the ordinary list so that a later reap_spawned_children still collects
    // them; their callbacks are dropped by the clear below.
    for (const WatchedOpener& o : g_openers) g_children.push_back(o.pid);
  }
  g_openers.clear();
  g_opener_timer = 0;
}

int show_document(void* owner, const std::string& path, bool english,
                  const std::string& caption) {
  // The box names the file by its full path, taken now: a file written by its bare name
  // ("verify.txt", "limitp.txt") is named with the folder it was written in.
  const std::string named = path.empty() ? path : absolute_path(path);
  // Everything is captured by value, as the callback may run from the timer long after
  // show_document has returned.
  return open_document(path, [owner, named, english, caption] {
    const std::string title =
        !caption.empty() ? caption
                         : english ? "The file cannot be shown." : "ファイルを表示できません";
    // The owner is tested when the box opens, since its window may have been destroyed while the
    // opener ran.
    message_box_owned(is_window(owner) ? owner : nullptr,
                      named + (english ? "\nNo program to show it (xdg-open) could be started."
                                      : "\n表示するプログラム(xdg-open)を起動できません。"),
                      title, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
  });
}

std::string resolve_program(const std::string& program) {
  auto executable = [](const std::string& p) {
    struct stat st {};
    // The regular file test is needed because a directory can also pass X_OK.
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
  };
  if (program.empty()) return "";
  if (program.find('/') != std::string::npos) return executable(program) ? program : "";
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The "<=" lets a trailing colon count as a last empty entry: for "/bin:" (length 5) start
  // becomes 5, the candidate is empty and "./name" is tried, then start is 6 and the loop ends.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate(dirs, start, end - start);
    if (candidate.empty()) candidate.push_back('.');
    candidate.push_back('/');
    candidate.append(program);
    if (executable(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

void ignore_broken_pipes() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGPIPE, &sa, nullptr);
}

void ignore_file_size_limit() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGXFSZ, &sa, nullptr);
}
