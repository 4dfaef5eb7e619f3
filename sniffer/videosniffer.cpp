#include "sniffer/videosniffer.h"

#include <QDebug>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pcap/pcap.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

std::vector<CVideoSniffer*> g_videoSniffers;

namespace {

// A read returns at least this often without traffic, so a stop is seen promptly even
// where pcap_breakloop cannot wake the read.
constexpr int kReadTimeoutMs = 100;

bool addressPasses(const pcap_addr_t* a) {
    if (!a->addr || a->addr->sa_family != AF_INET)
        return false;
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->addr);
    const uint8_t first = reinterpret_cast<const uint8_t*>(&in->sin_addr)[0];
    return first != 0 && first != 255 && first != 169 && first != 254;
}

std::vector<std::string> namesFromEnvironment() {
    std::vector<std::string> names;
    const char* env = std::getenv("QUAVORO_SNIFF_INTERFACES");
    if (!env || !*env)
        return names;
    std::stringstream ss(env);
    std::string name;
    while (std::getline(ss, name, ',')) {
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (!name.empty())
            names.push_back(name);
    }
    if (names.empty())
        names.push_back(std::string()); // set but naming nothing: capture nowhere
    return names;
}

pcap_t* openCapture(const std::string& name, char* errorBuffer) {
    errorBuffer[0] = 0;
    return pcap_open_live(name.c_str(), 65535, 0, kReadTimeoutMs, errorBuffer);
}

} // namespace

std::vector<std::string> CVideoSniffer::listInterfaces() {
    qDebug() << "listInterfaces";
    char err[PCAP_ERRBUF_SIZE] = {0};
    pcap_if_t* all = nullptr;
    qDebug() << "before pcap_findalldevs";
    if (pcap_findalldevs(&all, err) != 0) {
        qDebug() << "Error in pcap finaldevs";
        all = nullptr;
    }
    qDebug() << "after pcap_findalldevs";
    qDebug() << "Sniff error:<<" << err;
    const std::vector<std::string> wanted = namesFromEnvironment();
    std::vector<std::string> result;
    for (pcap_if_t* d = all; d; d = d->next) {
        if (!d->name || !d->addresses)
            continue;
        const bool named = std::find(wanted.begin(), wanted.end(), d->name) != wanted.end();
        if (!wanted.empty() && !named)
            continue;
        if ((d->flags & PCAP_IF_LOOPBACK) && !named)
            continue;
        for (const pcap_addr_t* a = d->addresses; a; a = a->next) {
            if (addressPasses(a)) {
                result.push_back(d->name);
                qDebug() << "sniffer iface: " << d->name;
                break;
            }
        }
    }
    if (all)
        pcap_freealldevs(all);
    return result;
}

std::string CVideoSniffer::probeOpen(const std::string& name) {
    char err[PCAP_ERRBUF_SIZE] = {0};
    pcap_t* h = openCapture(name, err);
    if (!h)
        return err[0] ? std::string(err) : std::string("cannot be opened");
    pcap_close(h);
    return std::string();
}

CVideoSniffer::CVideoSniffer(const std::string& name) : QThread(nullptr), m_sInterface(name) {
    pcap_if_t* all = nullptr;
    if (pcap_findalldevs(&all, m_szErrorBuffer) != 0)
        all = nullptr;
    qDebug("pcap_findalldevs:%s\n", m_szErrorBuffer);
    for (pcap_if_t* d = all; d; d = d->next) {
        if (!d->name || name != d->name)
            continue;
        for (const pcap_addr_t* a = d->addresses; a; a = a->next) {
            if (!addressPasses(a))
                continue;
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->addr);
            std::memcpy(m_ipLocal.b, &in->sin_addr, 4);
            qDebug() << m_ipLocal.b[0] << m_ipLocal.b[1] << m_ipLocal.b[2] << m_ipLocal.b[3];
        }
        break;
    }
    if (all)
        pcap_freealldevs(all);

    m_pairing.setLocalAddress(m_ipLocal);
    m_pairing.setReportFunc(
        [this](const std::string& url, const std::string& header, const std::string& size,
               const std::string& type,
               bool fileSizeKnown) { report(url, header, size, type, fileSizeKnown); });
    m_pairing.setLogFunc([](const std::string& s) { qDebug() << s.c_str(); });

    pcapHandle = openCapture(name, m_szErrorBuffer);
    qDebug() << "pcap_openlive:" << m_szErrorBuffer << " "
             << "pcapHandle:\n"
             << pcapHandle;
    if (!pcapHandle)
        return;
    m_nLinkType = pcap_datalink(pcapHandle);
    bpf_program filter;
    if (pcap_compile(pcapHandle, &filter, "tcp", 1, 0) == 0) {
        if (pcap_setfilter(pcapHandle, &filter) != 0)
            qDebug() << "pcap_setfilter:" << pcap_geterr(pcapHandle);
        pcap_freecode(&filter);
    }
    m_bFinished = false;
    start();
}

CVideoSniffer::~CVideoSniffer() {
    stop();
}

void CVideoSniffer::registerCallbackFunc(SnifferCallbackFunc func) {
    m_pCallbackFunc.store(func);
    qDebug() << "Register callback func";
}

void CVideoSniffer::endIgnoreUrl(const std::string& url) {
    // The capture's time stamps are the system's real-time clock in microseconds.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    m_pairing.endIgnoreUrl(url, std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void CVideoSniffer::stop() {
    m_bStopRequested = true;
    if (pcapHandle)
        pcap_breakloop(pcapHandle);
    wait();
    if (pcapHandle) {
        pcap_close(pcapHandle);
        pcapHandle = nullptr;
    }
}

void CVideoSniffer::stopAll() {
    // Ask every thread first so they wind down together, then join each.
    for (CVideoSniffer* s : g_videoSniffers) {
        s->m_bStopRequested = true;
        if (s->pcapHandle)
            pcap_breakloop(s->pcapHandle);
    }
    for (CVideoSniffer* s : g_videoSniffers)
        delete s;
    g_videoSniffers.clear();
}

void CVideoSniffer::run() {
    threadRunner(this);
}

void CVideoSniffer::threadRunner(void* self) {
    static_cast<CVideoSniffer*>(self)->Run();
}

int CVideoSniffer::Run() {
    m_bFinished = false;
    while (!m_bStopRequested) {
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        const int r = pcap_next_ex(pcapHandle, &header, &data);
        if (r == 0)
            continue;
        if (r < 0)
            break;
        m_pairing.processPacket(m_nLinkType, data, header->caplen, int64_t(header->ts.tv_sec),
                                int64_t(header->ts.tv_sec) * 1000000 + header->ts.tv_usec);
    }
    m_bFinished = true;
    return 1;
}

void CVideoSniffer::report(const std::string& url, const std::string& header,
                           const std::string& size, const std::string& type, bool fileSizeKnown) {
    const SnifferCallbackFunc f = m_pCallbackFunc.load();
    if (!f)
        return;
    qDebug() << "Execute callback with type 2 " << type.c_str();
    f(url, header, size, type, fileSizeKnown);
}
