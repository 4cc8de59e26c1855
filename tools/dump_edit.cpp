// quarve-dump edit INI IN OUT ID [PARAM] [STEP...] [--undo] [--basic FILE] [--merge FILE]:
// the start-up of `work`, IN loaded as from the command line (kCmdLoadWork), then the
// command ID (its number in records/command_ids.h) sent with PARAM (default 0) while its
// dialog answers the steps; with --undo the C key's undo; then the save of the command line
// (kCmdSaveWork, type 1) to OUT. For kCmdLoadReverse the load is the edit: the open dialog
// answers IN and dialog 159 the steps.
//
// A step is "ITEM=TEXT" (the text typed into the item and the item left), "+ITEM" (the item
// clicked), "OK" or "CANCEL"; "@TEMPLATE" sends the steps after it to another dialog
// template. No steps: the dialog is cancelled. Options may stand anywhere after ID: "--undo";
// "--basic FILE" names the basic model as -K does; "--merge FILE" is the file the merge's
// open dialog answers.
//
// Standard output: the work as `work` prints it after the edit (and the undo), the rotation
// centre, "message=<caption>" for every message box, "step_failure=<text>" for every step
// that could not run, "WorkSave.result=<result>" and "edit_result=1" (carried out or nothing
// to do) or "edit_result=0" (not carried out) last. An edit not carried out saves nothing
// and exits 1; bad arguments or set-up exit 2 or 1 with a line on standard error.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "app/file_dialogs.h"
#include "app/main_keys.h"
#include "app/menu_commands.h"
#include "app/work_commands.h"
#include "config/tool_table.h"
#include "dump_common.h"
#include "engine/cut_workers.h"
#include "engine/work_grid.h"
#include "nc/subprograms.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/command_ids.h"
#include "records/engine.h"
#include "records/view.h"
#include "records/workfile.h"

namespace {

constexpr const char* kUsage =
    "usage: quarve-dump edit INI IN OUT ID [PARAM] [STEP...] [--undo] [--basic FILE] "
    "[--merge FILE]";

int fail(const std::string& message) {
  std::fprintf(stderr, "quarve-dump edit: %s\n", message.c_str());
  return 1;
}

// The whole text as a decimal integer; value stays as it was unless it is one (a word
// such as "1045=5" begins with digits but is a step, not the PARAM).
bool parse_int(const char* text, long long& value) {
  const char* end = text + std::strlen(text);
  long long read = 0;
  auto r = std::from_chars(text, end, read);
  if (r.ec != std::errc() || r.ptr != end || r.ptr == text) return false;
  value = read;
  return true;
}

// The dialog template each command opens first.
struct CommandDialog {
  unsigned command;
  int template_id;
};
const CommandDialog kCommandDialogs[] = {
    {kCmdOffsetWork, 201},      {kCmdRotateWork, 223},      {kCmdMoveWork, 224},
    {kCmdXyzCutWork, 216},      {kCmdRemovePenColor, 219},  {kCmdLoadReverse, 159},
    {kCmdDifferencePaint, 271}, {kCmdMergeModel, 273},      {kCmdThinWork, 274},
    {kCmdEmphasis, 272},
};

int dialog_of(unsigned command) {
  for (const CommandDialog& c : kCommandDialogs)
    if (c.command == command) return c.template_id;
  return 0;
}

struct EditRequest {
  std::string ini, in, out;
  unsigned id = 0;
  long long param = 0;
  bool undo = false;
  std::string basic, merge;  // --basic (as -K), --merge (the merge's open dialog answers it)
  // Steps per template, in the order given.
  std::vector<std::pair<int, std::vector<DialogStep>>> scripts;
};

// An option: its name, how many values follow it, and what it sets.
struct Option {
  const char* name;
  int values;
  void (*apply)(EditRequest& r, char** values);
};
const Option kOptions[] = {
    {"--undo", 0, [](EditRequest& r, char**) { r.undo = true; }},
    {"--basic", 1, [](EditRequest& r, char** v) { r.basic = v[0]; }},
    {"--merge", 1, [](EditRequest& r, char** v) { r.merge = v[0]; }},
};

std::vector<DialogStep>& steps_for(EditRequest& r, int template_id) {
  for (auto& [id, steps] : r.scripts)
    if (id == template_id) return steps;
  r.scripts.push_back({template_id, {}});
  return r.scripts.back().second;
}

// A step word; false when it is none.
bool parse_step(const std::string& word, DialogStep& step) {
  using namespace dialog_script;
  long long item = 0;
  if (word == "OK") {
    step = ok();
  } else if (word == "CANCEL") {
    step = cancel();
  } else if (word.size() > 1 && word[0] == '+') {
    if (!parse_int(word.c_str() + 1, item) || item <= 0 || item > 0xFFFF) return false;
    step = click(int(item));
  } else if (const size_t eq = word.find('='); eq != std::string::npos && eq > 0) {
    if (!parse_int(word.substr(0, eq).c_str(), item) || item <= 0 || item > 0xFFFF) return false;
    step = type(int(item), word.substr(eq + 1));
  } else {
    return false;
  }
  return true;
}

// 0, or the exit code of a usage error (its line written).
int parse_request(int argc, char** argv, EditRequest& r) {
  if (argc < 4) return fail(kUsage) + 1;
  r.ini = argv[0];
  r.in = argv[1];
  r.out = argv[2];
  long long id = 0;
  if (!parse_int(argv[3], id) || id <= 0 || id > 0xFFFF) {
    fail(std::string("not a command id: ") + argv[3]);
    return 2;
  }
  r.id = unsigned(id);
  int at = 4;
  if (at < argc && parse_int(argv[at], r.param)) ++at;
  int template_id = dialog_of(r.id);
  for (; at < argc; ++at) {
    const std::string word = argv[at];
    if (word.rfind("--", 0) == 0) {
      const Option* found = nullptr;
      for (const Option& o : kOptions)
        if (word == o.name) found = &o;
      if (!found || at + found->values > argc - 1) {
        fail("unknown option or missing value: " + word);
        return 2;
      }
      found->apply(r, argv + at + 1);
      at += found->values;
      continue;
    }
    long long t = 0;
    if (word.size() > 1 && word[0] == '@' && parse_int(word.c_str() + 1, t) && t > 0 &&
        t <= 0xFFFF) {
      template_id = int(t);
      continue;
    }
    DialogStep step;
    if (!parse_step(word, step) || template_id == 0) {
      fail("not a step: " + word);
      return 2;
    }
    steps_for(r, template_id).push_back(step);
  }
  return 0;
}

void release_everything() {
  free_worker_arrays();
  free_preloaded_nc();
  free_tool_table();
  free_work_grid();
}

}  // namespace

int dump_edit(int argc, char** argv) {
  EditRequest r;
  if (const int code = parse_request(argc, argv, r)) return code;
  if (!file_exists(r.ini)) return fail("the INI file " + r.ini + " does not exist");
  if (!read_definitions_from_ini(r.ini.c_str())) return fail("the settings cannot be read");
  if (!alloc_worker_arrays()) {
    release_everything();
    return fail("the cutting worker arrays cannot be had");
  }
  SideEffects.boxes_to_stderr = false;
  for (auto& [template_id, steps] : r.scripts) script_dialog(template_id, std::move(steps));

  void* window = AppWindows.main_window;
  WorkEditOutcome.failed = 0;
  if (r.id == kCmdLoadReverse) {
    install_file_dialog_hooks();
    SideEffects.scripted_file_names.push_back(r.in);
    dispatch_menu_command(window, r.id, intptr_t(r.param));
    if (WorkModel.state == 0) WorkEditOutcome.failed = 1;  // the load itself failed
  } else {
    CommandLineRequest.work_file = r.in;
    CommandLineRequest.work_given = 1;
    load_work_command(window, kCmdLoadWork);
    CommandLineRequest.work_given = 0;
    if (!r.basic.empty()) BasicModel.file_name = r.basic;
    if (!r.merge.empty()) {
      install_file_dialog_hooks();
      SideEffects.scripted_file_names.push_back(r.merge);
    }
    dispatch_menu_command(window, r.id, intptr_t(r.param));
  }
  if (r.undo) on_main_key_down(window, 'C', 0);

  size_t boxes = 0;
  print_work();
  print_numbers("ViewState.center", ViewState.center);
  print_new_box_captions(boxes);
  for (const std::string& f : SideEffects.dialog_step_failures) print_text("step_failure", f);
  const bool carried_out = WorkEditOutcome.failed == 0;
  if (carried_out) {
    CommandLineRequest.output_file = r.out;
    save_work_command(window, 1);
    print_new_box_captions(boxes);
    print_int("WorkSave.result", WorkSave.result);
  }
  print_int("edit_result", carried_out ? 1 : 0);
  std::fflush(stdout);
  release_everything();
  return carried_out ? 0 : 1;
}
