// Start-up services: the command text split and joined, and the theme library's release.
#include "app/start_up_services.h"

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "config/settings.h"
#include "config/tokens.h"
#include "platform/canvas.h"
#include "platform/pictures.h"
#include "platform/sound.h"
#include "records/view.h"
#include "resources/resources.h"

void free_uxtheme() {}

void register_program_pictures() {
  for (const PictureResource& r : bitmap_resources()) register_bitmap_picture(r.id, r.picture);
  for (const PictureResource& r : cursor_resources())
    register_cursor_picture(r.id, r.picture, r.hot_x, r.hot_y);
  register_icon_picture(kIconMain, main_icon());
  register_icon_picture(kIconVersion, main_icon());
}

std::vector<std::string> split_command_line(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

namespace {

// An option whose file name may follow as the next argument.
bool names_a_file(const std::string& arg) {
  static const char* const kOptions[] = {"-I", "-IC", "-T", "-C", "-M", "-O", "-K", "-D"};
  for (const char* o : kOptions)
    if (ends_with_nocase(arg, o) && arg.size() == std::char_traits<char>::length(o)) return true;
  return false;
}

}  // namespace

std::string join_command_line(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    if (arg.empty()) {
      // An empty name given to an option stays its name ("-O \"\"" is refused), rather than
      // the option taking the next argument.
      if (i > 1 && argv[i - 1] && names_a_file(argv[i - 1])) text += " \"\"";
      continue;
    }
    if (!text.empty()) text += ' ';
    if (arg[0] != '-' && arg.find(' ') != std::string::npos) text += '"' + arg + '"';
    else text += arg;
  }
  return text;
}
