#include "sniffer/packetpairing.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

uint16_t be16(const uint8_t* p) {
    return uint16_t((p[0] << 8) | p[1]);
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool matchAt(const uint8_t* at, const char* pat, int n, bool anyCase) {
    for (int i = 0; i < n; ++i) {
        const char c = char(at[i]);
        if (anyCase ? lower(c) != lower(pat[i]) : c != pat[i])
            return false;
    }
    return true;
}

// Offset just past the first match starting in [from, lastStart], or -1.
int scan(const uint8_t* buf, int from, int lastStart, const char* pat, bool anyCase) {
    const int n = int(std::strlen(pat));
    for (int i = std::max(from, 0); i <= lastStart; ++i)
        if (matchAt(buf + i, pat, n, anyCase))
            return i + n;
    return -1;
}

// Searches of the first 8192 payload bytes; the window's last byte never takes part.
int windowFind(const uint8_t* payload, int length, int from, const char* pat,
               bool anyCase = false) {
    const int window = std::min(length, CPacketPairing::kWindowBytes);
    if (from < 0 || from > window)
        return -1;
    return scan(payload, from, window - int(std::strlen(pat)) - 1, pat, anyCase);
}

// Searches from a point to the payload's end; a match may end on its last byte.
int followFind(const uint8_t* payload, int length, int from, const char* pat) {
    if (from < 0 || from > length)
        return -1;
    return scan(payload, from, length - int(std::strlen(pat)), pat, false);
}

bool signatureAt(const uint8_t* payload, int length, int at, const char* sig) {
    return at >= 0 && length - at >= 3 && matchAt(payload + at, sig, 3, false);
}

std::string bytes(const uint8_t* payload, int from, int to) {
    return std::string(reinterpret_cast<const char*>(payload) + from, std::size_t(to - from));
}

// The status code of a payload that starts with a status line, or -1.
int statusCode(const uint8_t* payload, int length) {
    if (length < 5 || !matchAt(payload, "HTTP/", 5, false))
        return -1;
    const int blank = windowFind(payload, length, 5, " ");
    if (blank < 0 || blank > 16 || length - blank < 3)
        return -1;
    int code = 0;
    for (int i = blank; i < blank + 3; ++i) {
        if (payload[i] < '0' || payload[i] > '9')
            return -1;
        code = code * 10 + (payload[i] - '0');
    }
    if (length - blank > 3 && payload[blank + 3] != ' ' && payload[blank + 3] != '\r')
        return -1;
    return code;
}

// Whether a payload starts as an answer's head: "HTTP/", or its start in a packet shorter
// than that (a head split after its first bytes).
bool startsAsHead(const uint8_t* payload, int length) {
    return matchAt(payload, "HTTP/", std::min(length, 5), false);
}

// 1xx answers come before the answer to the request, on its connection (all but 101,
// after which the connection speaks another protocol).
bool isInterim(int status) {
    return status >= 100 && status < 200 && status != 101;
}

// Answers that end with their head: no body follows, whatever their header lines say.
bool hasNoBody(int status) {
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// The total of a Content-Range line ("bytes a-b/TOTAL") as its digits; empty when there is
// no such line or its total is not a number ("*").
std::string rangeTotal(const uint8_t* payload, int length) {
    const int at = windowFind(payload, length, 0, "\r\nContent-Range: ", true);
    if (at < 0)
        return std::string();
    const int crlf = followFind(payload, length, at, "\r\n");
    if (crlf < 0)
        return std::string();
    const std::string value = bytes(payload, at, crlf - 2);
    const auto slash = value.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    std::string total = value.substr(slash + 1);
    total.erase(0, total.find_first_not_of(' '));
    total.erase(total.find_last_not_of(' ') + 1);
    // Beyond 18 digits it is no size a file has; the window would not list it either.
    if (total.empty() || total.size() > 18 ||
        total.find_first_not_of("0123456789") != std::string::npos)
        return std::string();
    return total;
}

std::string trimBlanks(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return s;
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

} // namespace

int CPacketPairing::linkHeaderLength(int linkType, const uint8_t* d, std::size_t n) {
    switch (linkType) {
    case LinkEthernet: {
        std::size_t typeAt = 12;
        // VLAN tags (802.1Q, 802.1ad, the older QinQ value) each add four bytes.
        for (;;) {
            if (n < typeAt + 2)
                return -1;
            const uint16_t type = be16(d + typeAt);
            if (type == 0x8100 || type == 0x88a8 || type == 0x9100) {
                typeAt += 4;
                continue;
            }
            return type == 0x0800 ? int(typeAt + 2) : -1;
        }
    }
    case LinkLinuxSll:
        return (n >= 16 && be16(d + 14) == 0x0800) ? 16 : -1;
    case LinkLinuxSll2:
        return (n >= 20 && be16(d) == 0x0800) ? 20 : -1;
    case LinkNull: {
        // The family is in the capturing host's byte order, which need not be ours.
        if (n < 4)
            return -1;
        const bool inet = (d[0] == 2 && d[1] == 0 && d[2] == 0 && d[3] == 0) ||
                          (d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 2);
        return inet ? 4 : -1;
    }
    case LinkLoop:
        return (n >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 2) ? 4 : -1;
    case LinkRaw:
    case LinkRawOpenBSD:
    case LinkRawAlt:
    case LinkIPv4:
        return 0;
    default:
        return -1;
    }
}

void CPacketPairing::processPacket(int linkType, const uint8_t* data, std::size_t capLen,
                                   int64_t now, int64_t capturedMicros) {
    if (!data)
        return;
    m_llPacketMicros = capturedMicros >= 0 ? capturedMicros : now * 1000000;
    if (m_llPacketMicros > m_llEarliestEnd.load(std::memory_order_relaxed))
        dropEndedMarks();
    const int linkLen = linkHeaderLength(linkType, data, capLen);
    if (linkLen < 0 || capLen < std::size_t(linkLen) + 20)
        return;
    const uint8_t* ip = data + linkLen;
    if ((ip[0] >> 4) != 4)
        return;
    const std::size_t ipHeader = std::size_t(ip[0] & 0x0f) * 4;
    const std::size_t ipTotal = be16(ip + 2);
    if (ipHeader < 20 || ip[9] != 6 || (be16(ip + 6) & 0x3fff) != 0 || ipTotal < ipHeader)
        return;
    // Trailing link padding and a lying total length are both cut off here.
    const std::size_t end = std::min(capLen, std::size_t(linkLen) + ipTotal);
    const std::size_t tcpAt = std::size_t(linkLen) + ipHeader;
    if (end < tcpAt + 20)
        return;
    const uint8_t* tcp = data + tcpAt;
    const std::size_t tcpHeader = std::size_t(tcp[12] >> 4) * 4;
    if (tcpHeader < 20 || end < tcpAt + tcpHeader)
        return;

    Packet p;
    p.payload = tcp + tcpHeader;
    p.length = int(end - tcpAt - tcpHeader);
    std::memcpy(p.src.b, ip + 12, 4);
    std::memcpy(p.dst.b, ip + 16, 4);
    std::memcpy(&p.srcPort, tcp, 2);
    std::memcpy(&p.dstPort, tcp + 2, 2);

    if (p.src == m_ipLocal) {
        // On loopback a body comes from our own address too: the body a connection
        // waits for is no request, whatever its bytes spell.
        if (windowFind(p.payload, p.length, 0, "GET ") >= 0 && !awaitsBody(p))
            handleOutgoing(p, now);
        else
            handleIncoming(p, true, now);
    } else {
        handleIncoming(p, false, now);
    }
}

void CPacketPairing::handleOutgoing(const Packet& p, int64_t now) {
    const int get = windowFind(p.payload, p.length, 0, "GET ");
    if (get < 0)
        return;
    const int blank = windowFind(p.payload, p.length, get, " ");
    if (blank < 0)
        return;
    get_request r;
    r.srcAddr = p.src;
    r.dstAddr = p.dst;
    r.srcPort = p.srcPort;
    r.dstPort = p.dstPort;
    r.path = bytes(p.payload, get, blank);
    // The line named Host, not one whose name ends in it (X-Forwarded-Host: names a
    // host the request did not go to).
    const int host = windowFind(p.payload, p.length, blank, "\r\nHost: ", true);
    if (host >= 0) {
        const int crlf = windowFind(p.payload, p.length, host, "\r\n");
        if (crlf >= 0)
            r.host = bytes(p.payload, host, crlf - 2);
    }
    const int headerEnd = followFind(p.payload, p.length, host >= 0 ? host : blank, "\r\n\r\n");
    if (headerEnd >= 0)
        r.header = bytes(p.payload, 0, headerEnd);
    addRequest(std::move(r), now);
}

void CPacketPairing::handleIncoming(const Packet& p, bool mirrorRequired, int64_t now) {
    // A body's first packet after a header-only response, on that same connection, ends
    // the wait whatever it holds: a later packet is inside that body (a page's bytes may
    // spell "ID3"). It is that body unless it starts a head: the body did not come, and
    // this is the connection's next answer. An FLV or ID3 body cannot start as a head,
    // and bytes further on (an FLV's metadata may spell "HTTP") are the body's own. A
    // packet without payload carries no body.
    AwaitedBody awaited;
    if (p.length > 0 && takeAwaitedBody(p, &awaited) && !startsAsHead(p.payload, p.length)) {
        reportBodyStart(p, awaited);
        return;
    }
    if (windowFind(p.payload, p.length, 0, "HTTP") < 0)
        return;
    if (mirrorRequired && !hasRequest(p.dst, p.dstPort, p.src, p.srcPort))
        return;

    // Interim answers leave the request waiting for its answer, which may follow in the
    // same packet.
    Packet answer = p;
    int status = statusCode(answer.payload, answer.length);
    while (isInterim(status)) {
        const int headEnd = followFind(answer.payload, answer.length, 0, "\r\n\r\n");
        if (headEnd < 0 || headEnd == answer.length)
            return;
        answer.payload += headEnd;
        answer.length -= headEnd;
        status = statusCode(answer.payload, answer.length);
    }
    handleAnswer(answer, status, now);
}

void CPacketPairing::reportBodyStart(const Packet& p, const AwaitedBody& awaited) {
    const char* type = signatureAt(p.payload, p.length, 0, "FLV")   ? "x-flv"
                       : signatureAt(p.payload, p.length, 0, "ID3") ? "MP3"
                                                                    : nullptr;
    if (!type)
        return;
    if (std::strcmp(type, "MP3") == 0)
        log("MP3!!!");
    runCallbacks(awaited.request, awaited.size, type, awaited.fileSizeKnown);
}

void CPacketPairing::handleAnswer(const Packet& p, int status, int64_t now) {
    const uint8_t* pl = p.payload;
    const int n = p.length;
    const get_request request = delRequest(p.dst, p.dstPort, p.src, p.srcPort);
    std::string size;
    const int cl = windowFind(pl, n, 0, "Content-Length: ", true);
    if (cl >= 0) {
        const int crlf = followFind(pl, n, cl, "\r\n");
        if (crlf >= 0)
            size = bytes(pl, cl, crlf);
    }
    // A ranged answer carries one piece of the file: the file is the size its range
    // names as the total, unless that is unknown ("*").
    bool fileSizeKnown = status == 200 && !size.empty();
    if (status == 206) {
        const std::string total = rangeTotal(pl, n);
        if (!total.empty()) {
            size = total + "\r\n";
            fileSizeKnown = true;
        }
    }
    // Only an answer that can have a body waits for it: a wait of one that cannot
    // would push out the waits of media for a minute.
    const bool bodyMayCome = !hasNoBody(status);
    const bool awaitsItsBody = bodyMayCome && followFind(pl, n, 0, "\r\n\r\n") == n;

    const int video = windowFind(pl, n, 0, "Content-Type: video/", true);
    if (video >= 0) {
        std::string type;
        const int crlf = followFind(pl, n, video, "\r\n");
        if (crlf >= 0)
            type = bytes(pl, video, crlf);
        const int flv = followFind(pl, n, video, "x-flv");
        if (flv >= 0 && followFind(pl, n, flv, "\r\n\r\n") == n) {
            if (bodyMayCome)
                awaitBody(p, request, size, fileSizeKnown, now);
            return;
        }
        runCallbacks(request, size, type, fileSizeKnown);
        return;
    }
    const int end = windowFind(pl, n, 0, "\r\n\r\n");
    if (end < 0) {
        if (awaitsItsBody)
            awaitBody(p, request, size, fileSizeKnown, now);
        return;
    }
    if (signatureAt(pl, n, end, "FLV")) {
        runCallbacks(request, size, "x-flv", fileSizeKnown);
    } else if (signatureAt(pl, n, end, "ID3")) {
        log("MP3!!!");
        runCallbacks(request, size, "MP3", fileSizeKnown);
    } else if (awaitsItsBody) {
        awaitBody(p, request, size, fileSizeKnown, now);
    }
}

bool CPacketPairing::awaitsBody(const Packet& p) const {
    for (const AwaitedBody& a : m_awaitedBodies)
        if (a.src == p.src && a.dst == p.dst && a.srcPort == p.srcPort && a.dstPort == p.dstPort)
            return true;
    return false;
}

bool CPacketPairing::takeAwaitedBody(const Packet& p, AwaitedBody* out) {
    for (auto it = m_awaitedBodies.begin(); it != m_awaitedBodies.end(); ++it) {
        if (it->src == p.src && it->dst == p.dst && it->srcPort == p.srcPort &&
            it->dstPort == p.dstPort) {
            *out = std::move(*it);
            m_awaitedBodies.erase(it);
            return true;
        }
    }
    return false;
}

void CPacketPairing::awaitBody(const Packet& p, const get_request& request, const std::string& size,
                               bool fileSizeKnown, int64_t now) {
    // A body that never came (the connection closed) leaves its wait to age out.
    for (auto it = m_awaitedBodies.begin(); it != m_awaitedBodies.end();) {
        if (now - it->time > kRequestLifeSeconds)
            it = m_awaitedBodies.erase(it);
        else
            ++it;
    }
    while (m_awaitedBodies.size() >= kMaxAwaitedBodies)
        m_awaitedBodies.pop_front();
    AwaitedBody a;
    a.src = p.src;
    a.dst = p.dst;
    a.srcPort = p.srcPort;
    a.dstPort = p.dstPort;
    a.request = request;
    a.size = size;
    a.fileSizeKnown = fileSizeKnown;
    a.time = now;
    m_awaitedBodies.push_back(std::move(a));
}

void CPacketPairing::addRequest(get_request request, int64_t now) {
    timeoutRequests(now);
    request.time = now;
    // Connections whose answer never comes would otherwise pile up for a minute.
    while (m_requests.size() >= kMaxPendingRequests)
        m_requests.pop_front();
    m_requests.push_back(std::move(request));
}

void CPacketPairing::timeoutRequests(int64_t now) {
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (now - it->time > kRequestLifeSeconds)
            it = m_requests.erase(it);
        else
            ++it;
    }
}

bool CPacketPairing::hasRequest(const ip_address& a, uint16_t portA, const ip_address& b,
                                uint16_t portB) const {
    for (const get_request& r : m_requests)
        if (r.srcAddr == a && r.dstAddr == b && r.srcPort == portA && r.dstPort == portB)
            return true;
    return false;
}

get_request CPacketPairing::delRequest(const ip_address& a, uint16_t portA, const ip_address& b,
                                       uint16_t portB) {
    for (auto it = m_requests.begin(); it != m_requests.end(); ++it) {
        if (it->srcAddr == a && it->dstAddr == b && it->srcPort == portA && it->dstPort == portB) {
            get_request r = std::move(*it);
            m_requests.erase(it);
            return r;
        }
    }
    return get_request();
}

std::string CPacketPairing::formatUrl(const get_request& request) {
    if (request.path.empty())
        return std::string();
    const std::string path = trimBlanks(request.path);
    const std::string host = trimBlanks(request.host);
    if (!host.empty() && host.find_first_not_of(' ') != std::string::npos)
        return host + path;
    const ip_address& a = request.dstAddr;
    return std::to_string(a.b[0]) + "." + std::to_string(a.b[1]) + "." + std::to_string(a.b[2]) +
           "." + std::to_string(a.b[3]) + path;
}

void CPacketPairing::runCallbacks(const get_request& request, const std::string& size,
                                  const std::string& type, bool fileSizeKnown) {
    log("Execute callback with type 2 " + type);
    const std::string url = formatUrl(request);
    log("URL:" + url);
    // A cut URL would name another file: an over-long one is dropped whole.
    if (url.empty() || url.size() > kMaxUrlBytes)
        return;
    if (mustIgnore(url))
        return;
    if (m_report)
        m_report(url, request.header, size, type, fileSizeKnown);
}

void CPacketPairing::dropEndedMarks() {
    std::lock_guard<std::mutex> lock(m_ignoreMutex);
    // A packet captured after its fetch ended cannot be that fetch's.
    const int64_t at = m_llPacketMicros;
    m_vIgnoredUrls.erase(std::remove_if(m_vIgnoredUrls.begin(), m_vIgnoredUrls.end(),
                                        [at](const IgnoreMark& m) { return m.untilMicros < at; }),
                         m_vIgnoredUrls.end());
    int64_t earliest = std::numeric_limits<int64_t>::max();
    for (const IgnoreMark& m : m_vIgnoredUrls)
        earliest = std::min(earliest, m.untilMicros);
    m_llEarliestEnd.store(earliest, std::memory_order_relaxed);
}

bool CPacketPairing::mustIgnore(const std::string& url) {
    std::lock_guard<std::mutex> lock(m_ignoreMutex);
    const int64_t at = m_llPacketMicros;
    const auto it =
        std::find_if(m_vIgnoredUrls.begin(), m_vIgnoredUrls.end(),
                     [&](const IgnoreMark& m) { return m.url == url && m.untilMicros >= at; });
    if (it == m_vIgnoredUrls.end())
        return false;
    m_vIgnoredUrls.erase(it);
    return true;
}

void CPacketPairing::ignoreUrl(const std::string& url, int count) {
    if (count < 1)
        return;
    std::lock_guard<std::mutex> lock(m_ignoreMutex);
    m_vIgnoredUrls.insert(m_vIgnoredUrls.end(), std::size_t(count),
                          IgnoreMark{url, std::numeric_limits<int64_t>::max()});
}

void CPacketPairing::endIgnoreUrl(const std::string& url, int64_t atMicros) {
    std::lock_guard<std::mutex> lock(m_ignoreMutex);
    for (IgnoreMark& m : m_vIgnoredUrls) {
        if (m.url == url && m.untilMicros == std::numeric_limits<int64_t>::max()) {
            m.untilMicros = atMicros;
            if (atMicros < m_llEarliestEnd.load(std::memory_order_relaxed))
                m_llEarliestEnd.store(atMicros, std::memory_order_relaxed);
        }
    }
}

std::size_t CPacketPairing::ignoreMarkCount() {
    std::lock_guard<std::mutex> lock(m_ignoreMutex);
    return m_vIgnoredUrls.size();
}
