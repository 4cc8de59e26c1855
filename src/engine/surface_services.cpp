#include "engine/surface_services.h"

void dilate_height_map(float*, double) {}
void offset_work_surface(float) {}
double calc_removed_volume() { return 0.0; }
