#include "run/report_services.h"

int run_fast_machining(void*) { return 0; }
void write_paint_path_nc() {}
