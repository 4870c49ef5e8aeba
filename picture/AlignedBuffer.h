#pragma once

#include <cstddef>
#include <memory>
#include <new>

// A zero-filled array of T whose first element starts a 64-byte cache line. The conversion's
// row buffers are read and written 32 bytes at a time; from the heap's usual 16-byte
// alignment, half of those accesses would straddle two cache lines or not depending on what
// was allocated before (the length of a file name read earlier was enough to change the
// speed by a quarter), so they are aligned whatever the heap holds.
template <typename T>
class AlignedBuffer {
public:
    static constexpr std::size_t kAlignment = 64;

    AlignedBuffer() = default;
    explicit AlignedBuffer(std::size_t count) { Assign(count); }

    // count elements, all zero; the earlier contents are dropped.
    void Assign(std::size_t count)
    {
        m_data.reset(count == 0 ? nullptr : new (std::align_val_t {kAlignment}) T[count]());
        m_size = count;
    }

    T* data() { return m_data.get(); }
    const T* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    T* begin() { return data(); }
    T* end() { return data() + m_size; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }

private:
    struct Delete {
        void operator()(T* p) const { ::operator delete[](p, std::align_val_t {kAlignment}); }
    };
    std::unique_ptr<T[], Delete> m_data;
    std::size_t m_size = 0;
};
