#include "app/log_file.h"

#include <string>

#include "engine/outbound.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "run/outbound.h"
#include "platform/files.h"
#include "run/output_files.h"

int open_log_file() {
  if (LogFile.stream) return 1;
  const std::string& folder = OutputDataSettings.log_folder;
  LogFile.stream = open_output_file(1, join_path(folder, "quarve.log"), folder, 0);
  return LogFile.stream ? 1 : 0;
}

void write_log_line(const char* text) {
  if (!LogFile.stream) return;
  LocalTime t = get_local_time();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d\xEF\xBC\x9A", t.year,
                t.month, t.day, t.hour, t.minute, t.second);
  std::fputs(stamp, LogFile.stream);
  std::fputs(text ? text : "", LogFile.stream);
}

void write_log_text(const char* text) {
  if (LogFile.stream && text) std::fputs(text, LogFile.stream);
}

void close_log_file() {
  if (!LogFile.stream) return;
  close_synced(LogFile.stream);  // the lines reach the disk before the next event
  LogFile.stream = nullptr;
}
