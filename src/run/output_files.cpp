/*
 * Opens the files a run reads and writes, and turns a failed open or write into text for a box or
 * the log. open_output_file works on the target itself, while open_replacing_output leaves it
 * untouched until the caller commits the TempOutput. Both create at most one missing folder level
 * and retry once. The cause of a failure travels through last_file_error, so write_protect_text
 * and file_cause_suffix have to be called before another failed file operation replaces it.
 */
#include "run/output_files.h"

#include <cerrno>

#include "engine/outbound.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/run.h"
#include "run/outbound.h"

std::FILE* open_file(const std::string& path, const char* mode) {
  if (path.empty()) return nullptr;
  if (mode[0] == 'r') return input_open(path);
  return open_in_place(path, InPlaceOpen{mode[0] == 'a', true, true});
}

std::string folder_of(const std::string& path) { return folder_of_path(path); }

std::FILE* open_output_file(int append, const std::string& path, const std::string& folder,
                            int show) {
  const char* mode = append ? "a" : "w";
  // Cleared before the open, so that a value left by some earlier call is not reported as this
  // failure's cause.
  errno = path.empty() ? ENOENT : 0;  // open_file opens no empty name
  std::FILE* f = open_file(path, mode);
  // Taken at once, because the folder calls below can change errno.
  int error = f ? 0 : errno;
  // A missing folder is created, one level only, and the open tried once more.
  if (!f && !folder.empty() && !dir_exists(folder) && make_dir(folder)) {
    f = open_file(path, mode);
    error = f ? 0 : errno;
  }
  if (!f) set_last_file_error(error ? error : EIO);
  if (!f && show) message_box(write_protect_text(), path, MB_OK | MB_TOPMOST);
  return f;
}

bool open_replacing_output(TempOutput& out, const std::string& path, const std::string& folder,
                           int append) {
  // An existing file that cannot be written counts as write-protected.
  if (file_exists(path)) {
    // The rename at commit can succeed over a file that is itself read-only, so only this open
    // finds out. It appends, which leaves the content as it is.
    std::FILE* probe = open_in_place(path, InPlaceOpen{true, false, true});
    if (!probe) return false;
    std::fclose(probe);
  }
  if (!temp_output_open(out, path)) {
    if (folder.empty() || dir_exists(folder) || !make_dir(folder)) return false;
    if (!temp_output_open(out, path)) return false;
  }
  if (!append) return true;
  std::FILE* old = input_open(path);
  if (!old) {
    // Nothing to append to is a new file; an old one that cannot be read is kept whole
    // rather than replaced by the new lines alone.
    if (!file_exists(path)) return true;
    set_last_file_error(errno ? errno : EIO);
    temp_output_abandon(out);
    return false;
  }
  char buf[65536];
  bool ok = true;
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, old)) > 0;)
    if (std::fwrite(buf, 1, n, out.file) != n) ok = false;
  // fread returns 0 at the end of the file and on an error alike. Without this test a partly read
  // old file would pass for a whole one and replace it.
  if (std::ferror(old)) ok = false;
  std::fclose(old);
  if (!ok) temp_output_abandon(out);
  return ok;
}

std::string write_protect_text() {
  const std::string text = AppState.english_ui ? "Write protect" : "書き込み保護されています";
  const std::string cause = file_error_text(last_file_error());
  return cause.empty() ? text : text + "\n" + cause;
}

std::string file_cause_suffix() {
  const std::string cause = file_error_text(last_file_error());
  return cause.empty() ? cause : ": " + cause;
}

void note_unwritten_run_file(const std::string& path) {
  NcRequestOutcome.output_failed = 1;
  const std::string text = std::string(" - ") +
                           (AppState.english_ui ? "Write protect" : "書き込み保護されています") +
                           " (" + path + ")" + file_cause_suffix();
  // A logged run already has its record open, so the text joins it without a line end. A run that
  // is neither logged nor from the command line only gets the flag above.
  if (RunState.logging_run) {
    write_log_text(text.c_str());
  } else if (RunState.command_line_run) {
    open_log_file();
    write_log_line((NcSelection.path + text + "\n").c_str());
    close_log_file();
  }
}
