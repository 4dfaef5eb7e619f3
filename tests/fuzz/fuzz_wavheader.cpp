// The WAV header's data claim against the file's size, and the sample layout read from
// the same bytes: any bytes, any size. What the claim finds present never exceeds the
// claim nor the file; a layout found complete has its samples after its header, and a
// plain one frames whole samples.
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
    const SWavLayout layout = ParseWavLayout(head);
    if (layout.m_bComplete && (layout.m_llDataOffset < 20 || layout.m_llDataOffset > qint64(size) ||
                               layout.m_llClaimed < 0 || layout.m_llClaimed > 0xFFFFFFFFLL))
        std::abort();
    if (layout.IsPlainPcm() &&
        (layout.m_nChannels < 1 || layout.m_nBlockAlign != layout.m_nChannels * layout.m_nBits / 8))
        std::abort();
    return 0;
}
