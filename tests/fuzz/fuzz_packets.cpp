// libFuzzer target of the sniffer's packet pairing: the input is a run of captured
// packets on one link type, each led by its two-byte length, fed to one pairing whose
// own address is 10.0.0.1, so requests and the responses that mirror them can meet.
#include "sniffer/packetpairing.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int kLinks[] = {0, 1, 12, 14, 101, 108, 113, 228, 276, 999};
    if (size < 1)
        return 0;
    const int link = kLinks[data[0] % (sizeof(kLinks) / sizeof(kLinks[0]))];
    CPacketPairing pairing;
    pairing.setLocalAddress(ip_address{{10, 0, 0, 1}});
    size_t reports = 0;
    pairing.setReportFunc([&](const std::string& url, const std::string&, const std::string& size,
                              const std::string&, bool fileSizeKnown) {
        if (url.empty() || url.size() > CPacketPairing::kMaxUrlBytes)
            __builtin_trap();
        // A whole file's size is a number: a 200's length or a range's total.
        if (fileSizeKnown && size.empty())
            __builtin_trap();
        ++reports;
    });
    pairing.ignoreUrl("10.0.0.2/a.flv", 1);
    pairing.ignoreUrl("10.0.0.2/b.flv", 2);
    pairing.endIgnoreUrl("10.0.0.2/b.flv", 1003 * 1000000);
    size_t at = 1;
    int64_t now = 1000;
    while (at + 2 <= size) {
        const size_t n = std::min<size_t>((size_t(data[at]) << 8) | data[at + 1], size - at - 2);
        at += 2;
        // A buffer of its own, so a read past the packet's bytes is caught.
        std::vector<uint8_t> packet(data + at, data + at + n);
        pairing.processPacket(link, packet.data(), packet.size(), now);
        at += n;
        now += 7;
    }
    return 0;
}
