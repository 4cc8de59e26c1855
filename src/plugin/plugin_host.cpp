/*
 * Fills the global plug-in tables with entry points looked up in optional libraries, then runs
 * each library through its life. load_plugins opens and binds them and asks for file suffixes and
 * path colours; init_plugins calls INIT, collects names and adds menu entries;
 * call_plugin_free_entries calls FREE; unload_plugins closes what is still open. The steps belong
 * in that order, because unloading clears the entries without calling FREE. A slot refused by INIT
 * becomes a hole: its module is null while the table's count stays, so loops over slots test the
 * module as well as the count.
 */
#include "plugin/plugin_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/ini_values.h"
#include "platform/dynlib.h"
#include "platform/window.h"
#include "records/command_ids.h"
#include "records/config_settings.h"
#include "records/plugin.h"

namespace {

// The position in these lists is the number of the library name, not of the slot: a library takes
// the next free slot, so qvread2 lands in slot 0 when qvread and qvread1 are absent.
constexpr const char* kReadNames[4] = {"qvread", "qvread1", "qvread2", "qvread3"};
constexpr const char* kSimNames[4] = {"qvsim", "qvsim1", "qvsim2", "qvsim3"};
constexpr const char* kLoadNames[4] = {"qvload", "qvload1", "qvload2", "qvload3"};
constexpr const char* kModNames[4] = {"qvmod", "qvmod1", "qvmod2", "qvmod3"};
constexpr const char* kSaveNames[4] = {"qvsave", "qvsave1", "qvsave2", "qvsave3"};

// Looks entries up in one name form; without a library every entry becomes none, which is
// how a slot's entries are cleared.
struct Binder {
  void* handle = nullptr;
  std::string prefix;  // "" or "_"
  template <class Fn>
  void operator()(Fn& field, const std::string& name) const {
    // The type comes from the field, so nothing checks that the export really has that signature;
    // the field's declaration must match what plug-ins implement.
    field = reinterpret_cast<Fn>(dynlib_symbol(handle, prefix + name));
  }
};

bool exports(void* handle, const std::string& name) {
  return dynlib_symbol(handle, name) != nullptr;
}

void report(const std::string& path, const std::string& what) {
  std::fprintf(stderr, "quarve: plug-in %s: %s\n", path.c_str(), what.c_str());
}

// The entries of slot k of each multi-slot kind, in binding order.
void bind_read(const Binder& b, size_t k) {
  ReadPluginTableRecord& t = ReadPluginTable;
  b(t.suffix[k], "QVREADSUFFIX");
  b(t.init[k], "QVREADINIT");
  b(t.kind[k], "QVREADKIND");
  b(t.path_color[k], "QVREADPATHCOLOR");
  b(t.total_block[k], "QVREADTOTALBLOCK");
  b(t.open[k], "QVREADOPEN");
  b(t.tool[k], "QVREADTOOL");
  b(t.tool_length[k], "QVREADTOOLLEN");
  b(t.arbor[k], "QVREADARBOR");
  b(t.start_point[k], "QVREADSTARTPOINT");
  b(t.path[k], "QVREADPATH");
  b(t.close[k], "QVREADCLOSE");
  b(t.free[k], "QVREADFREE");
}
// Gives the first entry a read plug-in cannot do without, or null when the slot is usable. Entries
// not tested here may be null after binding, so check them before a call.
const char* read_missing(size_t k) {
  const ReadPluginTableRecord& t = ReadPluginTable;
  if (!t.kind[k]) return "QVREADKIND";
  if (!t.path[k]) return "QVREADPATH";
  return nullptr;
}

void bind_sim(const Binder& b, size_t k) {
  SimPluginTableRecord& t = SimPluginTable;
  b(t.menu_item[k], "QVSIMMENUITEM");
  b(t.init[k], "QVSIMINIT");
  b(t.parameter[k], "QVSIMPARAMETER");
  b(t.path_type[k], "QVSIMPATHTYPE");
  b(t.get_work[k], "QVSIMGETWORK");
  b(t.start[k], "QVSIMSTART");
  b(t.get_tool[k], "QVSIMGETTOOL");
  b(t.get_tool_length[k], "QVSIMGETTOOLLEN");
  b(t.get_arbor[k], "QVSIMGETARBOR");
  b(t.cut_work[k], "QVSIMCUTWORK");
  b(t.end[k], "QVSIMEND");
  b(t.free[k], "QVSIMFREE");
}
// A simulator must supply both the work query and the cut; all its other entries may stay null.
const char* sim_missing(size_t k) {
  const SimPluginTableRecord& t = SimPluginTable;
  if (!t.get_work[k]) return "QVSIMGETWORK";
  if (!t.cut_work[k]) return "QVSIMCUTWORK";
  return nullptr;
}

void bind_load(const Binder& b, size_t k) {
  LoaderPluginTableRecord& t = LoaderPluginTable;
  b(t.suffix[k], "QVLOADSUFFIX");
  b(t.init[k], "QVLOADINIT");
  b(t.kind[k], "QVLOADKIND");
  b(t.parameter[k], "QVLOADPARAMETER");
  b(t.start_point[k], "QVLOADSTARTPOINT");
  b(t.get_work_size[k], "QVLOADGETWORKSIZE");
  b(t.load_work[k], "QVLOADLOADWORK");
  b(t.free[k], "QVLOADFREE");
}
const char* load_missing(size_t k) {
  const LoaderPluginTableRecord& t = LoaderPluginTable;
  if (!t.kind[k]) return "QVLOADKIND";
  if (!t.get_work_size[k]) return "QVLOADGETWORKSIZE";
  if (!t.load_work[k]) return "QVLOADLOADWORK";
  return nullptr;
}

void bind_mod(const Binder& b, size_t k) {
  ModPluginTableRecord& t = ModPluginTable;
  b(t.menu_item[k], "QVMODMENUITEM");
  b(t.init[k], "QVMODINIT");
  b(t.parameter[k], "QVMODPARAMETER");
  b(t.get_basic_model[k], "QVMODGETBASICMODEL");
  b(t.mod_work[k], "QVMODMODWORK");
  b(t.free[k], "QVMODFREE");
}
// Only the entry that changes the work is required here.
const char* mod_missing(size_t k) {
  return ModPluginTable.mod_work[k] ? nullptr : "QVMODMODWORK";
}

void bind_save(const Binder& b, size_t k) {
  SaverPluginTableRecord& t = SaverPluginTable;
  b(t.suffix[k], "QVSAVESUFFIX");
  b(t.init[k], "QVSAVEINIT");
  b(t.kind[k], "QVSAVEKIND");
  b(t.parameter[k], "QVSAVEPARAMETER");
  b(t.get_basic_model[k], "QVSAVEGETBASICMODEL");
  b(t.get_save_level[k], "QVSAVEGETSAVELEVEL");
  b(t.save_work[k], "QVSAVESAVEWORK");
  b(t.free[k], "QVSAVEFREE");
}
const char* save_missing(size_t k) {
  const SaverPluginTableRecord& t = SaverPluginTable;
  if (!t.kind[k]) return "QVSAVEKIND";
  if (!t.save_work[k]) return "QVSAVESAVEWORK";
  return nullptr;
}

// The single libraries have no check for missing entries: one that passes its probe is kept, and
// whatever it does not export is null.
void bind_nccom(const Binder& b) {
  NccomPluginRecord& p = NccomPlugin;
  b(p.tool, "DOZODIDTOOL");
  b(p.tool_file, "DOZODIDTOOLF");
  b(p.init, "DOZODIDINIT");
  b(p.tool_length, "DOZODIDTOOLLEN");
  b(p.tool_length_file, "DOZODIDTOOLLENF");
  b(p.arbor, "DOZODIDARBOR");
  b(p.arbor_file, "DOZODIDARBORF");
  b(p.free, "DOZODIDFREE");
}

void bind_editor(const Binder& b) {
  EditorHooksRecord& e = EditorHooks;
  b(e.find_window, "QVEDITORFINDWINDOW");
  b(e.exec_program, "QVEDITOREXECPROGRAM");
  b(e.exec_option, "QVEDITOREXECOPTION");
  b(e.top, "QVEDITORTOP");
  b(e.down, "QVEDITORDOWN");
  b(e.down2, "QVEDITORDOWN2");
  b(e.jump, "QVEDITORJUMP");
  b(e.jump2, "QVEDITORJUMP2");
  b(e.exit, "QVEDITOREXIT");
}

void bind_sync(const Binder& b) {
  SyncPluginRecord& s = SyncPlugin;
  b(s.init, "QVSYNCINIT");
  b(s.get_name, "QVSYNCGETNAME");
  b(s.get, "QVSYNCGET");
  b(s.put, "QVSYNCPUT");
  b(s.free, "QVSYNCFREE");
}

// The name form of a library: "" when one of the probes is exported plainly, "_" when one
// is exported with the leading "_" (plain forms are tried first, probes in order), else no
// form at all.
bool name_form(void* handle, std::initializer_list<const char*> probes, std::string& prefix) {
  // The form found by a probe then holds for every entry of the library. One exporting
  // _QVREADSUFFIX gets the prefix "_", so its kind entry is looked up as _QVREADKIND and a plain
  // QVREADKIND in it would not be found.
  for (const char* p : probes)
    if (exports(handle, p)) {
      prefix.clear();
      return true;
    }
  for (const char* p : probes)
    if (exports(handle, std::string("_") + p)) {
      prefix = "_";
      return true;
    }
  return false;
}

// Opens a base name; a file that is there but does not load is reported.
void* open_library(const char* base, std::string& path) {
  std::string error;
  void* handle = dynlib_open(base, path, error);
  // With no handle and an empty path nothing is printed, so a plug-in that is simply not installed
  // stays silent.
  if (!handle && !path.empty()) report(path, error);
  return handle;
}

// The binding of one multi-slot kind; returns the number of slots taken. by_dll_name, when
// given, gets per base name the slot it obtained plus 1.
template <class Table, class Bind, class Missing>
int bind_multi(Table& table, const char* const (&names)[4], const char* probe, Bind bind,
               Missing missing, std::array<int, 4>* by_dll_name) {
  // Counts the slots filled so far, and so is also the next free slot. If only qvmod1 and qvmod3
  // can be used, they take slots 0 and 1, and by_dll_name becomes {0, 1, 0, 2}, where 0 means that
  // the name got no slot.
  int count = 0;
  for (int n = 0; n < 4 && count < kPluginSlots; ++n) {
    std::string path;
    void* handle = open_library(names[n], path);
    if (!handle) continue;
    Binder binder{handle, ""};
    if (!name_form(handle, {probe}, binder.prefix)) {
      report(path, std::string("exports no ") + probe);
      dynlib_close(handle);
      continue;
    }
    const size_t k = size_t(count);
    bind(binder, k);
    if (const char* lack = missing(k)) {
      report(path, std::string("lacks ") + binder.prefix + lack);
      // Binding with an empty Binder wipes the entries just written, so none points into the
      // library closed next. The count has not moved, so the next name tries the same slot.
      bind(Binder{}, k);
      dynlib_close(handle);
      continue;
    }
    table.modules[k] = handle;
    ++count;
    if (by_dll_name) (*by_dll_name)[size_t(n)] = count;
  }
  table.count = count;
  return count;
}

// Opens a library that exists once and not in slots. One exported probe is enough, though a report
// names just the first. The handle returned belongs to the caller, who must store it in the
// record's module for the later close.
template <class Bind>
void* bind_single(const char* base, std::initializer_list<const char*> probes, Bind bind) {
  std::string path;
  void* handle = open_library(base, path);
  if (!handle) return nullptr;
  Binder binder{handle, ""};
  if (!name_form(handle, probes, binder.prefix)) {
    report(path, std::string("exports no ") + *probes.begin());
    dynlib_close(handle);
    return nullptr;
  }
  bind(binder);
  return handle;
}

// SUFFIX into a zeroed buffer, the answer terminated.
std::string ask_suffix(QvSuffixFn suffix) {
  // Zeroed first, so a missing entry, or one that writes nothing, gives an empty suffix.
  char buffer[QV_SUFFIX_BYTES] = {};
  if (suffix) suffix(buffer);
  return plugin_text(buffer, sizeof buffer);
}

// The language flag goes to the plug-in by address, so it must live until the call returns.
// Without the entry the name is empty.
std::string ask_name(QvKindFn kind, const int32_t* english) {
  char buffer[QV_NAME_BYTES] = {};
  if (kind) kind(english, buffer);
  return plugin_text(buffer, sizeof buffer);
}

// INIT of a plug-in: absent counts as accepted.
bool accepts(QvInitFn init) {
  if (!init) return true;
  // Starts at 1, so an INIT that never writes its answer counts as accepted; only an explicit 0
  // refuses.
  int32_t answer = 1;
  init(&answer);
  return answer != 0;
}

// Cut to at most bytes bytes, not inside a UTF-8 character.
std::string cut_utf8(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // Steps back while the byte at the cut is a continuation byte. For the bytes 61 E3 81 82 cut to
  // 3, n goes from 3 past 82 and 81 to 1, where E3 starts a character, and only 61 is kept.
  size_t n = bytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

constexpr unsigned kGreyedString = MF_BYPOSITION | MF_STRING | MF_GRAYED;

// Closes one slot's library and clears its entries, but leaves the count alone. The other slots
// keep their numbers, on which their menu commands depend.
template <class Table, class Bind>
void release_slot(Table& table, size_t k, Bind bind) {
  dynlib_close(table.modules[k]);
  table.modules[k] = nullptr;
  bind(Binder{}, k);
}

// Closes the libraries of one kind without calling FREE; holes left by refused plug-ins are
// skipped.
template <class Table, class Bind>
void unload_kind(Table& table, Bind bind) {
  for (int n = 0; n < table.count && n < kPluginSlots; ++n)
    if (table.modules[size_t(n)]) release_slot(table, size_t(n), bind);
}

// Calls FREE where there is one, then clears the slot's entries but keeps the module, which
// unload_kind needs to close the library. As the FREE pointer is cleared too, a second pass does
// not call it again.
template <class Table, class Bind>
void free_kind(Table& table, Bind bind) {
  for (int n = 0; n < table.count && n < kPluginSlots; ++n) {
    const size_t k = size_t(n);
    if (!table.modules[k]) continue;
    if (table.free[k]) table.free[k]();
    bind(Binder{}, k);
  }
}

}  // namespace

// Turns a buffer filled by a plug-in into a string without trusting it to be terminated: it reads
// up to the first zero byte or the end of the buffer, then drops an incomplete last character.
std::string plugin_text(const char* buffer, size_t size) {
  size_t n = 0;
  while (n < size && buffer[n] != '\0') ++n;
  std::string text(buffer, n);
  if (n == size) text = cut_utf8(text, size - 1);  // no terminator: the last byte goes
  // A character cut by the plug-in's own limit is dropped whole.
  size_t end = text.size(), start = end;
  while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
  // start now stands just after the last byte that is not a continuation byte. For 41 E3 81, start
  // is 2 and the lead is E3, which needs 3 bytes while only 2 are there, so the text shrinks to
  // 41. Text made only of continuation bytes is left as it is.
  if (start > 0) {
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (need > 1 && end - (start - 1) < need) text.resize(start - 1);
  }
  return text;
}

// The name has priority over the key hint: it may take up to QV_NAME_BYTES - 1 bytes, and the hint
// gets what is left, possibly nothing. Slots after the second have no hint.
std::string simulator_menu_text(const std::string& name, int slot, int english) {
  const std::string text = cut_utf8(name, QV_NAME_BYTES - 1);
  std::string suffix;
  if (slot == 0) suffix = english ? " or F8" : " or F8キー";
  if (slot == 1) suffix = english ? " or F9" : " or F9キー";
  // Cannot go below zero, because text was cut to the same limit above.
  return text + cut_utf8(suffix, size_t(QV_NAME_BYTES - 1) - text.size());
}

// Binds every kind, then asks for suffixes and colours, so those entries are called before the
// plug-in's INIT. New handles are stored over the old ones without closing them, so unload_plugins
// must come before a second call.
void load_plugins() {
  bind_multi(ReadPluginTable, kReadNames, "QVREADSUFFIX", bind_read, read_missing, nullptr);
  bind_multi(SimPluginTable, kSimNames, "QVSIMMENUITEM", bind_sim, sim_missing, nullptr);
  bind_multi(LoaderPluginTable, kLoadNames, "QVLOADSUFFIX", bind_load, load_missing, nullptr);
  // bind_multi writes only the names that got a slot, so older values have to be cleared first.
  ModPluginTable.by_dll_name = {};
  bind_multi(ModPluginTable, kModNames, "QVMODMENUITEM", bind_mod, mod_missing,
             &ModPluginTable.by_dll_name);
  bind_multi(SaverPluginTable, kSaveNames, "QVSAVESUFFIX", bind_save, save_missing, nullptr);
  // Either probe will do, so a library offering just one of the two tool entries is still bound.
  NccomPlugin.module = bind_single("dozodid", {"DOZODIDTOOL", "DOZODIDTOOLF"},
                                   [](const Binder& b) { bind_nccom(b); });
  EditorHooks.module = bind_single("qveditor", {"QVEDITORFINDWINDOW"},
                                   [](const Binder& b) { bind_editor(b); });
  SyncPlugin.module = bind_single("qvsync", {"QVSYNCGET", "QVSYNCPUT"},
                                  [](const Binder& b) { bind_sync(b); });

  ReadPluginTableRecord& read = ReadPluginTable;
  for (int n = 0; n < read.count; ++n) {
    const size_t k = size_t(n);
    if (!read.modules[k]) continue;
    read.extensions[k] = ask_suffix(read.suffix[k]);
    if (read.path_color[k]) {
      int32_t count = 0;
      uint32_t colors[QV_PATH_COLORS] = {};
      read.path_color[k](&count, colors);
      // The plug-in's count is held between 0 and QV_PATH_COLORS, so it can serve as a bound for
      // the colour array; an answer of -1 becomes 0. All the colours are copied, and those the
      // plug-in did not write are 0.
      read.color_counts[k] = std::clamp(count, 0, int32_t(QV_PATH_COLORS));
      std::copy(colors, colors + QV_PATH_COLORS, read.path_colors[k].begin());
    }
  }
  for (int n = 0; n < LoaderPluginTable.count; ++n)
    if (LoaderPluginTable.modules[size_t(n)])
      LoaderPluginTable.extensions[size_t(n)] = ask_suffix(LoaderPluginTable.suffix[size_t(n)]);
  for (int n = 0; n < SaverPluginTable.count; ++n)
    if (SaverPluginTable.modules[size_t(n)])
      SaverPluginTable.extensions[size_t(n)] = ask_suffix(SaverPluginTable.suffix[size_t(n)]);
}

// Expects the tables as load_plugins left them. In each slot INIT comes first, and a name is asked
// for only when it accepts. A null main_menu skips the menu entries, but the plug-ins are still
// initialised and named.
void init_plugins(void* main_window, void* main_menu, int english_ui) {
  set_focus(main_window);
  const int32_t english = english_ui;  // the KIND and MENUITEM entries get its address

  ReadPluginTableRecord& read = ReadPluginTable;
  for (int n = 0; n < read.count; ++n) {
    const size_t k = size_t(n);
    if (!read.modules[k]) continue;
    if (accepts(read.init[k])) read.names[k] = ask_name(read.kind[k], &english);
    else release_slot(read, k, bind_read);
  }

  SimPluginTableRecord& sim = SimPluginTable;
  for (int n = 0; n < sim.count; ++n) {
    const size_t k = size_t(n);
    if (!sim.modules[k]) continue;
    if (!accepts(sim.init[k])) {
      release_slot(sim, k, bind_sim);
      continue;
    }
    sim.names[k] = simulator_menu_text(ask_name(sim.menu_item[k], &english), n, english);
    // Submenus count from 0, so this is the third one. The command id is made from the slot
    // number, so slot 2 has kCmdSimulatorSlot0 + 2 even when an earlier slot was refused.
    if (void* popup = main_menu ? get_sub_menu(main_menu, 2) : nullptr)
      insert_menu(popup, unsigned(6 + n), kGreyedString, kCmdSimulatorSlot0 + unsigned(n),
                  sim.names[k]);
  }

  LoaderPluginTableRecord& load = LoaderPluginTable;
  for (int n = 0; n < load.count; ++n) {
    const size_t k = size_t(n);
    if (!load.modules[k]) continue;
    if (accepts(load.init[k])) load.names[k] = ask_name(load.kind[k], &english);
    else release_slot(load, k, bind_load);
  }

  ModPluginTableRecord& mod = ModPluginTable;
  for (int n = 0; n < mod.count; ++n) {
    const size_t k = size_t(n);
    if (!mod.modules[k]) continue;
    if (!accepts(mod.init[k])) {
      release_slot(mod, k, bind_mod);
      continue;
    }
    mod.names[k] = ask_name(mod.menu_item[k], &english);
    // Same scheme as for the simulators, in the second submenu and from position 13, but the name
    // gets no key hint.
    if (void* popup = main_menu ? get_sub_menu(main_menu, 1) : nullptr)
      insert_menu(popup, unsigned(13 + n), kGreyedString, kCmdModifierSlot0 + unsigned(n),
                  mod.names[k]);
  }

  SaverPluginTableRecord& save = SaverPluginTable;
  for (int n = 0; n < save.count; ++n) {
    const size_t k = size_t(n);
    if (!save.modules[k]) continue;
    if (accepts(save.init[k])) save.names[k] = ask_name(save.kind[k], &english);
    else release_slot(save, k, bind_save);
  }

  // This entry is inserted at the top of the fourth submenu and is not greyed, unlike those of the
  // slots. A refusal undoes the whole binding: library closed, module null, entries cleared.
  if (NccomPlugin.module) {
    if (accepts(NccomPlugin.init)) {
      const char* text = english_ui ? "Disable dozodid.dll(&N)" : "dozodid.dllの無効化(&N)";
      if (void* popup = main_menu ? get_sub_menu(main_menu, 3) : nullptr)
        insert_menu(popup, 0, MF_BYPOSITION | MF_STRING, kCmdDisableNcCommentPlugin, text);
    } else {
      dynlib_close(NccomPlugin.module);
      NccomPlugin.module = nullptr;
      bind_nccom(Binder{});
    }
  }
  // This plug-in gets no menu entry here, so only a refusal needs any work.
  if (SyncPlugin.module && !accepts(SyncPlugin.init)) {
    dynlib_close(SyncPlugin.module);
    SyncPlugin.module = nullptr;
    bind_sync(Binder{});
  }
}

// Must run while the libraries are still open, before unload_plugins. The editor plug-in does not
// appear because its record has no FREE entry.
void call_plugin_free_entries() {
  free_kind(ReadPluginTable, bind_read);
  free_kind(SimPluginTable, bind_sim);
  free_kind(LoaderPluginTable, bind_load);
  free_kind(ModPluginTable, bind_mod);
  free_kind(SaverPluginTable, bind_save);
  if (NccomPlugin.module) {
    if (NccomPlugin.free) NccomPlugin.free();
    bind_nccom(Binder{});
  }
  if (SyncPlugin.module) {
    if (SyncPlugin.free) SyncPlugin.free();
    bind_sync(Binder{});
  }
}

void unload_plugins() {
  unload_kind(ReadPluginTable, bind_read);
  unload_kind(SimPluginTable, bind_sim);
  unload_kind(LoaderPluginTable, bind_load);
  unload_kind(ModPluginTable, bind_mod);
  unload_kind(SaverPluginTable, bind_save);
  // Each of these three handles can be null here, when the library was not found, was refused by
  // INIT or has already been unloaded, so this relies on dynlib_close accepting null.
  dynlib_close(NccomPlugin.module);
  NccomPlugin.module = nullptr;
  bind_nccom(Binder{});
  dynlib_close(EditorHooks.module);
  EditorHooks.module = nullptr;
  bind_editor(Binder{});
  dynlib_close(SyncPlugin.module);
  SyncPlugin.module = nullptr;
  bind_sync(Binder{});
}

// Drops the editor plug-in alone while the others stay loaded. The whole record is reset, module
// included, so unload_plugins will not close the library a second time.
void unload_editor_plugin() {
  // Remembered now because the reset below wipes the module, and the last step still needs to know
  // whether a library was bound.
  const bool bound = EditorHooks.module != nullptr;
  if (bound) dynlib_close(EditorHooks.module);
  EditorHooks = {};
  // Done even when no library was bound, so the kind 99 never remains after this call.
  if (ExecEditorSettings.editor_kind == 99) ExecEditorSettings.editor_kind = 0;
  // The option is read again from the settings only if a plug-in was bound; otherwise its present
  // value stays.
  if (bound) ExecEditorSettings.option = ini_text("ExecEditor", "EXEC_OPTION", "%1", kIniPathSize);
}
