/*
 * Gives each thread its own ThreadWork, made on its first call.
 */
#include "eng/ThreadWork.h"

namespace eng {

ThreadWork& threadWork() {
    thread_local ThreadWork work;
    return work;
}

} // namespace eng
