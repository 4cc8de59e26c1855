// quarve-dump: a developer probe that prints records as name=value lines.
#include <cstdio>
#include <cstring>

#include "dump_common.h"

namespace {

// One entry per subcommand; run receives the arguments behind the subcommand's name, so its
// argv[0] is the first real argument.
struct Subcommand {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv);
};

// Serves both the dispatch in main and the help text, so a new entry appears in both, in this
// order.
const Subcommand kSubcommands[] = {
    {"settings", "settings INI", dump_settings},
    {"defs", "defs INI", dump_defs},
    {"moves", "moves INI NC [--run-mode N] [--work XMIN YMIN ZMIN XMAX YMAX ZMAX PITCH]",
     dump_moves},
    {"profile", "profile INI POCKET", dump_profile},
    {"cut",
     "cut [--titles] [--fast] INI NC XMIN YMIN ZMIN XMAX YMAX ZMAX PITCH OUT [--optimise] "
     "[--sync-trace]",
     dump_cut},
    {"work", "work INI IN [OUT [TYPE]]", dump_work},
    {"view",
     "view INI NC XMIN YMIN ZMIN XMAX YMAX ZMAX PITCH OUT [--size W H] [--angles A B] "
     "[--colors FILE]",
     dump_view},
    {"check", "check INI NC", dump_check},
    {"env", "env [--root DIR]", dump_env},
    {"edit", "edit INI IN OUT ID [PARAM] [STEP...] [--undo]", dump_edit},
};

// Returns 2 for main to pass on as the exit code when the name is absent or unknown.
int usage() {
  std::fprintf(stderr, "usage: quarve-dump SUBCOMMAND ARGS\n");
  for (const Subcommand& s : kSubcommands) std::fprintf(stderr, "  %s\n", s.usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  // Names must match exactly, case included. For "quarve-dump work a.ini b.wrk", argc is 4 and
  // dump_work gets 2 arguments, a.ini first.
  for (const Subcommand& s : kSubcommands)
    if (std::strcmp(argv[1], s.name) == 0) return s.run(argc - 2, argv + 2);
  std::fprintf(stderr, "quarve-dump: unknown subcommand %s\n", argv[1]);
  return usage();
}
