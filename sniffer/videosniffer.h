#pragma once
// One live capture on one network interface, with its own thread that feeds every TCP
// packet to the request/response pairing. Capture needs CAP_NET_RAW on Linux; an
// interface that does not open leaves an idle object (no thread).
//
// Threads: construction, registerCallbackFunc, ignoreUrl, endIgnoreUrl and stop run on the GUI
// thread; the callback runs on the capture thread and must not touch the GUI.

#include <QThread>

#include <atomic>
#include <string>
#include <vector>

#include "sniffer/packetpairing.h"

typedef struct pcap pcap_t;

// URL (no scheme), request header block, size text, type text, whether the size is the
// whole file's (as CPacketPairing reports them).
typedef void (*SnifferCallbackFunc)(std::string, std::string, std::string, std::string, bool);

class CVideoSniffer : public QThread {
public:
    explicit CVideoSniffer(const std::string& interfaceName);
    ~CVideoSniffer() override;

    // Interfaces to capture on, in libpcap's order: those with an IPv4 address that is
    // not 0.x, 169.x, 254.x or 255.x; loopback only when named. QUAVORO_SNIFF_INTERFACES
    // (comma-separated names) limits the list to the interfaces it names.
    static std::vector<std::string> listInterfaces();
    // Opens the interface as the capture does and closes it again; the libpcap error
    // text when it does not open, else empty.
    static std::string probeOpen(const std::string& interfaceName);

    void registerCallbackFunc(SnifferCallbackFunc func);
    void ignoreUrl(const std::string& url, int count) { m_pairing.ignoreUrl(url, count); }
    // The program's own fetch of url has ended (now): its marks no longer suppress a
    // report of a fetch that follows.
    void endIgnoreUrl(const std::string& url);

    bool isCapturing() const { return pcapHandle != nullptr; }
    const std::string& interfaceName() const { return m_sInterface; }
    const char* errorText() const { return m_szErrorBuffer; }

    // Stops the loop (waking a blocked read), joins the thread and closes the handle.
    void stop();
    // Stops, joins and deletes every capture of g_videoSniffers (at the program's end).
    static void stopAll();

protected:
    void run() override;

private:
    static void threadRunner(void* self);
    int Run();
    void report(const std::string& url, const std::string& header, const std::string& size,
                const std::string& type, bool fileSizeKnown);

    std::string m_sInterface;
    std::atomic<SnifferCallbackFunc> m_pCallbackFunc{nullptr};
    std::atomic<bool> m_bStopRequested{false};
    std::atomic<bool> m_bFinished{true};
    pcap_t* pcapHandle = nullptr;
    int m_nLinkType = -1;
    ip_address m_ipLocal;
    CPacketPairing m_pairing;
    char m_szErrorBuffer[256] = {0};
};

// Every capture object the sniffer window made, opened or not. GUI thread only.
extern std::vector<CVideoSniffer*> g_videoSniffers;
