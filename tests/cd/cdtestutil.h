#pragma once
// Helpers of the CD tests: the rip dialog's widgets by name, CD audio made in code and
// written as image files, and sound files read back. GUI thread.

#include <QComboBox>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <sndfile.h>

#include <cmath>
#include <vector>

namespace cdtest {

// The form's widgets, found by their object names.
template <typename T> T* child(QObject* dlg, const char* name) {
    T* w = dlg->findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT(w);
    return w;
}
inline QListWidget* tracks(QObject* d) {
    return child<QListWidget>(d, "lw_cdtrack");
}
inline QComboBox* drives(QObject* d) {
    return child<QComboBox>(d, "cb_cdDrive");
}
inline QComboBox* types(QObject* d) {
    return child<QComboBox>(d, "cb_filetype");
}
inline QLineEdit* whereToSave(QObject* d) {
    return child<QLineEdit>(d, "le_wheretosave");
}
inline QPushButton* ripButton(QObject* d) {
    return child<QPushButton>(d, "pb_riptrack");
}
inline QPushButton* closeButton(QObject* d) {
    return child<QPushButton>(d, "pb_close");
}
inline QCheckBox* autoplay(QObject* d) {
    return child<QCheckBox>(d, "chb_autoplay");
}

inline QStringList listedTexts(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

inline void selectAll(QListWidget* list) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(true);
}

using Pcm = std::vector<qint16>;

// 16-bit stereo PCM of whole sectors (588 frames each): a tone whose pitch tells the
// track, plus a ramp in the low bits so every sample differs.
inline Pcm trackPcm(int sectors, double freq) {
    const int frames = sectors * 588;
    Pcm pcm(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double s = 0.3 * std::sin(2.0 * M_PI * freq * i / 44100.0);
        pcm[size_t(i) * 2] = qint16(std::lround(s * 32767.0)) + qint16(i % 7);
        pcm[size_t(i) * 2 + 1] = qint16(-pcm[size_t(i) * 2]);
    }
    return pcm;
}

inline Pcm joined(const Pcm& a, const Pcm& b) {
    Pcm out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// The first frames of pcm.
inline Pcm head(const Pcm& pcm, size_t frames) {
    return Pcm(pcm.begin(), pcm.begin() + qint64(std::min(frames * 2, pcm.size())));
}

// Raw CD audio: little-endian as in a BINARY file, big-endian as in a MOTOROLA one.
inline QByteArray rawAudio(const Pcm& pcm, bool bigEndian = false) {
    QByteArray out(int(pcm.size() * 2), Qt::Uninitialized);
    for (size_t i = 0; i < pcm.size(); ++i) {
        if (bigEndian)
            qToBigEndian<qint16>(pcm[i], out.data() + 2 * i);
        else
            qToLittleEndian<qint16>(pcm[i], out.data() + 2 * i);
    }
    return out;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline Pcm readPcm(const QString& path, int* rate = nullptr) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    Pcm pcm;
    if (!f)
        return pcm;
    pcm.resize(size_t(info.frames) * info.channels);
    sf_readf_short(f, pcm.data(), info.frames);
    sf_close(f);
    if (rate)
        *rate = info.samplerate;
    return pcm;
}

} // namespace cdtest
