#pragma once
// Pairs the computer's own outgoing HTTP "GET " requests with the media responses that
// answer them, one captured packet at a time. No Qt, no libpcap: the capture thread
// feeds it the link type, the captured bytes and the capture time, so a table of built
// packets drives it in tests. Every packet is untrusted: nothing is read beyond the
// captured bytes or beyond the IP total length.
//
// Threads: processPacket and everything it calls run on one capture thread; ignoreUrl
// may be called from any thread (the ignore list has its own lock).

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <mutex>
#include <string>
#include <vector>

// Four bytes of an IPv4 address in network order (first byte = leftmost number).
struct ip_address {
    uint8_t b[4] = {0, 0, 0, 0};
    bool operator==(const ip_address& o) const {
        return b[0] == o.b[0] && b[1] == o.b[1] && b[2] == o.b[2] && b[3] == o.b[3];
    }
    bool operator!=(const ip_address& o) const { return !(*this == o); }
};

// One remembered outgoing request. Ports are kept as on the wire (network order).
struct get_request {
    ip_address srcAddr, dstAddr;
    uint16_t srcPort = 0;
    uint16_t dstPort = 0;
    std::string host;
    std::string path;   // bytes after "GET " through the first blank after them
    std::string header; // payload start through the first CR LF CR LF, or empty
    int64_t time = 0;   // seconds, when it was added
};

class CPacketPairing {
public:
    // url (no scheme), request header block, size text, type text, and whether the size is
    // the whole file's. The size text is the Content-Length's value with its CR LF, or for
    // a 206 whose Content-Range names its total, that total followed by CR LF. The size is
    // the file's when it is a 200's Content-Length or that total.
    using ReportFunc = std::function<void(const std::string&, const std::string&,
                                          const std::string&, const std::string&, bool)>;
    using LogFunc = std::function<void(const std::string&)>;

    // Link types as pcap_datalink reports them.
    enum LinkType {
        LinkNull = 0, // BSD loopback, family in host order
        LinkEthernet = 1,
        LinkRaw = 12, // raw IP (DLT_RAW on most systems)
        LinkRawOpenBSD = 14,
        LinkRawAlt = 101, // LINKTYPE_RAW
        LinkLoop = 108,   // BSD loopback, family in network order
        LinkLinuxSll = 113,
        LinkIPv4 = 228,
        LinkLinuxSll2 = 276,
    };

    static constexpr int kWindowBytes = 8192;
    static constexpr int kRequestLifeSeconds = 60;
    static constexpr std::size_t kMaxPendingRequests = 1024;
    // Connections whose header came without a body; the oldest wait goes first.
    static constexpr std::size_t kMaxAwaitedBodies = 256;
    static constexpr std::size_t kMaxUrlBytes = 4095;

    void setLocalAddress(const ip_address& a) { m_ipLocal = a; }
    ip_address localAddress() const { return m_ipLocal; }
    void setReportFunc(ReportFunc f) { m_report = std::move(f); }
    void setLogFunc(LogFunc f) { m_log = std::move(f); }

    // One captured packet; nowSeconds is the clock for stamping and expiring requests,
    // capturedMicros the packet's capture time in microseconds since the epoch, the clock
    // of the ignore marks' ends (nowSeconds in microseconds when negative).
    void processPacket(int linkType, const uint8_t* data, std::size_t capturedLength,
                       int64_t nowSeconds, int64_t capturedMicros = -1);

    // Suppresses the next `count` reports of exactly this URL: the program's own fetch of
    // it, which is about to start. Any thread.
    void ignoreUrl(const std::string& url, int count);
    // That fetch ended at atMicros (microseconds since the epoch): the URL's marks still
    // unused no longer suppress a report from a packet captured after that moment, and
    // they go with the first such packet. A report from a packet captured while the
    // fetch ran still uses one up. Any thread.
    void endIgnoreUrl(const std::string& url, int64_t atMicros);
    // Whether a report of url from the packet being processed is suppressed; uses up the
    // mark that suppresses it.
    bool mustIgnore(const std::string& url);
    std::size_t ignoreMarkCount();

    std::size_t pendingCount() const { return m_requests.size(); }
    std::size_t awaitedBodyCount() const { return m_awaitedBodies.size(); }

    // Bytes from the link header's start to the IPv4 header, or -1 when the packet is
    // not IPv4 over a link type we read.
    static int linkHeaderLength(int linkType, const uint8_t* data, std::size_t capturedLength);
    // The request's host (or its server's dotted address) followed by its path; empty
    // for a request without a path.
    static std::string formatUrl(const get_request& request);

private:
    struct Packet {
        const uint8_t* payload = nullptr;
        int length = 0; // payload bytes within the captured data and the IP total length
        ip_address src, dst;
        uint16_t srcPort = 0, dstPort = 0;
    };
    // A response whose packet ended with its header block: the body's first packet on
    // that same connection ends the wait, reported when it starts as FLV or ID3. Other
    // connections' packets in between leave it waiting. An answer that has no body
    // (1xx, 204, 304) does not wait.
    struct AwaitedBody {
        ip_address src, dst;
        uint16_t srcPort = 0, dstPort = 0;
        get_request request;
        std::string size;
        bool fileSizeKnown = false;
        int64_t time = 0; // seconds, when the header came
    };
    void handleOutgoing(const Packet& p, int64_t now);
    // mirrorRequired: a packet from our own address only counts as a response when a
    // request of its mirrored connection is pending (loopback carries both directions).
    void handleIncoming(const Packet& p, bool mirrorRequired, int64_t now);
    // An answer's head (past any interim answers before it in the packet) and its status
    // code (-1 when it does not start with a status line).
    void handleAnswer(const Packet& p, int status, int64_t now);
    // The first packet of an awaited body: reported when it starts as FLV or ID3.
    void reportBodyStart(const Packet& p, const AwaitedBody& awaited);
    bool awaitsBody(const Packet& p) const;
    // Takes the wait of the packet's connection out of the list; false when none waits.
    bool takeAwaitedBody(const Packet& p, AwaitedBody* out);
    void awaitBody(const Packet& p, const get_request& request, const std::string& size,
                   bool fileSizeKnown, int64_t now);
    void addRequest(get_request request, int64_t now);
    get_request delRequest(const ip_address& a, uint16_t portA, const ip_address& b,
                           uint16_t portB);
    bool hasRequest(const ip_address& a, uint16_t portA, const ip_address& b, uint16_t portB) const;
    void timeoutRequests(int64_t now);
    void runCallbacks(const get_request& request, const std::string& size, const std::string& type,
                      bool fileSizeKnown);
    void log(const std::string& s) const {
        if (m_log)
            m_log(s);
    }

    ip_address m_ipLocal;
    std::list<get_request> m_requests; // oldest first
    ReportFunc m_report;
    LogFunc m_log;

    std::list<AwaitedBody> m_awaitedBodies; // oldest first

    int64_t m_llPacketMicros = 0; // capture time of the packet being processed

    struct IgnoreMark {
        std::string url;
        int64_t untilMicros; // INT64_MAX while the fetch runs
    };
    // Drops the marks whose fetch had ended before the packet being processed.
    void dropEndedMarks();
    std::mutex m_ignoreMutex;
    std::vector<IgnoreMark> m_vIgnoredUrls;
    // The earliest end of a mark, so that a packet looks at the list only when one ended.
    std::atomic<int64_t> m_llEarliestEnd{std::numeric_limits<int64_t>::max()};
};
