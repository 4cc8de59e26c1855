/*
 * Builds the requests for the file dialogs and carries their results back. Each entry point
 * gathers title, filters, remembered filter index and start folder into a FileDialogRequest, runs
 * file_dialog, and writes path, folder and index back only when that returns 1. Filters are flat
 * lists of label and pattern pairs, and the index counts pairs from 1. Since the chosen index is
 * also stored as the file kind or output type, the order of the entries is part of the contract
 * with the code that loads and saves. The two hooks lend the work model dialogs to the work
 * commands.
 */
#include "app/file_dialogs.h"

#include <array>
#include <vector>

#include "platform/paths.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/plugin.h"
#include "records/workfile.h"

namespace {

using Filters = std::vector<std::string>;

bool english() { return AppState.english_ui != 0; }

// For models the position is the meaning: the index chosen becomes work_file_kind or
// basic_model_kind, with 1 for DMF, 2 for STL and 3 for the combined entry, and plug-ins from 4
// on. A new entry put in between would shift all later kinds.
Filters open_filters(int kind) {
  const bool en = english();
  switch (kind) {
    case kOpenToolTable:
      return {en ? "TTL(*.TTL)" : "工具設定ﾌｧｲﾙ(*.TTL)", "*.TTL"};
    case kOpenController:
      return {en ? "CTL(*.CTL)" : "ｺﾝﾄﾛ-ﾗ定義ﾌｧｲﾙ(*.CTL)", "*.CTL"};
    case kOpenMachine:
      return {en ? "MTL(*.MTL)" : "機械定義ﾌｧｲﾙ(*.MTL)", "*.MTL"};
    default:
      return {en ? "DMF(*.DMF)" : "DMFﾌｧｲﾙ(*.DMF)",
              "*.DMF",
              en ? "STL Format(*.STL)" : "STLﾌｫｰﾏｯﾄ(*.STL)",
              "*.STL",
              en ? "MODEL(*.DMF;*.STL)" : "形状ﾌｧｲﾙ(*.DMF;*.STL)",
              "*.DMF;*.STL"};
  }
}

// Kinds without a case of their own, the work model among them, take the default title.
std::string open_title(int kind) {
  const bool en = english();
  switch (kind) {
    case kOpenToolTable: return en ? "TTL" : "工具設定ファイル";
    case kOpenController: return en ? "CTL" : "コントローラ定義ファイル";
    case kOpenMachine: return en ? "MTL" : "機械定義ファイル";
    case kOpenBasicModel: return en ? "Basis Model" : "基準形状ファイル";
    default: return en ? "DMF" : "被切削材定義ファイル";
  }
}

// The index chosen here becomes the output type. Three entries share *.STL and two share *.WRL, so
// the pattern cannot tell them apart; only the position does: 2 is text, 3 and 4 are the two
// binary orders, 5 and 6 the two VRML forms. Plug-ins follow from 7.
Filters save_filters(int kind) {
  const bool en = english();
  if (kind == kSaveNcData) return {en ? "NC-data File(*.NC)" : "出力NCﾃﾞ-ﾀﾌｧｲﾙ(*.NC)", "*.NC"};
  if (kind == kSaveImage) return {en ? "Image File(*.PNG)" : "画像ﾌｧｲﾙ(*.PNG)", "*.PNG"};
  return {en ? "DMF(*.DMF)" : "被切削材定義ﾌｧｲﾙ(*.DMF)",
          "*.DMF",
          en ? "STL Format/Text(*.STL)" : "STLﾌｫｰﾏｯﾄ/ﾃｷｽﾄ(*.STL)",
          "*.STL",
          en ? "STL Format/Binary/Intel(*.STL)" : "STLﾌｫｰﾏｯﾄ/ﾊﾞｲﾅﾘ/ｲﾝﾃﾙ系(*.STL)",
          "*.STL",
          en ? "STL Format/Binary/Motolora系(*.STL)" : "STLﾌｫｰﾏｯﾄ/ﾊﾞｲﾅﾘ/ﾓﾄﾛｰﾗ系(*.STL)",
          "*.STL",
          en ? "VRML2.0/Facet(*.WRL)" : "VRML2.0/多面体出力(*.WRL)",
          "*.WRL",
          en ? "VRML2.0/Points(*.WRL)" : "VRML2.0/格子点出力(*.WRL)",
          "*.WRL"};
}

std::string save_title(int kind) {
  const bool en = english();
  if (kind == kSaveNcData) return en ? "Save NC-data" : "NCデータを保存";
  if (kind == kSaveImage) return en ? "Save Image" : "画像保存";
  return en ? "Save Work" : "形状データを保存";
}

// One entry per loaded slot, in slot order.
template <class Table>
void append_plugin_filters(Filters& filters, const Table& table) {
  // Empty slots add no entry, so an entry's position is not its slot number. With only slots 0 and
  // 2 loaded, the save dialog shows them as entries 7 and 8; code that maps an index back has to
  // count loaded slots.
  for (int s = 0; s < kPluginSlots; ++s) {
    if (!table.modules[size_t(s)]) continue;
    filters.push_back(table.names[size_t(s)]);
    filters.push_back(extension_list_to_filter(table.extensions[size_t(s)]));
  }
}

// The Accept label of the first flag set: rotary, reverse, basic model, merge.
std::string accept_label() {
  const bool en = english();
  const OpenDialogModeRecord& m = OpenDialogMode;
  // The flags are tested in a fixed order, so with several set the first one decides; with none
  // set the label is empty.
  if (m.rotary) return en ? "&GO" : "これを振る";
  if (m.reverse) return en ? "&Reverse" : "これを反転";
  if (m.basic_model) return en ? "&OK" : "これを基準に";
  if (m.merge) return en ? "&Merge" : "これをマージ";
  return "";
}

// A chosen path: the path and its folder.
void take_choice(const FileDialogRequest& r, std::string& folder, std::string& path) {
  path = r.chosen;
  folder = folder_of_path(r.chosen);
}

// The hook's folder is read-only, so the dialog works on a copy and the newly chosen folder ends
// with this call; the caller gets the path alone.
int work_open_hook(void* owner, const std::string& folder, std::string& path) {
  std::string f = folder;
  return open_setting_file_dialog(owner, kOpenWorkModel, f, path);
}

int work_save_hook(void* owner, const std::string& folder, std::string& name,
                   int& output_type) {
  std::string f = folder;
  const int ok = save_file_dialog(owner, kSaveWorkModel, f, name);
  // The type is handed over only after a choice; on cancel the caller's value stays.
  if (ok) output_type = FileDialogState.output_type;
  return ok;
}

}  // namespace

std::string extension_list_to_filter(const std::string& list) {
  // A single extension only gets a star in front, and an empty list gives "*". In a list with
  // semicolons the star goes before each dot instead.
  if (list.find(';') == std::string::npos) return "*" + list;
  std::string out;
  for (char c : list) {
    if (c == '.') out += "*.";
    else out += c;
  }
  return out;
}

int open_setting_file_dialog(void* window, int kind, std::string& folder, std::string& path) {
  // The kind indexes open_index below, so the range is checked first. Kind 3 has no constant but
  // passes and is treated like the default model case, without plug-ins.
  if (kind < 0 || kind > 5) return 0;
  FileDialogRequest r;
  r.title = open_title(kind);
  r.filters = open_filters(kind);
  if (kind == kOpenWorkModel || kind == kOpenBasicModel)
    append_plugin_filters(r.filters, LoaderPluginTable);
  r.filter_index = FileDialogState.open_index[size_t(kind)];
  r.initial_folder = folder;
  // The incoming path is proposed as the name only for a basic model that was dropped on the
  // program; in other cases it serves as output alone.
  if (kind == kOpenBasicModel && AppState.dropped_file) r.initial_name = path;
  r.accept_label = accept_label();
  // Nothing has been written to the caller or to the remembered state up to here, which is what
  // keeps a cancel without effect.
  if (file_dialog(window, r) != 1) return 0;
  take_choice(r, folder, path);
  FileDialogState.open_index[size_t(kind)] = r.filter_index;
  if (kind == kOpenWorkModel) FileDialogState.work_file_kind = r.filter_index;
  if (kind == kOpenBasicModel) FileDialogState.basic_model_kind = r.filter_index;
  return 1;
}

int save_file_dialog(void* window, int kind, std::string& folder, std::string& path) {
  // The same guard for save_index, whose valid kinds start at 1.
  if (kind < 1 || kind > 3) return 0;
  FileDialogRequest r;
  r.save = 1;
  r.title = save_title(kind);
  r.filters = save_filters(kind);
  if (kind == kSaveWorkModel) append_plugin_filters(r.filters, SaverPluginTable);
  r.filter_index = FileDialogState.save_index[size_t(kind)];
  r.initial_folder = folder;
  r.overwrite_prompt = 1;
  if (!AppState.composition_capable && path.find('.') != std::string::npos) {
    // Without composition the name is written into the field once the dialog is up.
    FileDialogState.prefill = path;
    FileDialogState.prefill_pending = 1;
    r.initial_name = FileDialogState.prefill;
    FileDialogState.prefill_pending = 0;
  } else {
    r.initial_name = path;
  }
  if (file_dialog(window, r) != 1) return 0;
  take_choice(r, folder, path);
  FileDialogState.save_index[size_t(kind)] = r.filter_index;
  // The index is kept twice: save_index remembers it per kind for the next opening, while
  // output_type holds the last save of whatever kind, so read it before another save dialog runs.
  FileDialogState.output_type = r.filter_index;
  return 1;
}

int open_nc_file_dialog(void* window, std::string& folder, std::string& pattern_path) {
  const bool en = english();
  const std::string pattern = pattern_path;
  const std::string custom = en ? "user specified files" : "ユーザー指定";
  FileDialogRequest r;
  r.title = en ? "NC DATA FILE" : "NCデータファイル";
  // The user's pattern comes first: as an ordinary entry naming it, or (without
  // composition) as the custom filter, which the list shows first too.
  const bool composition = AppState.composition_capable != 0;
  // With composition the label shows the pattern, as in "user specified files(*.NC)"; without it
  // the label is the bare text. The pattern is the first pair either way.
  r.filters = {composition ? custom + "(" + pattern + ")" : custom, pattern};
  if (!composition) FileDialogState.nc_custom = custom + "|" + pattern;
  const Filters standard = {en ? "NC-File(*.NC)" : "NCファイル(*.NC)", "*.NC",
                            en ? "All(*.*)" : "すべてのﾌｧｲﾙ(*.*)", "*.*"};
  r.filters.insert(r.filters.end(), standard.begin(), standard.end());
  for (int s = 0; s < kPluginSlots; ++s) {
    if (!ReadPluginTable.modules[size_t(s)]) continue;
    r.filters.push_back(ReadPluginTable.names[size_t(s)]);
    r.filters.push_back(extension_list_to_filter(ReadPluginTable.extensions[size_t(s)]));
  }
  // Index 0 is the custom filter without composition and the first entry with it.
  const int remembered = FileDialogState.nc_index;
  // The remembered number has two bases. With composition it is the entry number, and values below
  // 1 are lifted to 1. Without, it is one less: 0 opens on the user's pattern, 1 on "*.NC", which
  // is entry 2 of the list.
  r.filter_index = composition ? (remembered < 1 ? 1 : remembered) : remembered + 1;
  r.initial_folder = folder;
  if (file_dialog(window, r) != 1) return 0;
  // This replaces the incoming pattern by the chosen path, so a caller that needs the pattern
  // again has to keep its own copy.
  take_choice(r, folder, pattern_path);
  // The reverse of the mapping above: entry 2 is stored as 2 with composition and as 1 without.
  FileDialogState.nc_index = composition ? r.filter_index : r.filter_index - 1;
  return 1;
}

void install_file_dialog_hooks() {
  WorkFileDialogHooks.open = work_open_hook;
  WorkFileDialogHooks.save = work_save_hook;
}
