/*
 * Carries the program from its command text to its exit status: win_main prepares the subsystems
 * in a fixed order, creates the main window and pumps messages until the quit message, then
 * shut_down releases what was built. Later steps read what earlier ones stored in global records,
 * so the command line comes before the INI settings, and those before the sounds and the shared
 * memory. open_sync_memory maps the block through which instances synchronise and publishes it in
 * SyncMapping, and close_sync_memory withdraws it. Early exits release as much as their stage
 * calls for.
 */
#include "app/start_up.h"

#include "app/settings_dialogs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/command_replay.h"
#include "app/definition_loads.h"
#include "resources/resources.h"
#include "view/gdi_resources.h"
#include "app/log_file.h"
#include "app/shell_services.h"
#include "app/start_up_services.h"
#include "plugin/plugin_host.h"
#include "app/window_utilities.h"
#include "config/definition_files.h"
#include "config/settings.h"
#include "config/tokens.h"
#include "config/tool_table.h"
#include "engine/cut_workers.h"
#include "engine/outbound.h"
#include "engine/work_grid.h"
#include "nc/modal_state.h"
#include "nc/subprograms.h"
#include "platform/event_trace.h"
#include "platform/files.h"
#include "platform/processors.h"
#include "platform/shared_memory.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/nc.h"
#include "records/nc_motion.h"
#include "records/run.h"
#include "records/run_sync.h"
#include "records/window.h"
#include "records/workfile.h"
#include "resources/resources.h"
#include "run/outbound.h"
#include "records/app_hand_tool.h"

namespace {

void trace(const char* step) { trace_event("start:", step); }

// The ordered shut-down after the message loop (or after a start-up that ends early).
void shut_down() {
  // This also runs when start-up stops at the shared memory, before a main window exists, so a
  // step added here must cope with things that were not created.
  trace("shut-down");
  destroy_menu(AppWindows.popup_menu);
  AppWindows.popup_menu = nullptr;
  close_sync_memory();
  free_worker_arrays();
  free_replace_rules();
  delete_gdi_resources();
  free_tool_table();
  free_work_grid();
  free_basic_model_heights();
  // clear() alone keeps the vector's capacity; shrink_to_fit() then asks for the memory itself to
  // be given back.
  StrokeBuffer.points.clear();
  StrokeBuffer.points.shrink_to_fit();
  StrokeBuffer.markers.clear();
  StrokeBuffer.markers.shrink_to_fit();
  free_uxtheme();
  free_sounds();
  free_preloaded_nc();
  ControllerDef.check_chars.clear();
  trace("unload-plugins");
  unload_plugins();
  // The window and its menu are not destroyed here; their handles are just forgotten, so later
  // code finds null.
  AppWindows.main_window = nullptr;
  AppWindows.main_menu = nullptr;
}

}  // namespace

int open_sync_memory(bool unattended) {
  // Dropping an earlier mapping first lets this be called again, and leaves both SyncMapping
  // pointers reset if the new attempt fails.
  close_sync_memory();
  const int mode = SyncSettings.sync_mode;
  // The 0 returned here means that no block was asked for, while the 0 further down means failure.
  // A caller that must tell them apart has to look at sync_mode before calling.
  if (mode != 1 && mode != 2) return 0;
  const uint64_t size = mode == 1 ? sizeof(SyncBlock) : sizeof(PositionExchangeBlock);
  const std::string name = "/" + SyncSettings.share_name;
  std::string error;
  // The check takes the bare name, without the slash added above, and a name it rejects never
  // reaches shared_memory_open.
  if (!shared_memory_base_name_ok(SyncSettings.share_name)) {
    error = "only 1 to 35 of A-Z, a-z, 0-9, _ and - are accepted";
  } else if (shared_memory_open(name, size, SyncMemory.block, &error)) {
    if (mode == 1) {
      // Every instance that starts in "SYNC" clears the block.
      std::memset(SyncMemory.block.view, 0, size_t(size));
      SyncMapping.sync_block = static_cast<SyncBlock*>(SyncMemory.block.view);
    } else {
      // The block is not cleared in this mode, so values another instance has already put there
      // survive this start.
      SyncMapping.exchange_block = static_cast<PositionExchangeBlock*>(SyncMemory.block.view);
    }
    return 1;
  }
  // No view to work with: the synchronisation is off rather than used without a block.
  SyncSettings.sync_mode = 0;
  const std::string text = "\"" + SyncSettings.share_name + "\": " + error;
  if (!unattended) {
    message_box(text, "SHARE NAME", MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
    return 0;
  }
  // Unattended, the runs that were to meet would go on without this one: nothing on the
  // command line is done (the log's line is said on stderr too), exit 1.
  open_log_file();
  // The mode is taken from the local copy because sync_mode has already been set to 0.
  const std::string asked = mode == 1 ? "SYNC" : "MAPFILE";
  write_log_line((AppPaths.ini_path + " - [Sync] SHARE NAME " + text +
                  "; the synchronisation SYNC MODE=" + asked +
                  " asks for cannot be made, so nothing on the command line is carried out.\n")
                     .c_str());
  close_log_file();
  AppState.exit_code = 1;
  return 0;
}

void close_sync_memory() {
  // The typed pointers lead into the mapped view, so they are reset before the view goes away.
  SyncMapping = SyncMappingRecord{};
  shared_memory_close(SyncMemory.block);
}

int win_main(const std::string& command_line, int show_command) {
  DefinitionFiles.reload_guard = 0;
  trace("version");
  AppState.build_bits = int(sizeof(void*) * 8);
  describe_windows_version();
  trace("load-plugins");
  load_plugins();
  SubprogramIndex.file_time = 0;

  // The wheel probe: no wheel driver window exists here; a system wheel gives mode 2.
  trace("wheel");
  const unsigned support = register_window_message("MSH_WHEELSUPPORT_MSG");
  void* driver = find_window("MouseZ", "Magellan MSWHEEL");
  if (support != 0 && driver) {
    send_message(driver, support, 0, 0);
    AppState.wheel_message = register_window_message("MSWHEEL_ROLLMSG");
    AppState.wheel_mode = 1;
  } else if (mouse_wheel_present()) {
    AppState.wheel_mode = 2;
  }

  CommandLineRequest.work_file.clear();
  BasicModel.file_name.clear();
  trace("command-line");
  parse_command_line(command_line);
  // Kept from straight after parsing, so the test made once the window is shown does not depend on
  // what later steps do to pending.
  const bool requests = CommandLineRequest.pending != 0;

  trace("processors");
  AppState.cpu_count = processor_count();
  set_main_thread_ideal_processor(AppState.cpu_count, CommandLineRequest.ideal_processor);

  trace("settings");
  // The result is tested after the command line's range check, so a value out of range is dealt
  // with first even when the INI file also failed.
  const int settings_read = load_ini_settings();
  // A value out of its range ends the program before anything on the command line is done.
  if (refuse_out_of_range_command_line()) {
    unload_plugins();
    return 1;
  }
  if (!settings_read) {
    if (AppPaths.ini_error)
      std::fprintf(stderr, "quarve: %s - the INI file cannot be read: %s; the program ends.\n",
                   AppPaths.ini_path.c_str(), file_error_text(AppPaths.ini_error).c_str());
    else
      std::fprintf(stderr, "quarve: the INI file's settings cannot be used; the program ends.\n");
    unload_plugins();
    return 1;
  }
  load_tool_table();
  load_ctl_file();
  read_mtl_file();
  report_unread_definition_files();

  trace("sounds");
  // Must follow the settings: load_sounds returns at once unless DefineSettings.sound is on.
  load_sounds();
  trace("gdi");
  ScreenSurfaceOf = get_window_surface;
  register_program_pictures();
  create_gdi_resources(AppWindows.instance);
  trace("composition");
  query_dwm_composition();
  trace("workers");
  alloc_worker_arrays();
  trace("stroke-buffer");
  StrokeBuffer.markers.assign(10000, 0);
  StrokeBuffer.markers[0] = 1;
  // 120000 bytes at 4 bytes a float give 30000 zeroed floats, beside the 10000 markers.
  StrokeBuffer.points.assign(120000 / sizeof(float), 0.0f);
  trace("shared-memory");
  // Read before open_sync_memory, which sets sync_mode to 0 on failure; tested afterwards, a
  // failed request would look like none.
  const bool sync_asked = SyncSettings.sync_mode == 1 || SyncSettings.sync_mode == 2;
  const CommandLineRequestRecord& request = CommandLineRequest;
  const bool unattended = AppState.batch_mode || request.exit_after_run ||
                          request.report_mode >= 5 || !window_backend_has_display();
  // With a user present, a failed mapping lets start-up go on with synchronisation off; it ends
  // the program just when a block was asked for and the work is unattended.
  if (!open_sync_memory(unattended) && sync_asked && unattended) {
    shut_down();
    return 1;
  }

  trace("window");
  register_dialog_template(progress_dialog_template());
  register_settings_dialog_templates();
  AppWindows.class_name = cut_utf8(load_string_resource(kStringClassName), 10);
  // No caption text: the first paint composes the title.
  WindowSpec window_desc;
  window_desc.class_name = AppWindows.class_name;
  window_desc.proc = main_window_proc;
  window_desc.menu = load_menu_template(main_menu_template());
  window_desc.accept_files = 1;
  // The saved placement with [Save] "DISPLAY" on or a rectangle on the command line (when
  // it holds one), else the system's default position and size.
  const SaveSettingsRecord& saved = SaveSettings;
  // A -1 in either coordinate, or a size of 0 or less, counts as no placement: x = -1, y = 40, 800
  // by 600 opens at the system's default position and size.
  const bool placed = (saved.display != 0 || CommandLineRequest.placement_given) &&
                      saved.x != -1 && saved.y != -1 && saved.wide > 0 && saved.height > 0;
  if (placed) {
    window_desc.x = saved.x;
    window_desc.y = saved.y;
    window_desc.width = saved.wide;
    window_desc.height = saved.height;
  }
  void* main = create_window(window_desc);
  if (!main) return 0;
  // Shown by [Save] "SHOW" when the settings placed it, else by the program's show command.
  int show = show_command;
  // Batch mode overrides both the saved show state and the caller's.
  if (AppState.batch_mode) show = SW_MINIMIZE;
  else if (placed && !CommandLineRequest.placement_given) show = saved.show;
  trace_event("show:", show);
  show_window(main, show);
  update_window(main);
  if (!requests) end_when_nothing_pending(main);

  trace("loop");
  const std::vector<Accelerator>& accelerators = main_accelerators();
  WindowMessage msg;
  int quit_code = 0;
  for (;;) {
    repost_deferred_messages();
    if (!get_message(msg)) {
      quit_code = int(intptr_t(msg.wparam));
      break;
    }
    // A message used up as an accelerator is not dispatched, and this pass also skips the two
    // checks at the end of the loop.
    if (translate_accelerator(msg.window, accelerators, msg)) continue;
    translate_message(msg);
    dispatch_message(msg);
    replay_after_parked_run(main);
    end_without_display(main);
  }

  shut_down();
  // A non-zero exit_code wins over the quit message: exit_code 1 with quit code 0 returns 1.
  return AppState.exit_code != 0 ? AppState.exit_code : quit_code;
}
