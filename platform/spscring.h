#pragma once
// Single-producer/single-consumer byte ring. One thread writes, one thread reads; the
// reader alone may discard. No allocation after construction, no locks.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qaudio {

class SpscRing {
public:
    explicit SpscRing(size_t capacity) : m_buf(capacity) {}

    size_t capacity() const { return m_buf.size(); }
    // Bytes queued (any thread may ask). The tail is loaded first: it never passes the
    // head, so a head loaded after it is at least as far on, and a third thread never
    // sees the difference wrap.
    size_t size() const {
        const uint64_t tail = m_tail.load(std::memory_order_acquire);
        const uint64_t head = m_head.load(std::memory_order_acquire);
        return static_cast<size_t>(head - tail);
    }

    // Producer: all of n bytes or nothing.
    bool write(const void* data, size_t n) {
        uint64_t head = m_head.load(std::memory_order_relaxed);
        uint64_t tail = m_tail.load(std::memory_order_acquire);
        if (n > m_buf.size() - static_cast<size_t>(head - tail))
            return false;
        size_t at = static_cast<size_t>(head % m_buf.size());
        size_t first = std::min(n, m_buf.size() - at);
        std::memcpy(m_buf.data() + at, data, first);
        std::memcpy(m_buf.data(), static_cast<const uint8_t*>(data) + first, n - first);
        m_head.store(head + n, std::memory_order_release);
        return true;
    }

    // Consumer: up to n bytes; returns the count.
    size_t read(void* dst, size_t n) {
        uint64_t tail = m_tail.load(std::memory_order_relaxed);
        uint64_t head = m_head.load(std::memory_order_acquire);
        n = std::min(n, static_cast<size_t>(head - tail));
        size_t at = static_cast<size_t>(tail % m_buf.size());
        size_t first = std::min(n, m_buf.size() - at);
        std::memcpy(dst, m_buf.data() + at, first);
        std::memcpy(static_cast<uint8_t*>(dst) + first, m_buf.data(), n - first);
        m_tail.store(tail + n, std::memory_order_release);
        return n;
    }

    // Consumer: drops everything queued now.
    void discard() {
        m_tail.store(m_head.load(std::memory_order_acquire), std::memory_order_release);
    }

private:
    std::vector<uint8_t> m_buf;
    std::atomic<uint64_t> m_head{0}; // total bytes written
    std::atomic<uint64_t> m_tail{0}; // total bytes read
};

} // namespace qaudio
