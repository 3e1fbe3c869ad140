/*
 * Starts a thread and turns any failure into one handle value.
 */
#include "thread.h"

pthread_t thread_create(void *(*start)(void *), void *argument) {
  pthread_t t;
  if (pthread_create(&t, nullptr, start, argument) != 0) return (pthread_t)-1;
  return t;
}
