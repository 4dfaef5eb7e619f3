#pragma once
// Helpers of the CD tests: the rip dialog's widgets by name and sound files read back
// (CD audio and images made in code: cdimagedata.h). GUI thread.

#include "cd/cdimagedata.h"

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
