// quarve-dump env [--root DIR]: the environment report as start-up and dialog 103 see it,
// one field a line. --root reads the system files below DIR.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/environment_report.h"
#include "app/start_up_services.h"
#include "platform/processors.h"
#include "platform/system_info.h"
#include "records/app.h"
#include "dump_common.h"

// Arguments are read from index 0, so the subcommand name is already gone. A --root with no value
// behind it fails the i + 1 < argc test and ends in the usage text with code 2, like an unknown
// word.
int dump_env(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
      system_info_root(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: quarve-dump env [--root DIR]\n");
      return 2;
    }
  }
  // The pointer size gives the width of this build: 8 bytes print as 64, 4 bytes as 32.
  AppState.build_bits = int(sizeof(void*) * 8);
  describe_windows_version();
  query_dwm_composition();
  AppState.cpu_count = processor_count();
  double v[6] = {0, 0, 0, 0, 0, 0};
  // The array holds total and available in turn for physical, page file and virtual memory; the
  // number lines below rely on that order.
  get_memory_status(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  auto line = [](const char* name, const std::string& value) {
    std::printf("%s=%s\n", name, value.c_str());
  };
  // The cast drops the fraction, so 1023.9 prints as 1023; values must not be negative.
  auto number = [&](const char* name, double value) {
    line(name, std::to_string(uint64_t(value)));
  };
  line("os_text", AppState.os_name);
  line("service_pack", AppState.os_detail);
  line("os_code", std::to_string(AppState.os_code));
  line("os_build", std::to_string(AppState.os_build));
  line("build_bits", std::to_string(AppState.build_bits));
  line("cpu_count", std::to_string(AppState.cpu_count));
  number("physical_total_kb", v[0]);
  number("physical_available_kb", v[1]);
  number("page_file_total_kb", v[2]);
  number("page_file_available_kb", v[3]);
  number("virtual_total_kb", v[4]);
  number("virtual_available_kb", v[5]);
  line("composition_capable", std::to_string(AppState.composition_capable));
  line("composition_enabled", std::to_string(AppState.composition_enabled));
  return 0;
}
