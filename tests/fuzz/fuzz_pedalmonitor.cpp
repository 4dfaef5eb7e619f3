// The pedal monitor's reading of the reader's output: any bytes, in any chunks.
#include "app/hidmonitor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray pending;
    // The first byte splits the input into two deliveries.
    const size_t cut = size ? data[0] % (size + 1) : 0;
    pending += QByteArray(reinterpret_cast<const char*>(data), qsizetype(cut));
    const QList<int> first = HidMonitor::takeButtons(pending);
    pending += QByteArray(reinterpret_cast<const char*>(data) + cut, qsizetype(size - cut));
    const QList<int> second = HidMonitor::takeButtons(pending);
    for (int b : first + second)
        if (b < 0 || b > 4)
            __builtin_trap();
    if (pending.contains('\n'))
        __builtin_trap();
    return 0;
}
