#include "run/report_services.h"

void write_paint_path_nc() {}
