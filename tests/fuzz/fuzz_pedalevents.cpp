// The pedal reader's decoding of input events: any event stream, with or without the
// device's key list.
#include "tools/pedalprobe/pedalstate.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    std::vector<int> keys;
    if (data[0] & 1)
        keys = {BTN_0, BTN_1, BTN_2};
    PedalState pedals(keys);
    unsigned mask = 0;
    for (size_t at = 1; at + sizeof(input_event) <= size; at += sizeof(input_event)) {
        input_event ev;
        std::memcpy(&ev, data + at, sizeof ev);
        if (pedals.feed(ev, &mask) && mask > 7)
            __builtin_trap();
    }
    return 0;
}
