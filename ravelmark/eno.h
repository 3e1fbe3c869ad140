#pragma once
// Error reporting through a replaceable handler.

typedef int (*err_handler_t)(int code, const char *text);

// Called by err_error with the code and the formatted text; err_msg at first.
extern err_handler_t err_handler;

// Prints "Error: code text" on standard output; returns 0.
int err_msg(int code, const char *text);
// Formats the message (at most 2047 characters) and hands it to err_handler;
// returns minus code.
int err_error(int code, const char *format, ...) __attribute__((format(printf, 2, 3)));
