#include "eng/Ref.h"
#include "eng/Log.h"
#include <atomic>

namespace eng {

namespace {
// Pictures are made and dropped on the decoding workers too.
std::atomic<long> g_live{0};
} // namespace

Ref::Ref() {
    ++g_live;
}
Ref::~Ref() {
    --g_live;
}
long Ref::liveObjects() {
    return g_live;
}

void Ref::release() {
    ENG_ASSERT(refCount_ > 0, "release of a dead object");
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    batch.swap(objects_);
    for (Ref* r : batch) r->release();
}

} // namespace eng
