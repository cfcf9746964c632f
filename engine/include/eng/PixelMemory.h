// Memory for decoded pictures. glibc raises its own mmap threshold to the largest mapped block
// freed, so after the first big picture goes, later multi-MiB pictures come from the heaps (the
// main thread's and each decoding thread's) and their pages stay resident once freed. Big blocks
// here are mapped from the system and given back whole when freed; small ones stay on malloc.
// Each platform's own file decides how (the page keeps to its heap).
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace eng {

namespace pixel_memory {
/// A block of `bytes` (null for 0 bytes or when there is no memory).
void* allocate(size_t bytes);
/// Gives back a block from allocate, told the same size.
void release(void* block, size_t bytes) noexcept;
} // namespace pixel_memory

template <class T> struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U> PixelAllocator(const PixelAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        void* p = pixel_memory::allocate(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept { pixel_memory::release(p, n * sizeof(T)); }
    template <class U> bool operator==(const PixelAllocator<U>&) const noexcept { return true; }
};

/// Decoded pixels as a vector.
using PixelBytes = std::vector<uint8_t, PixelAllocator<uint8_t>>;

/// A block of pixels left as the system gives it (not cleared), for a decoder to fill.
class PixelBuffer {
  public:
    PixelBuffer() = default;
    /// data() is null when there is no memory.
    explicit PixelBuffer(size_t bytes)
        : data_(static_cast<unsigned char*>(pixel_memory::allocate(bytes))),
          size_(data_ ? bytes : 0) {}
    ~PixelBuffer() { pixel_memory::release(data_, size_); }
    PixelBuffer(PixelBuffer&& o) noexcept
        : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
    PixelBuffer& operator=(PixelBuffer&& o) noexcept {
        PixelBuffer gone(std::move(*this));
        data_ = std::exchange(o.data_, nullptr), size_ = std::exchange(o.size_, 0);
        return *this;
    }
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    unsigned char* data() const { return data_; }
    size_t size() const { return size_; }

  private:
    unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace eng
