/*
 * Starts the configured editor on the selected NC file and keeps its shown line in step with the
 * program. Control goes either through the function hooks of a loaded editor plug-in, which are
 * tried first, or through a FIFO whose path the editor receives in its environment and over which
 * one-line text messages are sent. EditorLink holds the state of that link. open_in_editor must
 * have made the link before jump, follow or close can send anything over it; without one they do
 * nothing unless a hook takes the call.
 */
#include "app/editor_link.h"

#include "plugin/plugin_host.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "nc/outbound.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/spawn.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "run/outbound.h"

namespace {

// As a search line this value means no hit; editor_start_line then falls back to the file line.
constexpr long long kNothingFound = -99999999;
// Counts the attempts to open the FIFO since the last start and is set back to 0 by each new
// start.
int g_open_tries = 0;

// Compares end with the text that stops extra characters before the last one; those skipped
// characters are not looked at.
bool ends_with_nocase(const std::string& text, const std::string& end, size_t extra) {
  if (text.size() < end.size() + extra) return false;
  const size_t at = text.size() - end.size() - extra;
  for (size_t i = 0; i < end.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) !=
        std::tolower(static_cast<unsigned char>(end[i])))
      return false;
  return true;
}

// The second test skips four characters, so "terapad.exe" matches "terapad" as well.
bool name_ends(const std::string& program, const char* name) {
  return ends_with_nocase(program, name, 0) || ends_with_nocase(program, name, 4);
}

std::string cannot_start_text() {
  return AppState.english_ui ? "Cannot start the program." : "プログラムを起動できません。";
}

bool plugin_loaded() { return EditorHooks.module != nullptr; }

// One message to the linked editor; a full pipe loses it, a closed one ends the link.
void send_link_line(const std::string& text) {
  if (EditorLink.link_fd < 0) return;
  const std::string line = text + "\n";
  // The descriptor is non-blocking, so a full FIFO fails at once instead of holding up the
  // program. The EPIPE branch relies on SIGPIPE not ending the process.
  const ssize_t n = ::write(EditorLink.link_fd, line.data(), line.size());
  if (n < 0 && errno == EPIPE) {
    editor_link_forget();
    EditorLink.linked = 0;
  }
}

// The link still has its reader (the window test of a second start).
bool link_alive() {
  if (EditorLink.link_fd < 0) return false;
  pollfd p{EditorLink.link_fd, POLLOUT, 0};
  // A zero timeout makes this a pure look at the state; a FIFO whose reader has gone reports
  // POLLERR.
  if (::poll(&p, 1, 0) < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
    editor_link_forget();
    EditorLink.linked = 0;
    return false;
  }
  return true;
}

std::string make_link_fifo() {
  const std::string folder = private_temp_folder();
  if (folder.empty()) return "";
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The counter rises with each attempt and is never set back here, so every try gets a new
    // name. An existing name leads to the next number, while another error gives up with an empty
    // path, which means no link.
    const std::string path = folder + "editor-link-" + std::to_string(getpid()) + "-" +
                             std::to_string(++EditorLink.link_count);
    if (::mkfifo(path.c_str(), 0600) == 0) return path;
    if (errno != EEXIST) return "";
  }
  return "";
}

// A program that could not be started hands the file to the desktop's opener; when that
// cannot be started either, or it ends with a status other than 0 (no program for the file),
// the box names the program, the file and the opener.
void open_instead(void* window, const std::string& program, const std::string& file) {
  // The callback holds copies because it can run after this function has returned, and by then the
  // window may be gone, hence the is_window test.
  open_document(file, [window, program, file] {
    const bool en = AppState.english_ui != 0;
    message_box_owned(is_window(window) ? window : nullptr,
                      cannot_start_text() + "\n" + program + "\n" + file +
                          (en ? "\nNo program to show it (xdg-open) could be started either."
                              : "\n表示するプログラム(xdg-open)も起動できません。"),
                      program, MB_OK | MB_ICONEXCLAMATION);
  });
}

}  // namespace

// The result picks the command style used later: 1 for macros, 2 and 3 for line messages, 0 for no
// jump. With -1 the caller keeps the kind already in the settings.
int classify_editor_program(const std::string& program, int& quote_at_end) {
  quote_at_end = 0;
  if (name_ends(program, "maruo")) return 1;
  if (name_ends(program, "hidemaru")) return 1;
  if (name_ends(program, "terapad")) return 2;
  if (name_ends(program, "K2editor")) return 3;
  if (name_ends(program, "MIW")) {
    quote_at_end = 1;
    return -1;
  }
  if (name_ends(program, "notepad")) return 0;
  return -1;
}

int editor_start_line(long long search_line, long long file_line) {
  if (search_line == kNothingFound) search_line = 0;
  long long line = search_line != 0 ? (search_line < 0 ? -search_line : search_line) : file_line;
  if (line < 1) line = 1;
  if (line > 0x7fffffff) line = 0x7fffffff;
  return int(line);
}

std::string editor_option_for_kind(const std::string& option, int kind) {
  // An option of exactly two characters, such as "%1", is replaced by one that also passes the
  // line; a longer one is taken as the user's own.
  if (option.size() != 2 || kind < 1 || kind > 3) return option;
  return kind == 2 ? "/j=%2 %1" : "/j%2 %1";
}

std::vector<std::string> editor_arguments(const std::string& option, const std::string& path,
                                          int line, int quote_at_end) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : option) {
    if (c == '"') {
      quoted = !quoted;
      // Set on a quote too, so an empty pair "" still gives an empty argument.
      in_word = true;
    } else if (c == ' ' && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);

  const std::string number = std::to_string(line);
  std::vector<std::string> out;
  size_t join_from = std::string::npos;
  for (const std::string& w : words) {
    std::string r;
    bool has_path = false;
    for (size_t i = 0; i < w.size(); ++i) {
      if (w[i] == '%' && i + 1 < w.size() && (w[i + 1] == '1' || w[i + 1] == '2')) {
        if (w[i + 1] == '1') {
          r += path;
          has_path = true;
        } else {
          r += number;
        }
        ++i;
      } else {
        r += w[i];
      }
    }
    // From the first word holding a path with a space, everything to the end becomes one argument:
    // "%1 /x" with "/a b.nc" gives the single "/a b.nc /x".
    if (has_path && quote_at_end && path.find(' ') != std::string::npos &&
        join_from == std::string::npos)
      join_from = out.size();
    out.push_back(r);
  }
  if (join_from != std::string::npos) {
    std::string joined = out[join_from];
    for (size_t i = join_from + 1; i < out.size(); ++i) joined += " " + out[i];
    out.resize(join_from);
    out.push_back(joined);
  }
  return out;
}

int editor_can_jump(int kind) {
  if (EditorHooks.jump || EditorHooks.jump2) return 1;
  return kind >= 1 && kind <= 3 ? 1 : 0;
}

// The ranges have gaps between them: 15 gives 160, 16 gives 205, 30 gives 219, 31 gives 234. From
// 81 on the current id is kept.
int macro_command_id(int n, int current) {
  if (n == -1) return 283;
  if (n < 16) return 145 + n;
  if (n < 31) return 189 + n;
  if (n < 81) return 203 + n;
  return current;
}

// A name with a slash is used as it stands; a bare name is placed in the folder of the resolved
// editor program.
std::string jump_macro_path() {
  const std::string& name = ExecEditorSettings.macro_name;
  if (name.find('/') != std::string::npos) return name;
  const std::string program = resolve_program(ExecEditorSettings.program);
  const size_t slash = program.rfind('/');
  return (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + name;
}

int write_jump_macro(int kind, int line) {
  if (kind != 1) return 0;
  const int value = line > 0 ? line - 1 : 0;
  TempOutput out;
  if (!temp_output_open(out, jump_macro_path())) return 0;
  if (std::fprintf(out.file, "moveto 0,%d;\n", value) < 0) {
    temp_output_abandon(out);
    return 0;
  }
  return temp_output_commit(out);
}

void editor_link_forget() {
  if (EditorLink.link_fd >= 0) ::close(EditorLink.link_fd);
  EditorLink.link_fd = -1;
  if (!EditorLink.link_path.empty()) ::unlink(EditorLink.link_path.c_str());
  EditorLink.link_path.clear();
  EditorLink.window = 0;
}

int editor_link_open_tries() { return g_open_tries; }

void open_in_editor(void* window) {
  const std::string path = NcSelection.path;
  // The same file in a living link only needs its editor brought to the front; another file falls
  // through to a new start.
  if (EditorLink.window && link_alive() && path == EditorLink.opened_path) {
    send_link_line("front");
    return;
  }
  ExecEditorSettingsRecord& e = ExecEditorSettings;
  int quote = 0;
  const int kind = classify_editor_program(e.program, quote);
  EditorLink.quote_at_end = quote;
  if (kind >= 0) {
    // A recognised editor replaces the plug-in. This has to come before can_jump and the
    // find_window tests below, which read the hooks.
    if (plugin_loaded()) unload_editor_plugin();
    e.editor_kind = kind;
  }
  const std::string option = editor_option_for_kind(e.option, kind);
  const int line = editor_start_line(NcSourceState.search_line, NcSourceState.file_line);
  const std::vector<std::string> args = editor_arguments(option, path, line, quote);

  editor_link_forget();
  EditorLink.linked = 0;
  EditorLink.can_jump = editor_can_jump(e.editor_kind);
  g_open_tries = 0;
  if (resolve_program(e.program).empty()) {
    open_instead(window, e.program, path);
    return;
  }
  if (e.editor_kind == 1) {
    EditorLink.macro_command = macro_command_id(e.macro_no, EditorLink.macro_command);
    // Written before the start, so that the macro file already exists and points to the first
    // line.
    write_jump_macro(1, 1);
  }
  // A start that is only recorded has no editor to link to.
  const bool linking = spawn_for_real() && e.editor_kind >= 1 && e.editor_kind <= 3 &&
                       !EditorHooks.find_window;
  std::vector<std::string> environment;
  if (linking) {
    EditorLink.link_path = make_link_fifo();
    if (!EditorLink.link_path.empty())
      environment.push_back("QUARVE_EDITOR_LINK=" + EditorLink.link_path);
  }
  // The FIFO must exist before this call, as the editor learns its path from the environment. A
  // pid of 0 is a failed start.
  const int pid = spawn_process(e.program, args, environment);
  if (pid == 0) {
    editor_link_forget();
    open_instead(window, e.program, path);
    return;
  }
  EditorLink.pid = pid;
  // A plug-in that finds the editor's window makes the link itself, so no FIFO was made for it.
  if (EditorHooks.find_window) {
    int32_t linked = 0;
    EditorHooks.find_window(path.c_str(), &linked);
    EditorLink.linked = linked != 0 ? 1 : 0;
    if (EditorLink.linked) EditorLink.opened_path = path;
    return;
  }
  if (!linking || EditorLink.link_path.empty()) return;
  // The editor opens its end when it is ready; until then an open for writing gives ENXIO.
  for (int i = 0; i < 10; ++i) {
    // Ten rounds of 100 ms hold the caller for about a second at most.
    clock_sleep_ms(100);
    ++g_open_tries;
    const int fd = ::open(EditorLink.link_path.c_str(),
                          O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
      EditorLink.link_fd = fd;
      EditorLink.window = 1;
      EditorLink.linked = 1;
      EditorLink.opened_path = path;
      return;
    }
    // ENXIO means no reader yet and EINTR an interrupted call; another error will not pass by
    // waiting.
    if (errno != ENXIO && errno != EINTR) break;
  }
  // No editor opened its end in time, so the FIFO is removed and the editor runs unlinked.
  editor_link_forget();
}

void editor_jump_to_line(int kind, int line, int offset) {
  // A negative offset is unknown (NC data of a read plug-in): the line jump only.
  if (EditorHooks.jump2 && offset >= 0) {
    int32_t o = offset;
    EditorHooks.jump2(&o);
    return;
  }
  if (EditorHooks.jump) {
    int32_t l = line;
    EditorHooks.jump(&l);
    return;
  }
  // Reached with an unknown offset and no line hook: the plug-in still owns the editor, so nothing
  // goes over the link.
  if (EditorHooks.jump2) return;
  if (!EditorLink.window) return;
  if (kind == 1) {
    // The file must hold the new line before the message tells the editor to run the macro.
    write_jump_macro(1, line);
    send_link_line("macro " + std::to_string(EditorLink.macro_command));
  } else if (kind == 2 || kind == 3) {
    send_link_line("line " + std::to_string(line));
  }
}

void editor_follow_line(int kind, int line) {
  if (plugin_loaded()) {
    if (line == 1 && EditorHooks.top) {
      EditorHooks.top();
      return;
    }
    if (EditorHooks.down2) {
      // This hook gets the value of get_progress, not the line number.
      int32_t bytes = get_progress();
      EditorHooks.down2(&bytes);
      return;
    }
    if (EditorHooks.down) {
      int32_t l = line;
      EditorHooks.down(&l);
      return;
    }
  }
  // Also reached with a plug-in loaded when none of its hooks above fitted.
  if (!EditorLink.window) return;
  if (kind == 1) send_link_line(line == 1 ? "top" : "down");
  else if (kind == 2 || kind == 3) send_link_line("line " + std::to_string(line));
}

void editor_close(int kind) {
  if (plugin_loaded()) {
    if (EditorHooks.exit) EditorHooks.exit(kind);
    return;
  }
  if (!EditorLink.window) return;
  // Sent before the link is forgotten, since that closes the descriptor.
  send_link_line("close");
  editor_link_forget();
  EditorLink.linked = 0;
}

void shell_open_with_args(void* window, const std::string& program, const std::string& file) {
  // An unresolved program skips the spawn, and either failure leads to the desktop's opener.
  if (resolve_program(program).empty() || spawn_process(program, {file}, {}) == 0)
    open_instead(window, program, file);
}
