// The colour file reader arrives with the settings writer; until then no file is read.
#include "config/settings.h"

int read_color_file(const std::string&) { return 0; }
