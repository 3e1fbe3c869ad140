#pragma once
// Thread start with default attributes.
#include <pthread.h>

// The new thread's handle, or (pthread_t)-1 when it cannot be started.
pthread_t thread_create(void *(*start)(void *), void *argument);
