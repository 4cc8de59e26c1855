/*
 * Spawns a child whose output goes to capture files, waits for it and collects its exit code and
 * output. run_program does this in one call; a caller that needs the program while it runs uses
 * start_program, program_output and wait_program on one StartedProgram. Its pid is positive only
 * from a successful start until the wait, and the destructor goes by that.
 */
#include "support/run_program.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

StartedProgram::StartedProgram() : capture(std::make_unique<TempDir>()) {}

StartedProgram::~StartedProgram() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    int status = 0;
    // Reaps the killed child, which would otherwise stay as a zombie until the test process ends.
    waitpid(pid, &status, 0);
  }
}

bool start_program(StartedProgram& p, const std::string& program,
                   const std::vector<std::string>& args, const std::string& working_folder,
                   int64_t file_size_limit) {
  // stdout and stderr go to files outside the working folder
  const std::string out_path = p.capture->file("stdout"), err_path = p.capture->file("stderr");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the child in the order added and before the exec, so a relative path would
  // be looked up from working_folder.
  posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Without the display variables: the program runs headless and never waits for a user.
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        v.rfind("QT_QPA_PLATFORM=", 0) == 0)
      continue;
    env.push_back(*e);
  }
  env.push_back(nullptr);
  // The child starts with SIGXFSZ at its default, as a shell would start it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  // A file-size limit is inherited: it is set for the moment of the spawn (the test writes
  // nothing meanwhile) and put back after it.
  rlimit before{};
  const bool limited = file_size_limit > 0 && getrlimit(RLIMIT_FSIZE, &before) == 0;
  // If the present limit cannot be read it could not be put back either, so the spawn is skipped.
  int rc = file_size_limit > 0 && !limited ? -1 : 0;
  if (limited) {
    rlimit lower = before;
    // Only the soft limit is lowered: a process without privileges may raise that again, but not a
    // lowered hard limit.
    lower.rlim_cur = rlim_t(file_size_limit);
    rc = setrlimit(RLIMIT_FSIZE, &lower);
  }
  pid_t pid = 0;
  if (rc == 0) {
    rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), env.data());
    if (limited) setrlimit(RLIMIT_FSIZE, &before);
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  p.pid = pid;
  return true;
}

std::string program_output(const StartedProgram& p) { return p.capture->read("stdout"); }

ProgramResult wait_program(StartedProgram& p, int deadline_seconds) {
  ProgramResult result;
  if (p.pid <= 0) return result;
  int status = 0;
  pid_t done = 0;
  if (deadline_seconds > 0) {
    const timespec pause{0, 10'000'000};
    // waitpid gives 0 while the child still runs. waited adds up the 10 ms pauses rather than
    // reading a clock, so a deadline of 2 seconds means 200 pauses and may come slightly late.
    for (long waited = 0; (done = waitpid(p.pid, &status, WNOHANG)) == 0; waited += 10) {
      if (waited >= deadline_seconds * 1000L) {
        kill(p.pid, SIGKILL);
        waitpid(p.pid, &status, 0);
        result.timed_out = true;
        break;
      }
      nanosleep(&pause, nullptr);
    }
  } else {
    done = waitpid(p.pid, &status, 0);
  }
  // Once the child is reaped the system may reuse its pid, and the destructor must not kill a
  // stranger.
  p.pid = -1;
  // After a kill at the deadline done is still 0, so exit_code stays -1, as it does for a child
  // ended by a signal.
  if (done > 0 && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  result.out = p.capture->read("stdout");
  result.err = p.capture->read("stderr");
  return result;
}

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& working_folder, int time_limit_seconds,
                          int64_t file_size_limit) {
  StartedProgram p;
  if (!start_program(p, program, args, working_folder, file_size_limit))
    return ProgramResult{};
  return wait_program(p, time_limit_seconds);
}
