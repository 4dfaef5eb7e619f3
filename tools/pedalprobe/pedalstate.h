#pragma once
// The pressed-pedal mask from a stream of Linux input events: header-only, no I/O.
// The pedals are the given key codes (the device's three lowest), or, for a source
// that names none, the first three key codes in the order they come.
#include <linux/input.h>

#include <vector>

class PedalState {
public:
    explicit PedalState(std::vector<int> keys) : m_keys(std::move(keys)), m_learn(m_keys.empty()) {}

    // Takes one event; true with the new mask when the pressed pedals changed.
    bool feed(const input_event& ev, unsigned* mask) {
        if (ev.type != EV_KEY || ev.value == 2) // autorepeat is no change
            return false;
        size_t k = 0;
        while (k < m_keys.size() && m_keys[k] != ev.code)
            ++k;
        if (k == m_keys.size()) {
            if (!m_learn || m_keys.size() >= 3)
                return false;
            m_keys.push_back(ev.code);
        }
        const unsigned bit = 1u << k;
        const unsigned next = ev.value ? (m_mask | bit) : (m_mask & ~bit);
        if (next == m_mask)
            return false;
        m_mask = next;
        *mask = m_mask;
        return true;
    }
    unsigned mask() const { return m_mask; }

private:
    std::vector<int> m_keys;
    bool m_learn;
    unsigned m_mask = 0;
};
