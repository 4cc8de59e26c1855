/*
 * Defines the shared polygon buffer; the offsets here change nothing.
 */
#include "engine/surface_services.h"

PolygonBufferRecord PolygonBuffer;

void dilate_height_map(float*, double) {}
void offset_work_surface(float) {}
double calc_removed_volume() { return 0.0; }
