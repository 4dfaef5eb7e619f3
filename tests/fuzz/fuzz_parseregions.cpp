// The line tokenizer under the project and preset readers: any line, and every token
// it stores must be whole and where it says.
#include "core/parseregions.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const char* text = line.c_str(); // stops at the first NUL, as a C line does
    const size_t length = std::strlen(text);
    ParseRegions regions(text);
    if (regions.m_nCount < 0)
        std::abort();
    for (int i = 0; i < regions.m_nCount; ++i) {
        const int start = regions.m_pnRegionStart[i], end = regions.m_pnRegionEnd[i];
        const int len = regions.m_psRegionLen[i];
        if (start < 0 || end < start || size_t(end) > length || end - start != len ||
            std::strlen(regions.m_ppcRegions[i]) != size_t(len) ||
            std::memcmp(regions.m_ppcRegions[i], text + start, size_t(len)) != 0)
            std::abort();
    }
    return 0;
}
