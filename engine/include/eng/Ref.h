// Intrusive reference counting with a per-frame autorelease pool.
#pragma once
#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

/// Base of every engine object. A new object starts with one reference owned by its creator.
class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    void retain() { ++refCount_; }
    /// Drops one reference; the object deletes itself when none is left.
    void release();
    /// Hands the creator's reference to the current pool: released when the frame ends.
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }
    /// Objects alive right now (for leak checks in tests).
    static long liveObjects();

  protected:
    Ref();
    virtual ~Ref();

  private:
    unsigned refCount_ = 1;
};

/// Objects whose release is deferred to the end of the frame.
class AutoreleasePool {
  public:
    static AutoreleasePool& current() { // asked every frame
        static AutoreleasePool pool;
        return pool;
    }
    void add(Ref* r) { objects_.push_back(r); }
    /// Releases everything added so far (objects added while draining wait for the next drain).
    /// Every frame; most frames make nothing to let go.
    void clear() {
        if (!objects_.empty()) drain();
    }
    std::size_t size() const { return objects_.size(); }

  private:
    void drain();
    std::vector<Ref*> objects_;
};

/// Holds one reference for as long as it lives.
template <class T> class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    RefPtr& operator=(RefPtr o) {
        std::swap(p_, o.p_);
        return *this;
    }
    ~RefPtr() {
        if (p_) p_->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(T* p = nullptr) { *this = RefPtr(p); }

  private:
    T* p_ = nullptr;
};

/// The usual create pattern: construct without throwing, run init, autorelease; null on failure.
template <class T, class... A> T* createWith(bool (T::*init)(A...), A... args) {
    T* obj = new (std::nothrow) T();
    if (obj && (obj->*init)(args...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

} // namespace eng
