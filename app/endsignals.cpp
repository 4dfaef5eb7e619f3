/*
 * Implements CEndSignals with a self-pipe. The constructor makes a non-blocking pipe, watches its
 * read end with a QSocketNotifier and installs onEndSignal for each end signal that is not
 * ignored. The handler writes the signal number as one byte, and readPipe reads it on the event
 * loop and emits endRequested. The pipe and the taken flag are file-scope so the handler can reach
 * them; the destructor restores defaults only where onEndSignal is still installed.
 */
#include "app/endsignals.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
// Set by the first handled signal; a later one finds it set.
volatile std::sig_atomic_t g_taken = 0;

// Async-signal-safe: write(), signal(), raise() and errno only.
extern "C" void onEndSignal(int signalNumber) {
    const int savedErrno = errno;
    // On a repeat, the default action is restored and the signal raised again. It stays blocked
    // during its own handler, so it is delivered on return and ends the process.
    if (g_taken) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }
    g_taken = 1;
    // The three signal numbers fit in one byte.
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request; one is enough.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

bool wasIgnored(int signalNumber) {
    struct sigaction old {};
    return ::sigaction(signalNumber, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

} // namespace

CEndSignals::CEndSignals(QObject* parent) : QObject(parent) {
    // A second object does nothing, so its isInstalled() stays false.
    if (g_pipe[0] >= 0) {
        qWarning() << "CEndSignals: the signals are routed already";
        return;
    }
    // Close-on-exec: the pad, the pedal reader and the converter do not inherit it.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning() << "CEndSignals: no pipe, the end signals keep their default actions:"
                   << std::strerror(errno);
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    // Cleared so that a new object starts before any first request.
    g_taken = 0;
    m_pNotifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CEndSignals::readPipe);
    for (int s : kEndSignals) {
        // A signal ignored at start, as under nohup, keeps being ignored.
        if (wasIgnored(s))
            continue;
        struct sigaction action {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        // Interrupted reads and writes of the program's threads go on.
        action.sa_flags = SA_RESTART;
        ::sigaction(s, &action, nullptr);
    }
}

CEndSignals::~CEndSignals() {
    if (!m_pNotifier)
        return;
    // Only signals still handled by onEndSignal are reset; a handler that other code installed
    // since is left alone.
    for (int s : kEndSignals) {
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == onEndSignal)
            std::signal(s, SIG_DFL);
    }
    delete m_pNotifier;
    m_pNotifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void CEndSignals::readPipe() {
    unsigned char bytes[16];
    // Up to 16 queued bytes are drained at once, but only the first number is reported, so several
    // queued signals give one emit.
    const ssize_t n = ::read(g_pipe[0], bytes, sizeof bytes);
    if (n <= 0)
        return;
    const int signalNumber = bytes[0];
    qDebug() << "end requested by signal" << signalNumber;
    emit endRequested(signalNumber);
}
