/*
 * Describes one TCP segment's endpoints and payload as a PacketSpec and turns it into capture
 * bytes. mirrored makes the reply direction by swapping addresses and ports. ipPacket lays down a
 * 20-byte IPv4 header and a 20-byte TCP header without options, and ethernetPacket puts an
 * Ethernet header, optionally with 802.1Q tags, in front.
 */
#pragma once
// Builds captured TCP/IPv4 packets for the pairing tests.

#include <QByteArray>

#include <cstdint>

struct PacketSpec {
    uint8_t src[4] = {192, 168, 1, 10};
    uint8_t dst[4] = {93, 184, 216, 34};
    uint16_t srcPort = 50000;
    uint16_t dstPort = 80;
    QByteArray payload;
};

inline PacketSpec mirrored(const PacketSpec& p, const QByteArray& payload) {
    PacketSpec r;
    for (int i = 0; i < 4; ++i) {
        r.src[i] = p.dst[i];
        r.dst[i] = p.src[i];
    }
    r.srcPort = p.dstPort;
    r.dstPort = p.srcPort;
    r.payload = payload;
    return r;
}

// IPv4 header (20 bytes) + TCP header (20 bytes) + payload, no link header.
inline QByteArray ipPacket(const PacketSpec& p) {
    QByteArray ip(20, 0);
    // Total length counts both headers: a 30-byte payload gives 70, written big-endian into bytes
    // 2 and 3.
    const int total = 40 + int(p.payload.size());
    ip[0] = char(0x45);
    ip[2] = char(total >> 8);
    ip[3] = char(total & 0xff);
    ip[8] = 64;
    ip[9] = 6;
    for (int i = 0; i < 4; ++i) {
        ip[12 + i] = char(p.src[i]);
        ip[16 + i] = char(p.dst[i]);
    }
    QByteArray tcp(20, 0);
    tcp[0] = char(p.srcPort >> 8);
    tcp[1] = char(p.srcPort & 0xff);
    tcp[2] = char(p.dstPort >> 8);
    tcp[3] = char(p.dstPort & 0xff);
    tcp[12] = char(5 << 4);
    return ip + tcp + p.payload;
}

// Ethernet frame with `vlanTags` 802.1Q tags before the IPv4 type.
inline QByteArray ethernetPacket(const PacketSpec& p, int vlanTags = 0) {
    QByteArray eth(12, char(0x11));
    for (int i = 0; i < vlanTags; ++i)
        eth += QByteArray::fromHex("81000001");
    eth += QByteArray::fromHex("0800");
    return eth + ipPacket(p);
}
