#include "core/parseregions.h"

#include <cstdlib>
#include <cstring>

namespace {
const int kGrowBy = 10;
const int kMax16 = 32767;

template <typename T> bool resizeArray(T*& array, int capacity) {
    void* p = std::realloc(array, sizeof(T) * static_cast<size_t>(capacity));
    if (!p)
        return false;
    array = static_cast<T*>(p);
    return true;
}
} // namespace

bool ParseRegions::grow() {
    const int capacity = m_nCapacity + kGrowBy;
    // Each array keeps its old contents when a later one fails; the capacity only
    // moves once all four have room.
    if (!resizeArray(m_ppcRegions, capacity) || !resizeArray(m_psRegionLen, capacity) ||
        !resizeArray(m_pnRegionStart, capacity) || !resizeArray(m_pnRegionEnd, capacity))
        return false;
    m_nCapacity = capacity;
    return true;
}

bool NextLineToken(const char*& p, const char** start, const char** end) {
    while (*p == ' ')
        ++p;
    if (*p == '\0')
        return false;
    char delimiter = ' ';
    if (*p == '"') {
        delimiter = '"';
        ++p;
    }
    const char* e = p;
    while (*e != '\0' && *e != delimiter)
        ++e;
    *start = p;
    *end = e;
    p = *e == '\0' ? e : e + 1;
    return true;
}

ParseRegions::ParseRegions(const char* line) {
    if (!line || !grow())
        return;
    const char* p = line;
    const char* start = nullptr;
    const char* end = nullptr;
    while (NextLineToken(p, &start, &end)) {
        const long length = end - start;
        if (length > kMax16 || m_nCount == kMax16)
            return;
        if (m_nCount == m_nCapacity && !grow())
            return;
        char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
        if (!copy)
            return;
        std::memcpy(copy, start, static_cast<size_t>(length));
        copy[length] = '\0';
        m_ppcRegions[m_nCount] = copy;
        m_psRegionLen[m_nCount] = static_cast<int16_t>(length);
        m_pnRegionStart[m_nCount] = static_cast<int32_t>(start - line);
        m_pnRegionEnd[m_nCount] = static_cast<int32_t>(end - line);
        ++m_nCount;
    }
}

ParseRegions::~ParseRegions() {
    for (int i = 0; i < m_nCount; ++i)
        std::free(m_ppcRegions[i]);
    std::free(m_ppcRegions);
    std::free(m_psRegionLen);
    std::free(m_pnRegionStart);
    std::free(m_pnRegionEnd);
}
