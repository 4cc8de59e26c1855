/* A simulator plug-in. Results from the script: "PARAMETER", "GETWORK", "START" (default
 * 1), "PATHTYPE a b c", "CUT n r" (the n-th CUTWORK, from 1, answers r; default 1). CUTWORK
 * lowers every node within the GETTOOL radius of the segment to its lower end's height
 * ("NOCUT 1": none). */
#include "plugin_io.h"

/* Cuts a height grid that belongs to the host. QVSIMGETWORK stores the grid's origin, pitch, size
   and pointer, QVSIMGETTOOL stores the radius, and each QVSIMCUTWORK lowers nodes through
   lower_along using both. The work and the tool must therefore arrive before the first cut. This
   state is static, one set per loaded library, and lasts from call to call. */
static double max_c[3], min_c[3], pitch;
static int nx, ny, cuts;
static float* heights;
static float radius;

QV_ENTRY(QVSIMMENUITEM)(const int32_t* english, char name[50]) {
  qv_log("QVSIMMENUITEM %d", *english);
  /* The language flag only picks the default; a MENU line replaces it in either language. */
  qv_script_text("MENU", *english ? "Test simulator" : "テスト", name, 50);
}
QV_ENTRY(QVSIMINIT)(int32_t* accept) {
  qv_log("QVSIMINIT");
  *accept = qv_script_int("INIT", 1);
}
QV_ENTRY(QVSIMPARAMETER)(int32_t* result) {
  qv_log("QVSIMPARAMETER");
  *result = qv_script_int("PARAMETER", 1);
  /* Restarts the numbering, so "CUT 1" means the first cut after this call. */
  cuts = 0;
}
#ifndef QV_NO_PATHTYPE
QV_ENTRY(QVSIMPATHTYPE)(int32_t* whole_arcs, int32_t* arcs_off_xy, int32_t* helical_arcs) {
  char text[256];
  qv_log("QVSIMPATHTYPE");
  *whole_arcs = *arcs_off_xy = *helical_arcs = 1;
  /* All three answers start at 1 and sscanf replaces only those given: "PATHTYPE 0" clears
     whole_arcs alone. */
  if (qv_script("PATHTYPE", 0, text, sizeof text))
    sscanf(text, "%d %d %d", whole_arcs, arcs_off_xy, helical_arcs);
}
#endif
QV_ENTRY(QVSIMGETWORK)(double max_corner[3], double min_corner[3], double* p, int32_t* n_x,
                       int32_t* n_y, float* h, uint8_t* cells, int32_t* line_numbers,
                       int32_t* result) {
  (void)cells;
  /* 17 significant digits let a double be read back exactly. For line_numbers only its presence is
     logged, as 1 or 0. */
  qv_log("QVSIMGETWORK %.17g %.17g %.17g %.17g %.17g %.17g %.17g %d %d %d", max_corner[0], max_corner[1],
         max_corner[2], min_corner[0], min_corner[1], min_corner[2], *p, *n_x, *n_y,
         line_numbers != 0);
  /* The size comes from the static array, since the parameter is a pointer and its sizeof would
     not cover three doubles. */
  memcpy(max_c, max_corner, sizeof max_c);
  memcpy(min_c, min_corner, sizeof min_c);
  pitch = *p;
  nx = *n_x;
  ny = *n_y;
  /* Only the pointer is kept, so cuts write straight into the host's buffer, which must stay valid
     while they go on. */
  heights = h;
  *result = qv_script_int("GETWORK", 1);
}
#ifndef QV_NO_START
QV_ENTRY(QVSIMSTART)(int32_t* result) {
  qv_log("QVSIMSTART");
  *result = qv_script_int("START", 1);
}
#endif
QV_ENTRY(QVSIMEND)(void) { qv_log("QVSIMEND"); }
#ifndef QV_NO_GETTOOL
QV_ENTRY(QVSIMGETTOOL)(int32_t* type, float* diameter, float corner_pair[2],
                       float* corner_offset, float* corner_height, float* bottom_angle,
                       float side_pair[2], float tip_pair[2], float* edge_length, float* shift,
                       int32_t* pen) {
  (void)corner_pair, (void)corner_offset, (void)corner_height, (void)bottom_angle;
  (void)side_pair, (void)tip_pair, (void)edge_length, (void)pen;
  qv_log("QVSIMGETTOOL %d %g %g", *type, *diameter, *shift);
  /* Until this runs the radius is 0, and only nodes lying exactly on the path are lowered. */
  radius = *diameter / 2;
}
#endif
QV_ENTRY(QVSIMGETTOOLLEN)(int32_t* kind, float* value1, float* value2, float* value3,
                          float extra[3]) {
  (void)value2, (void)value3, (void)extra;
  qv_log("QVSIMGETTOOLLEN %d %g", *kind, *value1);
}
QV_ENTRY(QVSIMGETARBOR)(int32_t* present, int32_t* kind, int32_t* count, float diameters[11],
                        float lengths[10], int32_t taper[10]) {
  (void)kind, (void)count, (void)diameters, (void)lengths, (void)taper;
  qv_log("QVSIMGETARBOR %d", *present);
}

/* Works in the XY plane: for each node it finds the nearest point of the segment and compares the
   distance with the radius. The height is flat along the whole segment, so a ramp from z 5 to z 2
   cuts to 2 everywhere. The attribute is there because QV_NO_CUTWORK removes the caller. */
__attribute__((unused)) static void lower_along(const double a[3], const double b[3]) {
  /* The pointer is null until QVSIMGETWORK has run. */
  if (!heights || pitch <= 0) return;
  const double z = a[2] < b[2] ? a[2] : b[2];
  const double dx = b[0] - a[0], dy = b[1] - a[1], len2 = dx * dx + dy * dy;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const double x = min_c[0] + i * pitch, y = min_c[1] + j * pitch;
      /* A plunge has no length in XY; t is then 0, which avoids dividing by zero. */
      double t = len2 > 0 ? ((x - a[0]) * dx + (y - a[1]) * dy) / len2 : 0;
      /* Clamping rounds the ends of the cut. From (0, 0) to (10, 0), the node (12, 0) has t 1.2,
         clamped to 1, so its distance is 2 and a radius of 3 reaches it. */
      t = t < 0 ? 0 : t > 1 ? 1 : t;
      const double ex = a[0] + t * dx - x, ey = a[1] + t * dy - y;
      if (ex * ex + ey * ey <= (double)radius * radius) {
        /* Rows run along x: with nx 100, the node i 5, j 2 is element 205. The casts keep the
           product out of int range limits. */
        float* h = &heights[(size_t)j * (size_t)nx + (size_t)i];
        /* Nodes only ever go down, so overlapping or repeated cuts do no further harm to the
           surface. */
        if (*h > z) *h = (float)z;
      }
    }
}

#ifndef QV_NO_CUTWORK
QV_ENTRY(QVSIMCUTWORK)(const int32_t* line, const int32_t* motion, const double start[3],
                       const double end[3], const double centre[3], const int32_t* plane,
                       const double* feed, const uint8_t block[800], int32_t* result) {
  char key[32];
  (void)centre;
  /* Counted before the key is built, and for each motion, even one that lowers nothing. */
  ++cuts;
  /* The "-" keeps the last field present when the block is empty. */
  qv_log("QVSIMCUTWORK %d %d %.17g %.17g %.17g %.17g %.17g %.17g %d %g %s", *line, *motion,
         start[0], start[1], start[2], end[0], end[1], end[2], *plane, *feed,
         block[0] ? (const char*)block : "-");
  /* Motions above 1 are logged and answered but leave the heights alone. */
  if (*motion <= 1 && !qv_script_int("NOCUT", 0)) lower_along(start, end);
  /* On the third cut the key "CUT 3" finds "CUT 3 0" and answers 0. "CUT 1" does not match "CUT 12
     0", as a space or the line's end must follow the key. */
  snprintf(key, sizeof key, "CUT %d", cuts);
  *result = qv_script_int(key, 1);
}
#endif
QV_ENTRY(QVSIMFREE)(void) { qv_log("QVSIMFREE"); }

/* The menu, init and free entries share their pointer types with the read plug-in's. */
__attribute__((unused)) static const QvKindFn check_menu = QV_NAME(QVSIMMENUITEM);
__attribute__((unused)) static const QvInitFn check_init = QV_NAME(QVSIMINIT);
__attribute__((unused)) static const QvParameterFn check_parameter = QV_NAME(QVSIMPARAMETER);
#ifndef QV_NO_PATHTYPE
__attribute__((unused)) static const QvSimPathTypeFn check_path_type = QV_NAME(QVSIMPATHTYPE);
#endif
__attribute__((unused)) static const QvSimGetWorkFn check_work = QV_NAME(QVSIMGETWORK);
#ifndef QV_NO_START
__attribute__((unused)) static const QvSimStartFn check_start = QV_NAME(QVSIMSTART);
#endif
__attribute__((unused)) static const QvSimEndFn check_end = QV_NAME(QVSIMEND);
#ifndef QV_NO_GETTOOL
__attribute__((unused)) static const QvSimGetToolFn check_tool = QV_NAME(QVSIMGETTOOL);
#endif
__attribute__((unused)) static const QvSimGetToolLenFn check_length = QV_NAME(QVSIMGETTOOLLEN);
__attribute__((unused)) static const QvSimGetArborFn check_arbor = QV_NAME(QVSIMGETARBOR);
#ifndef QV_NO_CUTWORK
__attribute__((unused)) static const QvSimCutWorkFn check_cut = QV_NAME(QVSIMCUTWORK);
#endif
__attribute__((unused)) static const QvFreeFn check_free = QV_NAME(QVSIMFREE);
