// A page's C library leaves out naming threads, which the job facility does for every thread it
// starts; a page starts none (its jobs run where they are posted), so there is nothing to name.
#include <pthread.h>

extern "C" int pthread_setname_np(pthread_t, const char*) {
    return 0;
}
