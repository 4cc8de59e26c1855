/* The offset-synchroniser plug-in: GETNAME answers the script's "ENABLED" (default 1). */
#include "plugin_io.h"

QV_ENTRY(QVSYNCINIT)(int32_t* accept) {
  qv_log("QVSYNCINIT");
  *accept = qv_script_int("INIT", 1);
}
QV_ENTRY(QVSYNCGETNAME)(const char* machine_name, int32_t* enabled) {
  qv_log("QVSYNCGETNAME %s", machine_name);
  *enabled = qv_script_int("ENABLED", 1);
}
#ifndef QV_PUT_ONLY
/* Fills only element 0 of two tables and leaves the other elements as the caller set them.
   *changed is chosen by the script alone, whatever was written here. */
QV_ENTRY(QVSYNCGET)(float* d_geometry, float* d_wear, float* h_geometry, float* h_wear,
                    float* work_offsets, int32_t* changed) {
  (void)d_wear, (void)h_geometry, (void)h_wear;
  qv_log("QVSYNCGET");
  d_geometry[0] = 3.0f;
  work_offsets[0] = 1.5f;
  *changed = qv_script_int("CHANGED", 0);
}
#endif
/* *changed is left untouched. The log shows the two elements QVSYNCGET sets, so tables passed on
   unaltered give "QVSYNCPUT 3 1.5". */
QV_ENTRY(QVSYNCPUT)(float* d_geometry, float* d_wear, float* h_geometry, float* h_wear,
                    float* work_offsets, int32_t* changed) {
  (void)d_wear, (void)h_geometry, (void)h_wear, (void)changed;
  qv_log("QVSYNCPUT %g %g", d_geometry[0], work_offsets[0]);
}
QV_ENTRY(QVSYNCFREE)(void) { qv_log("QVSYNCFREE"); }

/* Nothing reads these constants: each initialisation makes the compiler compare an entry's
   signature with its function type, so a mismatch stops the build. */
__attribute__((unused)) static const QvInitFn check_init = QV_NAME(QVSYNCINIT);
__attribute__((unused)) static const QvSyncGetNameFn check_name = QV_NAME(QVSYNCGETNAME);
#ifndef QV_PUT_ONLY
__attribute__((unused)) static const QvSyncTablesFn check_get = QV_NAME(QVSYNCGET);
#endif
__attribute__((unused)) static const QvSyncTablesFn check_put = QV_NAME(QVSYNCPUT);
__attribute__((unused)) static const QvFreeFn check_free = QV_NAME(QVSYNCFREE);
