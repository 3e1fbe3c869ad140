/*
 * Formats messages and routes them through one replaceable function pointer; the caller gets the
 * negated code whatever the handler returns.
 */
#include "eno.h"

#include <cstdarg>
#include <cstdio>

err_handler_t err_handler = err_msg;

int err_msg(int code, const char *text) {
  printf("Error: %d %s\n", code, text);
  return 0;
}

int err_error(int code, const char *format, ...) {
  char text[2048];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  err_handler(code, text);
  return -code;
}
