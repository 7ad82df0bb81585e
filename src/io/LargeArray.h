// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include <sys/mman.h>

namespace vdx {

// A growing array of plain values for what grows with a catalogue: the tree
// of a mirror, the hits of a search. Touching fresh memory costs a page fault
// per 4 KiB page, which on virtual machines costs more than building a tree
// of millions of entries, so large arrays live
// in their own mapping: on huge pages where the system allows it, grown in
// place by mremap (no copy, no page touched twice), and starting as zeros.
template<class T>
class LargeArray {
    static_assert(std::is_trivially_copyable_v<T>, "LargeArray holds plain values");

public:
    LargeArray() = default;
    LargeArray(const LargeArray& other) { *this = other; }
    LargeArray(LargeArray&& other) noexcept { swap(other); }
    LargeArray& operator=(const LargeArray& other)
    {
        if (this != &other) {
            clear();
            reserve(other.m_size);
            if (other.m_size)
                std::memcpy(m_data, other.m_data, other.m_size * sizeof(T));
            m_size = other.m_size;
            m_used = std::max(m_used, m_size);
        }
        return *this;
    }
    LargeArray& operator=(LargeArray&& other) noexcept
    {
        swap(other);
        return *this;
    }
    ~LargeArray() { release(); }

    void swap(LargeArray& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_used, other.m_used);
        std::swap(m_mappedBytes, other.m_mappedBytes);
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    T& back() { return m_data[m_size - 1]; }

    void push_back(const T& value)
    {
        if (m_size == m_capacity)
            reserve(std::max<size_t>(16, m_capacity * 2));
        m_data[m_size++] = value;
        m_used = std::max(m_used, m_size);
    }
    void append(const T* values, size_t count)
    {
        if (m_size + count > m_capacity)
            reserve(std::max(m_size + count, m_capacity * 2));
        if (count)
            std::memcpy(m_data + m_size, values, count * sizeof(T));
        m_size += count;
        m_used = std::max(m_used, m_size);
    }
    // Sets the size; new elements are zero bytes. Mapped memory beyond what
    // was ever used is zero already and is not touched.
    void resizeZeroed(size_t count)
    {
        reserve(count);
        if (count > m_size) {
            const size_t dirtyEnd = m_mappedBytes ? std::min(count, m_used) : count;
            if (dirtyEnd > m_size)
                std::memset(static_cast<void*>(m_data + m_size), 0, (dirtyEnd - m_size) * sizeof(T));
        }
        m_size = count;
        m_used = std::max(m_used, m_size);
    }
    void clear() { m_size = 0; }

    void reserve(size_t count)
    {
        if (count <= m_capacity)
            return;
        const size_t bytes = count * sizeof(T);
        if (bytes < kMapFrom) {
            void* grown = std::realloc(m_data, bytes);
            if (!grown)
                throw std::bad_alloc();
            m_data = static_cast<T*>(grown);
            m_capacity = count;
            return;
        }
        const size_t mapped = RoundUp(bytes);
        void* area = nullptr;
        if (m_mappedBytes) {
            area = ::mremap(m_data, m_mappedBytes, mapped, MREMAP_MAYMOVE);
        } else {
            area = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (area != MAP_FAILED && m_used)
                std::memcpy(area, m_data, m_used * sizeof(T));
        }
        if (area == MAP_FAILED)
            throw std::bad_alloc();
        ::madvise(area, mapped, MADV_HUGEPAGE);  // a hint; refused where huge pages are off
        if (!m_mappedBytes)
            std::free(m_data);
        m_data = static_cast<T*>(area);
        m_capacity = mapped / sizeof(T);
        m_mappedBytes = mapped;
    }

private:
    static constexpr size_t kMapFrom = size_t(1) << 20;
    static constexpr size_t kHugePage = size_t(2) << 20;

    static size_t RoundUp(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

    void release()
    {
        if (m_mappedBytes)
            ::munmap(m_data, m_mappedBytes);
        else
            std::free(m_data);
        m_data = nullptr;
        m_size = m_capacity = m_used = m_mappedBytes = 0;
    }

    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    size_t m_used = 0;  // the most elements ever held
    size_t m_mappedBytes = 0;  // 0 while the array is on the heap
};

}  // namespace vdx
