// The request/response pairing fed with built packets: what is reported, and that
// hostile packets are passed over without reading past their bytes.
#include <QRandomGenerator>
#include <QtTest>

#include "sniffer/packetpairing.h"
#include "sniffer/packetbuilder.h"
#include "sniffer/sniffedmedia.h"

namespace {

// One frame to feed: its bytes, the link type processPacket is told, and the capture time in
// seconds that the expiry rows vary.
struct Step {
    QByteArray frame;
    int link = CPacketPairing::LinkEthernet;
    qint64 time = 1000;
};
using Steps = QList<Step>;

// One call of the report function, kept as bytes; header is checked by pairing() and fileSizeKnown
// by reportedSize().
struct Report {
    QByteArray url, header, length, type;
    bool fileSizeKnown = false;
};

// Collects every report a CPacketPairing makes. The callback captures this, so a Recorder must not
// be copied or moved and must outlive every processPacket call on the pairing it was given.
class Recorder {
public:
    explicit Recorder(CPacketPairing& p) {
        p.setReportFunc([this](const std::string& u, const std::string& h, const std::string& l,
                               const std::string& t, bool known) {
            reports.append({QByteArray::fromStdString(u), QByteArray::fromStdString(h),
                            QByteArray::fromStdString(l), QByteArray::fromStdString(t), known});
        });
    }
    QList<Report> reports;
    // Reduces each report to url|length|type for comparison with the expected rows. Length and
    // type are kept exactly as reported, so a trailing line break, as in 200000 followed by CRLF,
    // is part of the match, and so is its absence in some rows.
    QStringList summary() const {
        QStringList s;
        for (const Report& r : reports)
            s << QString::fromLatin1(r.url + "|" + r.length + "|" + r.type);
        return s;
    }
};

// Same address as PacketSpec's default source, so client() packets leave the local host and
// mirrored() ones arrive at it.
const ip_address kLocal{{192, 168, 1, 10}};

// Takes the spec by value, so the caller's spec keeps its own payload.
PacketSpec withPayload(PacketSpec p, const QByteArray& payload) {
    p.payload = payload;
    return p;
}

// Specs that differ only in source port share both hosts but form separate TCP connections, e.g.
// client() on 50000 and client(50001).
PacketSpec client(quint16 port = 50000) {
    PacketSpec p;
    p.srcPort = port;
    return p;
}

// Builds a request head ending in a blank line. An empty hostLine leaves the Host line out; a
// hostLine holding an inner CRLF adds two header lines, as the X-Forwarded-Host rows use.
QByteArray getPayload(const QByteArray& path, const QByteArray& hostLine = "Host: media.example") {
    QByteArray r = "GET " + path + " HTTP/1.1\r\n";
    if (!hostLine.isEmpty())
        r += hostLine + "\r\n";
    return r + "User-Agent: test\r\nAccept: */*\r\n\r\n";
}

// names holds the two header-name prefixes split at '|', so it needs a '|' or n[1] is out of
// range. The length is 200000 whatever the body; an empty body makes a header-only answer whose
// body must come in later packets.
QByteArray response(const QByteArray& type, const QByteArray& body,
                    const QByteArray& names = "Content-Length: |Content-Type: ") {
    const QList<QByteArray> n = names.split('|');
    return "HTTP/1.1 200 OK\r\n" + n[0] + "200000\r\n" + n[1] + type + "\r\n\r\n" + body;
}

// A nine-byte header beginning with the FLV signature, then 64 filler bytes, so the packet holds
// more than the signature.
QByteArray flvBody() {
    return QByteArray("FLV\x01\x05\0\0\0\x09", 9) + QByteArray(64, 'a');
}

// An FLV's first packet: its header, then a script tag whose metadata names the title,
// as a server sends it after a header-only answer.
QByteArray flvWithTitle(const QByteArray& title) {
    // The metadata as a script value; its size goes into the tag header below. For the 17-byte
    // title "HTTP Live Session" it is 18 + 8 + 2 + 17 + 3 = 48 bytes.
    QByteArray amf = QByteArray("\x02\x00\x0aonMetaData\x08\x00\x00\x00\x01", 18);
    amf += QByteArray("\x00\x05title\x02", 8);
    // Title length as two big-endian bytes: 17 gives 0x00 then 0x11.
    amf += char(title.size() >> 8);
    amf += char(title.size() & 0xff);
    amf += title + QByteArray("\x00\x00\x09", 3);
    QByteArray tag(11, 0);
    tag[0] = 0x12;
    // The tag's data size as three big-endian bytes; 48 gives 0, 0, 48.
    tag[1] = char(amf.size() >> 16);
    tag[2] = char((amf.size() >> 8) & 0xff);
    tag[3] = char(amf.size() & 0xff);
    // The 13 bytes are the FLV header plus four zero bytes before the first tag; 1400 filler bytes
    // follow the metadata, so the title sits inside an ordinary-sized first packet.
    return QByteArray("FLV\x01\x05\0\0\0\x09\0\0\0\0", 13) + tag + amf + QByteArray(1400, 'v');
}

// Hands each frame to processPacket in order; the pointer points into the Step's QByteArray, which
// lives through the call.
void feed(CPacketPairing& p, const Steps& steps) {
    for (const Step& s : steps)
        p.processPacket(s.link, reinterpret_cast<const uint8_t*>(s.frame.constData()),
                        std::size_t(s.frame.size()), s.time);
}

// Link 1 is the Ethernet value the linkTypes rows also use; time defaults to 1000 s like Step's.
Step eth(const PacketSpec& p, qint64 time = 1000) {
    return {ethernetPacket(p), 1, time};
}

} // namespace

// Lets QTest data columns hold a Steps list.
Q_DECLARE_METATYPE(Steps)

class TestPacketPairing : public QObject {
    Q_OBJECT

private slots:
    void pairing_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("expected");

        const PacketSpec c = client();
        const QByteArray get = getPayload("/a.flv");
        QTest::newRow("video response with body")
            << Steps{eth(withPayload(c, get)), eth(mirrored(c, response("video/x-flv", flvBody())))}
            << QStringList{"media.example/a.flv|200000\r\n|x-flv\r\n"};
        // Two FLV bodies follow the header, yet one report comes, since the wait ends with the
        // first. Its type lacks the trailing line break that a body in the header's own packet
        // gets.
        QTest::newRow("header only, then FLV on the same connection")
            << Steps{eth(withPayload(c, get)), eth(mirrored(c, response("video/x-flv", ""))),
                     eth(mirrored(c, flvBody())), eth(mirrored(c, flvBody()))}
            << QStringList{"media.example/a.flv|200000\r\n|x-flv"};
        // The header names no video; the FLV body alone makes the report, with type x-flv.
        QTest::newRow("header only (not video), then FLV on the same connection")
            << Steps{eth(withPayload(c, get)),
                     eth(mirrored(c, response("application/octet-stream", ""))),
                     eth(mirrored(c, flvBody()))}
            << QStringList{"media.example/a.flv|200000\r\n|x-flv"};
        // Port 50001 to the same server: a second connection.
        PacketSpec other = client(50001);
        // An FLV from another connection does not end c's wait, so nothing is reported.
        QTest::newRow("header only, then FLV from another connection")
            << Steps{eth(withPayload(c, get)), eth(mirrored(c, response("video/x-flv", ""))),
                     eth(mirrored(other, flvBody()))}
            << QStringList{};
        // A header-only 404 whose page arrives in a later packet.
        const QByteArray notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 200000\r\n"
                                    "Content-Type: text/html\r\n\r\n";
        // The wait for a body belongs to its connection: other connections' answers in
        // between leave it waiting.
        const QByteArray mp4 = getPayload("/b.mp4");
        // Reports come in the order answers complete: b.mp4's answer carries its body, so it is
        // reported before a.flv's body arrives.
        QTest::newRow("header only, another connection's answer, then FLV")
            << Steps{eth(withPayload(c, get)), eth(withPayload(other, mp4)),
                     eth(mirrored(c, response("video/x-flv", ""))),
                     eth(mirrored(other, response("video/mp4", "zzzz"))),
                     eth(mirrored(c, flvBody()))}
            << QStringList{"media.example/b.mp4|200000\r\n|mp4\r\n",
                           "media.example/a.flv|200000\r\n|x-flv"};
        // Each wait is matched to its own connection, so b.flv is reported first because its body
        // arrives first.
        QTest::newRow("two connections' headers, then their bodies in the other order")
            << Steps{eth(withPayload(c, get)),
                     eth(withPayload(other, getPayload("/b.flv"))),
                     eth(mirrored(c, response("video/x-flv", ""))),
                     eth(mirrored(other, response("video/x-flv", ""))),
                     eth(mirrored(other, flvBody())),
                     eth(mirrored(c, flvBody()))}
            << QStringList{"media.example/b.flv|200000\r\n|x-flv",
                           "media.example/a.flv|200000\r\n|x-flv"};
        // The 404 and its page on the other connection leave c's wait alone and produce no report
        // of their own.
        QTest::newRow("header only, a header-only page on another connection, then FLV")
            << Steps{eth(withPayload(c, get)),
                     eth(withPayload(other, getPayload("/p.html"))),
                     eth(mirrored(c, response("video/x-flv", ""))),
                     eth(mirrored(other, notFound)),
                     eth(mirrored(other, "<html></html>")),
                     eth(mirrored(c, flvBody()))}
            << QStringList{"media.example/a.flv|200000\r\n|x-flv"};
        // The body's first packet ends the wait for it, whatever it holds: bytes later in
        // the body that spell a signature are no media.
        QTest::newRow("header only, a page, then ID3 inside it")
            << Steps{eth(withPayload(c, getPayload("/s.mp3"))), eth(mirrored(c, notFound)),
                     eth(mirrored(c, "<html><body>not here</body></html>")),
                     eth(mirrored(c, QByteArray("ID3\x03\0\0\0\0\0\0abc", 13)))}
            << QStringList{};
        // The first body packet "zzzz" is not FLV, so the wait ends and the later FLV counts as
        // more of that body, not as media.
        QTest::newRow("header only (video), a body not FLV, then FLV inside it")
            << Steps{eth(withPayload(c, get)), eth(mirrored(c, response("video/x-flv", ""))),
                     eth(mirrored(c, "zzzz")), eth(mirrored(c, flvBody()))}
            << QStringList{};
        // An empty-payload packet is not the body's first packet; the wait goes on to the FLV.
        QTest::newRow("header only, a bare acknowledgement, then FLV")
            << Steps{eth(withPayload(c, get)), eth(mirrored(c, response("video/x-flv", ""))),
                     eth(mirrored(c, "")), eth(mirrored(c, flvBody()))}
            << QStringList{"media.example/a.flv|200000\r\n|x-flv"};
        // The body's first packet is that body whatever it holds further on; only a
        // packet that starts as a head is the connection's next answer.
        QTest::newRow("header only, then an FLV whose metadata holds HTTP")
            << Steps{eth(withPayload(c, get)), eth(mirrored(c, response("video/x-flv", ""))),
                     eth(mirrored(c, flvWithTitle("HTTP Live Session")))}
            << QStringList{"media.example/a.flv|200000\r\n|x-flv"};
        QTest::newRow("header only (not video), then an FLV whose metadata holds a head")
            << Steps{eth(withPayload(c, get)),
                     eth(mirrored(c, response("application/octet-stream", ""))),
                     eth(mirrored(c, flvWithTitle("HTTP/1.1 200 OK\r\nContent-Type: "
                                                  "video/mp4\r\n\r\n")))}
            << QStringList{"media.example/a.flv|200000\r\n|x-flv"};
        // Content-Length 0 means no body follows, so the connection's next request and answer pair
        // as usual.
        const QByteArray empty = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\n";
        QTest::newRow("a waiting connection's next answer (keep-alive)")
            << Steps{eth(withPayload(c, get)), eth(mirrored(c, empty)), eth(withPayload(c, mp4)),
                     eth(mirrored(c, response("video/mp4", "zzzz")))}
            << QStringList{"media.example/b.mp4|200000\r\n|mp4\r\n"};
        // The expected report has an empty length: Content-Length is completed only in the second
        // packet, while the type, whole in the first, is reported with its line break.
        QTest::newRow("a waiting connection's next answer, its head split over packets")
            << Steps{eth(withPayload(c, get)), eth(mirrored(c, empty)),
                     eth(withPayload(c, getPayload("/b.flv"))),
                     eth(mirrored(c,
                                  "HTTP/1.1 200 OK\r\nContent-Type: video/x-flv\r\nContent-Len")),
                     eth(mirrored(c, "gth: 200000\r\n\r\n" + flvBody()))}
            << QStringList{"media.example/b.flv||x-flv\r\n"};
        // Once the first body packet has come, a later packet that starts as a response head is
        // not reported as a new answer.
        QTest::newRow("FLV data starting as a head after the body's first packet")
            << Steps{eth(withPayload(c, get)), eth(mirrored(c, response("video/x-flv", ""))),
                     eth(mirrored(c, flvBody())),
                     eth(mirrored(c, "HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n"
                                     "Content-Type: video/mp4\r\n\r\n"))}
            << QStringList{"media.example/a.flv|200000\r\n|x-flv"};
        // An interim answer leaves the request to the answer that follows it.
        QTest::newRow("103 Early Hints, then the answer")
            << Steps{eth(withPayload(c, get)),
                     eth(mirrored(c, "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; "
                                     "rel=preload\r\n\r\n")),
                     eth(mirrored(c, response("video/x-flv", flvBody())))}
            << QStringList{"media.example/a.flv|200000\r\n|x-flv\r\n"};
        // An ID3 tag at the body's start makes the reported type MP3.
        QTest::newRow("ID3 body is MP3")
            << Steps{eth(withPayload(c, getPayload("/s.mp3"))),
                     eth(mirrored(
                         c, response("audio/mpeg", QByteArray("ID3\x03\0\0\0\0\0\0abc", 13))))}
            << QStringList{"media.example/s.mp3|200000\r\n|MP3"};
        // Audio whose body does not start with an ID3 tag is not reported.
        QTest::newRow("MP3 without ID3 is not reported")
            << Steps{eth(withPayload(c, getPayload("/s.mp3"))),
                     eth(mirrored(c, response("audio/mpeg", QByteArray("\xff\xfb\x90\x00"
                                                                       "abcdef",
                                                                       10))))}
            << QStringList{};
        // A video/mp4 answer is reported though its body holds no signature.
        QTest::newRow("other video type, whatever the body")
            << Steps{eth(withPayload(c, getPayload("/v.mp4"))),
                     eth(mirrored(c, response("video/mp4", "zzzz")))}
            << QStringList{"media.example/v.mp4|200000\r\n|mp4\r\n"};
        // Header names match regardless of case, in the request and in the response.
        QTest::newRow("lower-case header names")
            << Steps{eth(withPayload(c, getPayload("/v.mp4", "host: media.example"))),
                     eth(mirrored(c, response("video/mp4", "", "content-length: |Content-type: ")))}
            << QStringList{"media.example/v.mp4|200000\r\n|mp4\r\n"};
        // Without a Host line the URL starts with the server address, PacketSpec's default
        // destination.
        QTest::newRow("no Host line: server address")
            << Steps{eth(withPayload(c, getPayload("/a.flv", ""))),
                     eth(mirrored(c, response("video/x-flv", flvBody())))}
            << QStringList{"93.184.216.34/a.flv|200000\r\n|x-flv\r\n"};
        // X-Forwarded-Host is passed over; the Host line after it names the server.
        QTest::newRow("X-Forwarded-Host before Host")
            << Steps{eth(withPayload(
                         c, getPayload("/x.mp4",
                                       "X-Forwarded-Host: proxy.internal\r\nHost: media.example"))),
                     eth(mirrored(c, response("video/mp4", "")))}
            << QStringList{"media.example/x.mp4|200000\r\n|mp4\r\n"};
        // With only X-Forwarded-Host, the URL falls back to the server address.
        QTest::newRow("X-Forwarded-Host only: server address")
            << Steps{eth(withPayload(c, getPayload("/x.mp4", "X-Forwarded-Host: proxy.internal"))),
                     eth(mirrored(c, response("video/mp4", "")))}
            << QStringList{"93.184.216.34/x.mp4|200000\r\n|mp4\r\n"};
        // A Host line of only spaces counts as absent.
        QTest::newRow("blank Host value: server address")
            << Steps{eth(withPayload(c, getPayload("/a.flv", "Host:    "))),
                     eth(mirrored(c, response("video/x-flv", flvBody())))}
            << QStringList{"93.184.216.34/a.flv|200000\r\n|x-flv\r\n"};
        // An answer with no matching request is dropped.
        QTest::newRow("response without a pending request")
            << Steps{eth(mirrored(c, response("video/x-flv", flvBody())))} << QStringList{};
        // A request is dropped once a later request arrives more than 60 s after it: 1061 - 1000 =
        // 61 s expires it, while 60 s in the next row keeps it.
        QTest::newRow("request expired by a later request (61 s)")
            << Steps{eth(withPayload(c, get), 1000), eth(withPayload(other, get), 1061),
                     eth(mirrored(c, response("video/x-flv", flvBody())), 1062)}
            << QStringList{};
        QTest::newRow("request of 60 s still paired")
            << Steps{eth(withPayload(c, get), 1000), eth(withPayload(other, get), 1060),
                     eth(mirrored(c, response("video/x-flv", flvBody())), 1062)}
            << QStringList{"media.example/a.flv|200000\r\n|x-flv\r\n"};
        // Age alone does not expire a request: with no newer request, an answer 4000 s later still
        // pairs.
        QTest::newRow("old request without newer ones still paired")
            << Steps{eth(withPayload(c, get), 1000),
                     eth(mirrored(c, response("video/x-flv", flvBody())), 5000)}
            << QStringList{"media.example/a.flv|200000\r\n|x-flv\r\n"};

        // 4095 - 13 - 1 = 4081 'p' bytes; with the slash the path is 4082 bytes and
        // "media.example" adds 13, so the URL is 4095 bytes. One more byte in the next row makes
        // 4096, and that request is dropped.
        const QByteArray longPath = "/" + QByteArray(4095 - 13 - 1, 'p');
        QTest::newRow("URL of 4095 bytes")
            << Steps{eth(withPayload(c, getPayload(longPath))),
                     eth(mirrored(c, response("video/mp4", "")))}
            << QStringList{"media.example" + QString::fromLatin1(longPath) + "|200000\r\n|mp4\r\n"};
        QTest::newRow("URL of 4096 bytes dropped")
            << Steps{eth(withPayload(c, getPayload(longPath + "q"))),
                     eth(mirrored(c, response("video/mp4", "")))}
            << QStringList{};

        // Loopback: both directions come from the local address.
        PacketSpec lo;
        const uint8_t loop[4] = {127, 0, 0, 1};
        std::copy(loop, loop + 4, lo.src);
        std::copy(loop, loop + 4, lo.dst);
        lo.srcPort = 40000;
        lo.dstPort = 8000;
        // The Host value keeps its port, and the reported URL shows it.
        QTest::newRow("loopback")
            << Steps{eth(withPayload(lo, getPayload("/f.flv", "Host: 127.0.0.1:8000"))),
                     eth(mirrored(lo, response("video/x-flv", ""))), eth(mirrored(lo, flvBody()))}
            << QStringList{"127.0.0.1:8000/f.flv|200000\r\n|x-flv"};
        // On loopback the body's packets come from our own address too.
        QTest::newRow("loopback header only, a body holding HTTP, then ID3 inside it")
            << Steps{eth(withPayload(lo, getPayload("/f.mp3", "Host: 127.0.0.1:8000"))),
                     eth(mirrored(lo, response("audio/mpeg", ""))),
                     eth(mirrored(lo, "see HTTP/1.1 for more")),
                     eth(mirrored(lo, QByteArray("ID3\x03\0\0\0\0\0\0abc", 13)))}
            << QStringList{};
        // On loopback a GET inside the FLV metadata is not taken as a new request; the FLV is
        // still reported.
        QTest::newRow("loopback header only, then an FLV whose metadata holds GET")
            << Steps{eth(withPayload(lo, getPayload("/f.flv", "Host: 127.0.0.1:8000"))),
                     eth(mirrored(lo, response("video/x-flv", ""))),
                     eth(mirrored(lo, flvWithTitle("GET /f.flv HTTP/1.1")))}
            << QStringList{"127.0.0.1:8000/f.flv|200000\r\n|x-flv"};
        // A loopback answer with no request reports nothing.
        QTest::newRow("loopback response without its request")
            << Steps{eth(mirrored(lo, response("video/mp4", "")))} << QStringList{};
    }

    // Feeds the row's steps to a fresh pairing and compares summaries; every report's header must
    // be a whole request head, from GET to its blank line.
    void pairing() {
        QFETCH(Steps, steps);
        QFETCH(QStringList, expected);
        CPacketPairing p;
        const bool loopback = QByteArray(QTest::currentDataTag()).startsWith("loopback");
        p.setLocalAddress(loopback ? ip_address{{127, 0, 0, 1}} : kLocal);
        Recorder rec(p);
        feed(p, steps);
        QCOMPARE(rec.summary(), expected);
        for (const Report& r : rec.reports) {
            QVERIFY(r.header.startsWith("GET "));
            QVERIFY(r.header.endsWith("\r\n\r\n"));
        }
    }

    // Each row gives a link type, the bytes placed before a bare IPv4 packet, and whether the
    // request and its answer then pair.
    void linkTypes_data() {
        QTest::addColumn<int>("link");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<bool>("reported");
        // 12 bytes for the two hardware addresses, then type 0x0800.
        QTest::newRow("ethernet") << 1 << QByteArray(12, 'e') + QByteArray::fromHex("0800") << true;
        // Two tags of types 0x8100 and 0x88a8, each followed by two bytes, before type 0x0800.
        QTest::newRow("two VLAN tags")
            << 1 << QByteArray(12, 'e') + QByteArray::fromHex("8100000188a800020800") << true;
        // Type 0x86dd is not IPv4, so the packets behind it do not pair.
        QTest::newRow("ethernet IPv6 type")
            << 1 << QByteArray(12, 'e') + QByteArray::fromHex("86dd") << false;
        // Link 113: a 16-byte header whose last two bytes hold the protocol.
        QTest::newRow("linux cooked")
            << 113 << QByteArray(14, 'c') + QByteArray::fromHex("0800") << true;
        // Link 276: a 20-byte header whose first two bytes hold the protocol.
        QTest::newRow("linux cooked v2")
            << 276 << QByteArray::fromHex("0800") + QByteArray(18, 'c') << true;
        // Link 0 puts a four-byte family before the packet; the value 2 is accepted in either byte
        // order.
        QTest::newRow("BSD loopback, little-endian family")
            << 0 << QByteArray::fromHex("02000000") << true;
        QTest::newRow("BSD loopback, big-endian family")
            << 0 << QByteArray::fromHex("00000002") << true;
        // A family other than IPv4's, so nothing pairs.
        QTest::newRow("BSD loopback, IPv6 family") << 0 << QByteArray::fromHex("1e000000") << false;
        // Link 12: the IPv4 header comes first, with no prefix.
        QTest::newRow("raw IP") << 12 << QByteArray() << true;
        // A link type the pairing does not know makes no report.
        QTest::newRow("unknown link type") << 999 << QByteArray() << false;
    }

    // Sends one request and its FLV answer behind the row's prefix and counts the reports.
    void linkTypes() {
        QFETCH(int, link);
        QFETCH(QByteArray, prefix);
        QFETCH(bool, reported);
        const PacketSpec c = client();
        CPacketPairing p;
        p.setLocalAddress(kLocal);
        Recorder rec(p);
        // Steps built from frame and link, keeping the default time.
        feed(p, {{prefix + ipPacket(withPayload(c, getPayload("/a.flv"))), link},
                 {prefix + ipPacket(mirrored(c, response("video/x-flv", flvBody()))), link}});
        QCOMPARE(rec.reports.size(), reported ? 1 : 0);
    }

    // A mark suppresses one report of its URL: a report of another URL leaves it in place, the
    // first matching pair is dropped, and the second is reported.
    void ignoreMarkIsUsedOnce() {
        const PacketSpec c = client();
        CPacketPairing p;
        p.setLocalAddress(kLocal);
        Recorder rec(p);
        // Marks for a.flv and other.flv; only a.flv is fetched below.
        p.ignoreUrl("media.example/a.flv", 1);
        p.ignoreUrl("media.example/other.flv", 0);
        // A request and its FLV answer for the marked URL, fed twice below.
        const Steps pair{eth(withPayload(c, getPayload("/a.flv"))),
                         eth(mirrored(c, response("video/x-flv", flvBody())))};
        feed(p, {eth(withPayload(c, getPayload("/b.flv"))),
                 eth(mirrored(c, response("video/x-flv", flvBody())))});
        QCOMPARE(rec.reports.size(), 1); // another URL leaves the mark
        feed(p, pair);
        QCOMPARE(rec.reports.size(), 1); // suppressed
        feed(p, pair);
        QCOMPARE(rec.reports.size(), 2);
        QCOMPARE(rec.reports.last().url, QByteArray("media.example/a.flv"));
    }

    // The mark covers the program's own fetch while it runs: once the fetch has ended,
    // a fetch captured later is the user's and is reported, whatever became of the mark.
    void ignoreMarkEndsWithItsFetch() {
        const PacketSpec c = client();
        // Step times are seconds, while endIgnoreUrl takes microseconds: 1000 s is 1000000000.
        const qint64 ended = 1000; // the fetch ended within this second
        const auto pairAt = [&](qint64 t) {
            return Steps{eth(withPayload(c, getPayload("/a.flv")), t),
                         eth(mirrored(c, response("video/x-flv", flvBody())), t)};
        };
        CPacketPairing p;
        p.setLocalAddress(kLocal);
        Recorder rec(p);
        // A failed fetch (no media answer) ended: its mark goes with the next packet and
        // the user's fetch after it is listed.
        p.ignoreUrl("media.example/a.flv", 1);
        p.ignoreUrl("media.example/b.flv", 1);
        // Ends a's mark at 1000 s; both marks remain until a packet comes after that end.
        p.endIgnoreUrl("media.example/a.flv", ended * 1000000);
        QCOMPARE(p.ignoreMarkCount(), std::size_t(2));
        // A packet at 1001 s, after the end, drops a's ended mark; b's still-running mark stays,
        // leaving one.
        feed(p, {eth(withPayload(client(50001), getPayload("/c.flv")), ended + 1)});
        QCOMPARE(p.ignoreMarkCount(), std::size_t(1)); // b's fetch still runs
        // At 1002 s a.flv has no mark, so this fetch is the user's and is reported.
        feed(p, pairAt(ended + 2));
        QCOMPARE(rec.summary(), QStringList{"media.example/a.flv|200000\r\n|x-flv\r\n"});
        // The fetch's own answer, captured before its end but seen after it: suppressed.
        p.ignoreUrl("media.example/a.flv", 1);
        // Marked and ended at 1003 s, with the pair captured at 1003 s, not after the end: the
        // report is suppressed and a's mark is used, leaving b's.
        p.endIgnoreUrl("media.example/a.flv", (ended + 3) * 1000000);
        feed(p, pairAt(ended + 3));
        QCOMPARE(rec.reports.size(), 1);
        QCOMPARE(p.ignoreMarkCount(), std::size_t(1));
        // A mark of a fetch still running stays until a report uses it.
        feed(p, {eth(withPayload(client(50002), getPayload("/b.flv")), ended + 9),
                 eth(mirrored(client(50002), response("video/x-flv", flvBody())), ended + 9)});
        // b's running mark suppressed the b.flv pair at 1009 s and was used up, leaving no marks.
        QCOMPARE(rec.reports.size(), 1);
        QCOMPARE(p.ignoreMarkCount(), std::size_t(0));
        // Microsecond capture times: a packet one microsecond after the end is the user's.
        p.ignoreUrl("media.example/a.flv", 1);
        // The end is 5000000000 µs, i.e. 5000 s; the two packets below pass microsecond capture
        // times as a fifth argument.
        p.endIgnoreUrl("media.example/a.flv", 5000000000);
        const QByteArray get = ethernetPacket(withPayload(c, getPayload("/a.flv")));
        const QByteArray answer = ethernetPacket(mirrored(c, response("video/x-flv", flvBody())));
        // The request is captured exactly at the end.
        p.processPacket(1, reinterpret_cast<const uint8_t*>(get.constData()), get.size(), 5000,
                        5000000000);
        // The answer is captured one microsecond later, so the fetch is the user's: reported, and
        // the mark gone.
        p.processPacket(1, reinterpret_cast<const uint8_t*>(answer.constData()), answer.size(),
                        5000, 5000000001);
        QCOMPARE(rec.reports.size(), 2);
        QCOMPARE(p.ignoreMarkCount(), std::size_t(0));
    }

    // Two requests on the same connection: the answer pairs with the older one and the other stays
    // pending.
    void olderOfTwoIdenticalRequestsIsPairedFirst() {
        const PacketSpec c = client();
        CPacketPairing p;
        p.setLocalAddress(kLocal);
        Recorder rec(p);
        feed(p, {eth(withPayload(c, getPayload("/first.flv"))),
                 eth(withPayload(c, getPayload("/second.flv"))),
                 eth(mirrored(c, response("video/x-flv", flvBody())))});
        QCOMPARE(rec.summary(), QStringList{"media.example/first.flv|200000\r\n|x-flv\r\n"});
        QCOMPARE(p.pendingCount(), std::size_t(1));
    }

    // The size reported, the bytes the list reads from it, and whether it is the whole
    // file's: a 200's length, or the total of a 206's range; a range whose total is
    // unknown keeps its piece's length.
    void reportedSize_data() {
        // Columns: the response head without its blank line, the body, the expected size string,
        // whether it is the whole file's, and what ParseSniffedSize reads from it.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<bool>("known");
        QTest::addColumn<qint64>("bytes");
        // A 262144-byte piece of a video, shared by the 206 rows.
        const QByteArray piece = "Content-Length: 262144\r\nContent-Type: video/mp4\r\n";
        QTest::newRow("200") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 372289\r\n"
                                           "Content-Type: video/mp4\r\n")
                             << QByteArray("zz") << QByteArray("372289\r\n") << true
                             << qint64(372289);
        QTest::newRow("HTTP/1.0 200")
            << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: "
                          "372289\r\nContent-Type: video/mp4\r\n")
            << QByteArray("zz") << QByteArray("372289\r\n") << true << qint64(372289);
        // A 206 reports the total after the slash, 1572864, not the piece's 262144.
        QTest::newRow("206 with its total")
            << "HTTP/1.1 206 Partial Content\r\n" + piece +
                   "Content-Range: bytes 262144-524287/1572864\r\n"
            << QByteArray("zz") << QByteArray("1572864\r\n") << true << qint64(1572864);
        QTest::newRow("206, lower-case range line")
            << "HTTP/1.1 206 Partial Content\r\n" + piece +
                   "content-range: bytes 0-262143/1572864\r\n"
            << QByteArray("zz") << QByteArray("1572864\r\n") << true << qint64(1572864);
        // An asterisk total keeps the piece's length and marks it as not the whole file's.
        QTest::newRow("206, total unknown")
            << "HTTP/1.1 206 Partial Content\r\n" + piece + "Content-Range: bytes 0-262143/*\r\n"
            << QByteArray("zz") << QByteArray("262144\r\n") << false << qint64(262144);
        QTest::newRow("206 without a range line")
            << "HTTP/1.1 206 Partial Content\r\n" + piece << QByteArray("zz")
            << QByteArray("262144\r\n") << false << qint64(262144);
        // "15x" is no number, so the piece's length is kept.
        QTest::newRow("206, total not a number")
            << "HTTP/1.1 206 Partial Content\r\n" + piece + "Content-Range: bytes 0-262143/15x\r\n"
            << QByteArray("zz") << QByteArray("262144\r\n") << false << qint64(262144);
        // X-Content-Range does not count as Content-Range.
        QTest::newRow("206, range of another header's name")
            << "HTTP/1.1 206 Partial Content\r\n" + piece +
                   "X-Content-Range: bytes 0-262143/1572864\r\n"
            << QByteArray("zz") << QByteArray("262144\r\n") << false << qint64(262144);
        // A header-only 206 whose FLV body comes in a later packet; the range total is still
        // reported.
        QTest::newRow("206 header only, then FLV")
            << QByteArray("HTTP/1.1 206 Partial Content\r\nContent-Length: 262144\r\n"
                          "Content-Range: bytes 0-262143/1572864\r\nContent-Type: video/x-flv\r\n")
            << flvBody() << QByteArray("1572864\r\n") << true << qint64(1572864);
        // A 404's length is reported, but not as a file's size.
        QTest::newRow("404 is no file's size")
            << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 372289\r\n"
                          "Content-Type: video/mp4\r\n")
            << QByteArray("zz") << QByteArray("372289\r\n") << false << qint64(372289);
        // No Content-Length: the size is empty and reads as 0.
        QTest::newRow("200 without a length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\n") << QByteArray("zz")
            << QByteArray() << false << qint64(0);

        // Files near and beyond 2 GiB keep their size, however it is told.
        for (const qint64 file : {qint64(1900000000), qint64(2500000000), qint64(5000000000)}) {
            const QByteArray n = QByteArray::number(file);
            QTest::addRow("200 of %lld bytes", file)
                << "HTTP/1.1 200 OK\r\nContent-Length: " + n + "\r\nContent-Type: video/mp4\r\n"
                << QByteArray("zz") << n + "\r\n"
                << true << file;
            QTest::addRow("206 with the total %lld", file)
                << "HTTP/1.1 206 Partial Content\r\n" + piece +
                       "Content-Range: bytes 262144-524287/" + n + "\r\n"
                << QByteArray("zz") << n + "\r\n"
                << true << file;
        }
        // The interim 100 and the 200 share one packet; the size comes from the 200.
        QTest::newRow("100 Continue, then the answer in the same packet")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: "
                          "372289\r\nContent-Type: video/mp4\r\n")
            << QByteArray("zz") << QByteArray("372289\r\n") << true << qint64(372289);
    }
    // Builds a request and its answer, then checks the reported length, the known flag and the
    // parsed size.
    void reportedSize() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, size);
        QFETCH(bool, known);
        QFETCH(qint64, bytes);
        const PacketSpec c = client();
        CPacketPairing p;
        p.setLocalAddress(kLocal);
        Recorder rec(p);
        // Starts with the head alone in the answer packet; the branch below keeps that for the FLV
        // row and otherwise joins the body into the same packet.
        Steps steps{eth(withPayload(c, getPayload("/v"))), eth(mirrored(c, head + "\r\n"))};
        // The FLV row's header comes alone, its body in the next packet.
        if (body.startsWith("FLV"))
            steps << eth(mirrored(c, body));
        else
            steps.last() = eth(mirrored(c, head + "\r\n" + body));
        feed(p, steps);
        QCOMPARE(rec.reports.size(), 1);
        QCOMPARE(rec.reports[0].length, size);
        QCOMPARE(rec.reports[0].fileSizeKnown, known);
        // ParseSniffedSize must read back the row's number, e.g. 5000000000 from "5000000000"
        // followed by CRLF.
        QCOMPARE(qint64(ParseSniffedSize(rec.reports[0].length)), bytes);
    }

    // An answer that has no body waits for none: the next bytes on its connection are
    // no media of its request. An interim answer leaves the request to its answer.
    void answersWithoutBodyDoNotWait_data() {
        // head is a complete answer head; interim is true for the 1xx answers other than 101.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("interim");
        // Even a 304 that names FLV and a length has no body.
        QTest::newRow("304, FLV named")
            << QByteArray("HTTP/1.1 304 Not Modified\r\nContent-Type: "
                          "video/x-flv\r\nContent-Length: 200000\r\n\r\n")
            << false;
        QTest::newRow("304 of a page")
            << QByteArray("HTTP/1.1 304 Not Modified\r\nETag: \"5f3a\"\r\n\r\n") << false;
        QTest::newRow("HTTP/1.0 304") << QByteArray("HTTP/1.0 304 Not Modified\r\n\r\n") << false;
        QTest::newRow("204") << QByteArray("HTTP/1.1 204 No Content\r\nContent-Type: "
                                           "video/x-flv\r\n\r\n")
                             << false;
        // 101 is not interim here: it ends the request.
        QTest::newRow("101") << QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: "
                                           "websocket\r\nConnection: Upgrade\r\n\r\n")
                             << false;
        QTest::newRow("100 Continue") << QByteArray("HTTP/1.1 100 Continue\r\n\r\n") << true;
        QTest::newRow("103 Early Hints")
            << QByteArray("HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n")
            << true;
    }
    // After the head no body is awaited. A final answer uses up the request, while an interim one
    // leaves it pending. An FLV packet then reports nothing, and in interim rows a real answer
    // with its FLV body is reported.
    void answersWithoutBodyDoNotWait() {
        QFETCH(QByteArray, head);
        QFETCH(bool, interim);
        const PacketSpec c = client();
        CPacketPairing p;
        p.setLocalAddress(kLocal);
        Recorder rec(p);
        feed(p, {eth(withPayload(c, getPayload("/a.flv"))), eth(mirrored(c, head))});
        QCOMPARE(p.awaitedBodyCount(), std::size_t(0));
        QCOMPARE(p.pendingCount(), std::size_t(interim ? 1 : 0));
        feed(p, {eth(mirrored(c, flvBody()))});
        QVERIFY2(rec.reports.isEmpty(), qPrintable(rec.summary().join(", ")));
        if (!interim)
            return;
        feed(p, {eth(mirrored(c, response("video/x-flv", ""))), eth(mirrored(c, flvBody()))});
        QCOMPARE(rec.summary(), QStringList{"media.example/a.flv|200000\r\n|x-flv"});
    }

    // A player waits for a header-only FLV's body while a page revalidates 300 cached
    // files: the answers 304 take no place among the waits, and the FLV is reported.
    void flvWaitOutlastsNotModifiedAnswers() {
        CPacketPairing p;
        p.setLocalAddress(kLocal);
        Recorder rec(p);
        const PacketSpec flv = client(50000);
        Steps steps{eth(withPayload(flv, getPayload("/live.flv")), 1000),
                    eth(mirrored(flv, response("video/x-flv", "")), 1000)};
        // 300 connections on ports 20000 to 20299, each a request and a 304, between the FLV
        // header at 1000 s and its body at 1002 s.
        for (int i = 0; i < 300; ++i) {
            const PacketSpec c = client(quint16(20000 + i));
            const QByteArray n = QByteArray::number(i);
            steps << eth(withPayload(c, getPayload("/img" + n + ".png")), 1001)
                  << eth(mirrored(c, "HTTP/1.1 304 Not Modified\r\nETag: \"" + n +
                                         "\"\r\nCache-Control: max-age=60\r\n\r\n"),
                         1001);
        }
        steps << eth(mirrored(flv, flvBody()), 1002);
        feed(p, steps);
        QCOMPARE(rec.summary(), QStringList{"media.example/live.flv|200000\r\n|x-flv"});
        // The FLV's wait was used, and none remain.
        QCOMPARE(p.awaitedBodyCount(), std::size_t(0));
    }

    // Two players fetch FLVs whose header and body come in packets of their own, while a
    // page's answers arrive in between: every file is reported once.
    void splitFlvsAmongOtherAnswers() {
        CPacketPairing p;
        p.setLocalAddress(kLocal);
        Recorder rec(p);
        Steps steps;
        QStringList expected;
        // Page ports count up from 40000 across all rounds, 36 pages in all, so they never reuse a
        // player's port from 50000 to 50011.
        quint16 pagePort = 40000;
        // Each page sends a request, a header-only image answer and a short body packet.
        const auto pageAnswers = [&](int count) {
            for (int k = 0; k < count; ++k) {
                const PacketSpec page = client(pagePort++);
                steps << eth(withPayload(page, getPayload("/img" + QByteArray::number(k) + ".png")))
                      << eth(mirrored(page, "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n"
                                            "Content-Type: image/png\r\n\r\n"))
                      << eth(mirrored(page, "\x89PNG"));
            }
        };
        // Six rounds of: a and b request, a's header, 3 pages, b's header, 2 pages, a's body, 1
        // page, b's body. The expected reports run a0, b0, a1, b1, and so on, 12 in all.
        for (int i = 0; i < 6; ++i) {
            const PacketSpec a = client(quint16(50000 + 2 * i));
            const PacketSpec b = client(quint16(50001 + 2 * i));
            const QByteArray nameA = "/a" + QByteArray::number(i) + ".flv";
            const QByteArray nameB = "/b" + QByteArray::number(i) + ".flv";
            steps << eth(withPayload(a, getPayload(nameA)))
                  << eth(withPayload(b, getPayload(nameB)))
                  << eth(mirrored(a, response("video/x-flv", "")));
            pageAnswers(3);
            steps << eth(mirrored(b, response("video/x-flv", "")));
            pageAnswers(2);
            steps << eth(mirrored(a, flvBody()));
            pageAnswers(1);
            steps << eth(mirrored(b, flvBody()));
            expected << "media.example" + nameA + "|200000\r\n|x-flv"
                     << "media.example" + nameB + "|200000\r\n|x-flv";
        }
        feed(p, steps);
        QCOMPARE(rec.summary(), expected);
        // Every wait ended with its body.
        QCOMPARE(p.awaitedBodyCount(), std::size_t(0));
    }

    // 3000 requests on ports 10000 to 12999 fill the pending list up to its cap; then 600
    // header-only FLV answers on the lowest ports fill the body waits up to theirs.
    void pendingRequestsAreCapped() {
        CPacketPairing p;
        p.setLocalAddress(kLocal);
        for (int i = 0; i < 3000; ++i) {
            const PacketSpec c = client(quint16(10000 + i));
            feed(p, {eth(withPayload(c, getPayload("/a.flv")))});
        }
        QCOMPARE(p.pendingCount(), CPacketPairing::kMaxPendingRequests);
        // Headers whose bodies never come: the waits for them are capped too.
        for (int i = 0; i < 600; ++i) {
            const PacketSpec c = client(quint16(10000 + i));
            feed(p, {eth(mirrored(c, response("video/x-flv", "")))});
        }
        QCOMPARE(p.awaitedBodyCount(), CPacketPairing::kMaxAwaitedBodies);
    }

    // Nothing that fails the checks may be read, let alone reported. Built with the
    // address and undefined-behaviour sanitizers, so a read past the bytes fails here.
    void hostilePackets() {
        const PacketSpec c = client();
        CPacketPairing p;
        p.setLocalAddress(kLocal);
        Recorder rec(p);
        // A response with no request, a request, and a response behind three VLAN tags.
        const QByteArray frames[] = {
            ethernetPacket(mirrored(c, response("video/x-flv", flvBody()))),
            ethernetPacket(withPayload(c, getPayload("/a.flv"))),
            ethernetPacket(mirrored(c, response("video/x-flv", flvBody())), 3)};
        // Truncated at every length, each copy in its own buffer so ASan sees its end.
        for (const QByteArray& f : frames) {
            // n runs from 0 to the whole length, so the complete frames are fed too.
            for (int n = 0; n <= f.size(); ++n) {
                std::vector<uint8_t> buf(f.begin(), f.begin() + n);
                p.processPacket(1, buf.data(), buf.size(), 1000);
            }
        }
        // The full-length request and the tagged response can pair, so reports are cleared before
        // the damaged frames.
        rec.reports.clear();

        // Copies a full response frame and sets one byte, at counted from the IP header, which
        // starts after the 14-byte Ethernet header.
        auto mutate = [&](int at, char value) {
            QByteArray f = ethernetPacket(mirrored(c, response("video/x-flv", flvBody())));
            f[14 + at] = value;
            return f;
        };
        // Version nibble 6.
        QByteArray ipv6 = mutate(0, char(0x65));
        // Header length of 0 words.
        QByteArray ihl0 = mutate(0, char(0x40));
        // Header length of 15 words, 60 bytes, though no options are present.
        QByteArray ihl15 = mutate(0, char(0x4f));
        // Protocol 17 in place of 6.
        QByteArray udp = mutate(9, char(17));
        QByteArray fragment = mutate(6, char(0x20));          // more fragments
        QByteArray fragOffset = mutate(7, char(0x01));        // offset 8 bytes
        // TCP byte 12 holds the header length in words in its high nibble: 0xf0 is 15 words, 60
        // bytes.
        QByteArray bigOffset = mutate(20 + 12, char(0xf0));   // 60-byte TCP header
        QByteArray smallOffset = mutate(20 + 12, char(0x40)); // 16 bytes
        // Total length set to 30, below the 40 bytes of the two headers.
        QByteArray shortTotal = mutate(2, 0);
        shortTotal[14 + 3] = char(30); // total length inside the TCP header
        // A request is pending first, so any damaged answer taken as valid would pair and report.
        feed(p, {eth(withPayload(c, getPayload("/a.flv")))});
        for (const QByteArray& f :
             {ipv6, ihl0, ihl15, udp, fragment, fragOffset, bigOffset, smallOffset, shortTotal}) {
            std::vector<uint8_t> buf(f.begin(), f.end());
            p.processPacket(1, buf.data(), buf.size(), 1000);
        }
        // Cut to 64 bytes, while the claimed 60-byte TCP header would end at 14 + 20 + 60 = 94.
        bigOffset.truncate(14 + 40 + 10);
        std::vector<uint8_t> cut(bigOffset.begin(), bigOffset.end());
        p.processPacket(1, cut.data(), cut.size(), 1000);
        QVERIFY2(rec.reports.isEmpty(), qPrintable(rec.summary().join(", ")));
        QCOMPARE(p.pendingCount(), std::size_t(1)); // none of them was taken as its response

        // Seeded random packets: random bytes, and valid packets with random damage. No
        // request is pending, so nothing can be reported.
        CPacketPairing fresh;
        // A second pairing with no requests at all.
        fresh.setLocalAddress(kLocal);
        Recorder freshRec(fresh);
        // A fixed seed, so the same 4000 packets run each time.
        QRandomGenerator rng(1234);
        const QByteArray base = ethernetPacket(mirrored(c, response("video/x-flv", flvBody())));
        for (int i = 0; i < 4000; ++i) {
            std::vector<uint8_t> buf;
            // Odd rounds: up to 199 random bytes. Even rounds: the valid response with four random
            // bytes replaced, then cut to a random length from 0 to its full size.
            if (i % 2) {
                buf.resize(rng.bounded(200));
                for (auto& b : buf)
                    b = uint8_t(rng.bounded(256));
            } else {
                buf.assign(base.begin(), base.end());
                for (int k = 0; k < 4; ++k)
                    buf[rng.bounded(int(buf.size()))] = uint8_t(rng.bounded(256));
                buf.resize(rng.bounded(int(buf.size()) + 1));
            }
            // Each packet is fed through a link type drawn from these seven.
            const int links[] = {0, 1, 12, 108, 113, 276, 999};
            fresh.processPacket(links[rng.bounded(7)], buf.data(), buf.size(), 1000 + i);
        }
        QVERIFY2(freshRec.reports.isEmpty(), qPrintable(freshRec.summary().join(", ")));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestPacketPairing)
#include "tst_packetpairing.moc"
