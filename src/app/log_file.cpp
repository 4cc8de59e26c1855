#include "app/log_file.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "engine/outbound.h"
#include "platform/ascii.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "run/outbound.h"
#include "platform/files.h"
#include "run/output_files.h"

namespace {

// A record longer than this is cut for stderr (the file gets it whole).
constexpr size_t kRecordChars = 4096;

// The record ends: said on stderr unless it is empty or only the NC path (the line of a run
// that ended clean).
void end_record() {
  LogFileRecord& log = LogFile;
  if (log.record_open && !log.record.empty() && log.record != NcSelection.path) {
    std::fprintf(stderr, "quarve: %s\n", log.record.c_str());
    ++log.records_said;
  }
  log.record_open = 0;
  log.record.clear();
}

// Text for the record: a line end ends it; text after a line end without a stamp of its
// own begins a record of its own.
void keep_for_record(const char* text) {
  LogFileRecord& log = LogFile;
  if (!log.asked) return;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      end_record();
      continue;
    }
    log.record_open = 1;
    if (log.record.size() < kRecordChars) log.record += *p;
  }
}

// A log that cannot be opened is said on stderr once, with why, and fails the exit status:
// the log is what unattended work leaves behind. Its records are still said on stderr.
void say_log_not_opened(const std::string& path) {
  if (LogFile.open_failure_said) return;
  LogFile.open_failure_said = 1;
  const std::string cause = file_error_text(last_file_error());
  std::fprintf(stderr, "quarve: %s - the log file cannot be written%s%s\n", path.c_str(),
               cause.empty() ? "" : ": ", cause.c_str());
  if (AppState.exit_code == 0) AppState.exit_code = 1;
}

// A log write that fails (a full disk, a file size limit, an I/O error) is said on stderr
// once, as a log that cannot be opened is, and fails the exit status the same way; the
// records go on to stderr.
void say_log_not_written(int error) {
  if (LogFile.open_failure_said) return;
  LogFile.open_failure_said = 1;
  const std::string path = join_path(OutputDataSettings.log_folder, "quarve.log");
  const std::string cause = file_error_text(error ? error : EIO);
  std::fprintf(stderr, "quarve: %s - the log file cannot be written: %s\n", path.c_str(),
               cause.c_str());
  if (AppState.exit_code == 0) AppState.exit_code = 1;
}

// Text into the open log; a failed write is said (say_log_not_written).
void put_log(const char* text) {
  errno = 0;
  if (std::fputs(text, LogFile.stream) == EOF || std::ferror(LogFile.stream))
    say_log_not_written(errno);
}

}  // namespace

int open_log_file() {
  LogFile.asked = 1;
  if (LogFile.stream) return 1;
  const std::string& folder = OutputDataSettings.log_folder;
  const std::string path = join_path(folder, "quarve.log");
  LogFile.stream = open_output_file(1, path, folder, 0);
  if (!LogFile.stream) say_log_not_opened(path);
  return LogFile.stream ? 1 : 0;
}

int log_file_asked() { return LogFile.asked; }

void write_log_line(const char* given) {
  // A text of several lines stays one stamped line (and one line on stderr).
  const std::string line = one_line(given ? given : "");
  const char* text = line.c_str();
  if (LogFile.asked) {
    end_record();
    LogFile.record_open = 1;
    keep_for_record(text);
  }
  if (!LogFile.stream) return;
  LocalTime t = get_local_time();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d\xEF\xBC\x9A", t.year,
                t.month, t.day, t.hour, t.minute, t.second);
  put_log(stamp);
  put_log(text);
}

void write_log_text(const char* given) {
  if (!given) return;
  const std::string line = one_line(given);
  const char* text = line.c_str();
  keep_for_record(text);
  if (LogFile.stream) put_log(text);
}

void close_log_file() {
  end_record();
  LogFile.asked = 0;
  if (!LogFile.stream) return;
  // The lines reach the disk before the next event; what the buffer held may fail here.
  if (!close_synced(LogFile.stream)) say_log_not_written(last_file_error());
  LogFile.stream = nullptr;
}
