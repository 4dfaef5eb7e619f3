/*
 * Checks whether capture is possible by trying to open each listed interface for capture, stopping
 * at the first one that opens. When none opens, it prints "Status: 1" on stdout and, if asked,
 * builds a refusal text that lists each failure and the setcap command for this program's path.
 */
#include "sniffer/captureaccess.h"

#include "sniffer/videosniffer.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstdio>

int RequestAuthorization(QString* refusal) {
    qDebug() << "RequestAuthorization";
    const std::vector<std::string> names = CVideoSniffer::listInterfaces();
    QStringList failures;
    for (const std::string& name : names) {
        const std::string error = CVideoSniffer::probeOpen(name);
        qDebug() << "RequestAuthorization" << name.c_str() << "open:" << error.c_str();
        // One interface that opens is enough; nothing is printed on success.
        if (error.empty())
            return 0;
        failures << QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(name.c_str()),
                                                 QString::fromLocal8Bit(error.c_str()));
    }
    // The status line is printed and flushed only on refusal.
    const long status = 1;
    std::printf("Status: %ld\n", status);
    std::fflush(stdout);
    if (refusal) {
        const QString program = QCoreApplication::applicationFilePath();
        // An empty failure list means no interface was listed at all. Otherwise each failure reads
        // "name: error", one per line.
        QString text = failures.isEmpty()
                           ? QStringLiteral("No network interface with an IPv4 address was found "
                                            "to watch.")
                           : QStringLiteral("The sniffer cannot watch the network. These "
                                            "interfaces could not be opened for capture:\n\n") +
                                 failures.join(QLatin1Char('\n'));
        text += QStringLiteral("\n\nCapturing needs the CAP_NET_RAW capability. An administrator "
                               "can grant it to this program with:\n\n"
                               "sudo setcap cap_net_raw,cap_net_admin=eip \"%1\"\n\n"
                               "Then click the sniffer button again.")
                    .arg(program);
        *refusal = text;
    }
    return int(status);
}
