#pragma once
// The window's status line (the header text): pure formatting, no widgets.
// Numbers are formatted by the C library in the C locale, whatever the user's locale:
// "%.2f" of 0.125 gives "0.12" (exact binary value, ties to even).

#include <QString>
#include <QtGlobal>

struct StatusLineFacts {
    QString name;      // file name with extension, or "(unknown)"
    bool saved = true; // false adds "*" right after the name
    int bitrateKbps = 0;
    int sampleRateHz = 0;
    int bytesPerSample = 0;
    int channels = 0;
    qint64 fileSizeBytes = 0; // 64-bit: sources of 2 GiB and more
};

// "Quavoro 3: Ready" for the name "(unknown)", else
// "Quavoro 3: <name>[*] | <kbps> Kbps | <kHz %.3f> Hz | <bits> Bit | Mono|Stereo | <MB %.2f> MB".
QString StatusLineText(const StatusLineFacts& facts);
