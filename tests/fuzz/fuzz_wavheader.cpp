// The WAV header's data claim against the file's size: any bytes, any size; what it
// finds present never exceeds the claim nor the file.
#include "core/wavheader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray head(reinterpret_cast<const char*>(data), int(size));
    for (const qint64 fileSize : {qint64(size), qint64(size) / 2, qint64(size) * 3 + 7}) {
        const SWavDataClaim claim = ParseWavDataClaim(head, fileSize);
        if (claim.m_llPresent < 0 || claim.m_llPresent > fileSize ||
            (claim.m_bWav && claim.m_llPresent > claim.m_llClaimed))
            std::abort();
    }
    return 0;
}
