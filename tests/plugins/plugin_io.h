/* What every test plug-in shares: the log ($QVTEST_LOG, one "base ENTRY args" line per
 * call, base the library's own file name without ".so") and the script ($QVTEST_SCRIPT,
 * lines "KEY values" or "base KEY values"; the base form wins). */
#ifndef QVTEST_PLUGIN_IO_H
#define QVTEST_PLUGIN_IO_H

#define _GNU_SOURCE 1
#include <dlfcn.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "records/plugin_abi.h"

#ifdef QV_UNDERSCORE
#define QV_ENTRY(name) __attribute__((visibility("default"))) void _##name
#define QV_NAME(name) _##name
#else
#define QV_ENTRY(name) __attribute__((visibility("default"))) void name
#define QV_NAME(name) name
#endif

/* A bounded copy, always terminated. */
static void qv_copy(char* out, size_t size, const char* text) {
  size_t n = strlen(text);
  if (n >= size) n = size - 1;
  memcpy(out, text, n);
  out[n] = '\0';
}

static void qv_base(char* out, size_t size) {
  Dl_info info;
  const char* path = "plugin";
  if (dladdr((void*)&qv_base, &info) && info.dli_fname) path = info.dli_fname;
  const char* slash = strrchr(path, '/');
  qv_copy(out, size, slash ? slash + 1 : path);
  char* dot = strstr(out, ".so");
  if (dot) *dot = '\0';
}

static void qv_log(const char* format, ...) {
  const char* path = getenv("QVTEST_LOG");
  if (!path || !*path) return;
  FILE* f = fopen(path, "a");
  if (!f) return;
  char base[256];
  qv_base(base, sizeof base);
  fprintf(f, "%s ", base);
  va_list args;
  va_start(args, format);
  vfprintf(f, format, args);
  va_end(args);
  fputc('\n', f);
  fclose(f);
}

/* The values after the index-th line of key (0 first) into out; 1 when found. */
static int qv_script(const char* key, int index, char* out, size_t size) {
  const char* path = getenv("QVTEST_SCRIPT");
  if (!path || !*path) return 0;
  char base[256];
  qv_base(base, sizeof base);
  for (int pass = 0; pass < 2; ++pass) {
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    char line[1024], want[300];
    if (pass == 0) snprintf(want, sizeof want, "%.200s %.90s", base, key);
    else snprintf(want, sizeof want, "%.90s", key);
    size_t n = strlen(want);
    int seen = 0;
    while (fgets(line, sizeof line, f)) {
      line[strcspn(line, "\r\n")] = '\0';
      if (strncmp(line, want, n) != 0 || (line[n] != ' ' && line[n] != '\0')) continue;
      if (seen++ < index) continue;
      qv_copy(out, size, line[n] ? line + n + 1 : "");
      fclose(f);
      return 1;
    }
    fclose(f);
  }
  return 0;
}

__attribute__((unused)) static int qv_script_int(const char* key, int fallback) {
  char text[256];
  return qv_script(key, 0, text, sizeof text) ? atoi(text) : fallback;
}

__attribute__((unused)) static int qv_script_count(const char* key) {
  char text[1024];
  int n = 0;
  while (qv_script(key, n, text, sizeof text)) ++n;
  return n;
}

/* A text of the script into a buffer of that size, cut and terminated. */
__attribute__((unused)) static void qv_script_text(const char* key, const char* fallback, char* out, size_t size) {
  char text[1024];
  const char* value = qv_script(key, 0, text, sizeof text) ? text : fallback;
  qv_copy(out, size, value);
}

#endif
