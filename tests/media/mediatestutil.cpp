/*
 * Fixtures and probes for the media tests. writeToneWav writes a WAV header and its samples by
 * hand; readSoundInfo reads a file back through libsndfile and probeAudioStream asks ffprobe. For
 * fake converters, a recordArgumentsLine goes into a writeScript body, the script stores its
 * arguments NUL-separated when it runs, and readRecordedArguments reads them back afterwards.
 * ModalResponder polls the active modal widget on a timer and passes it to a handler such as
 * answerMessageBox, which keeps each closed box in its two public lists, or chooseBitrate.
 */
#include "mediatestutil.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <sndfile.h>

#include <cmath>

bool writeToneWav(const QString& path, double seconds, int channels, int rate, double freqHz) {
    // For example, 2.0 s at 44100 Hz gives 88200 frames, and two channels of 2 bytes each make
    // 352800 data bytes.
    const qint64 frames = static_cast<qint64>(std::llround(seconds * rate));
    const quint32 dataBytes = static_cast<quint32>(frames * channels * 2);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk (8 + 16) and the
    // data header (8), which is 36, plus the samples.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // The fmt chunk holds its size 16, then format 1 for PCM, then the byte rate and block align
    // of 16-bit samples.
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(rate)
        << quint32(rate * channels * 2) << quint16(channels * 2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (qint64 i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out << qint16(
                std::lround(16383.0 * std::sin(2.0 * M_PI * freqHz * (c + 1) * double(i) / rate)));
    // True only when no write failed and the flush succeeded; QFile closes the file in its
    // destructor.
    return out.status() == QDataStream::Ok && file.flush();
}

QString writeScript(const QString& dir, const QString& name, const QString& body) {
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write("#!/bin/sh\n");
    file.write(body.toUtf8());
    file.write("\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QString shellQuote(const QString& text) {
    QString t = text;
    // Each quote ends the quoting, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    t.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString recordArgumentsLine(const QString& file) {
    // printf repeats its format for each argument, so each argument is written followed by a NUL;
    // with no arguments it still writes one lone NUL, which reads back as a single empty string.
    return QStringLiteral("printf '%s\\0' \"$@\" > ") + shellQuote(file);
}

QStringList readRecordedArguments(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList args;
    for (const QByteArray& a : f.readAll().split('\0'))
        args << QString::fromUtf8(a);
    if (!args.isEmpty())
        args.removeLast(); // after the final NUL
    return args;
}

ModalResponder::ModalResponder(Handler handler) : m_handler(std::move(handler)) {
    // Because the timer is parented to the responder, it dies with it; it keeps firing inside a
    // modal dialog's nested event loop.
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(10);
    connect(m_pTimer, &QTimer::timeout, this, &ModalResponder::poll);
    m_pTimer->start();
}

ModalResponder::~ModalResponder() = default;

void ModalResponder::poll() {
    QWidget* w = QApplication::activeModalWidget();
    // The handler runs on every tick while a modal widget is visible, not only once per widget,
    // and poll ignores its result.
    if (w && w->isVisible() && m_handler)
        m_handler(w);
}

bool ModalResponder::answerMessageBox(QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box)
        return false;
    // Title and text are recorded before the click closes the box.
    m_slBoxTitles << box->windowTitle();
    m_slBoxTexts << box->text();
    const auto buttons = box->buttons();
    if (!buttons.isEmpty())
        buttons.first()->click();
    else
        box->close();
    return true;
}

bool chooseBitrate(QWidget* w, int kbps) {
    // inherits checks the class name through the meta-object, so the dialog's header is not
    // needed.
    if (!w || !w->inherits("QuavoroBitrateDlg"))
        return false;
    auto* combo = w->findChild<QComboBox*>(QStringLiteral("cbBitrate"));
    auto* ok = w->findChild<QPushButton*>(QStringLiteral("pushButton"));
    if (!combo || !ok)
        return false;
    for (int i = 0; i < combo->count(); ++i) {
        // The combo may list a bare number or "N kbps"; when neither matches, the dialog stays
        // open and the next poll tries again.
        if (combo->itemText(i) == QString::number(kbps) ||
            combo->itemText(i) == QStringLiteral("%1 kbps").arg(kbps)) {
            combo->setCurrentIndex(i);
            ok->click();
            return true;
        }
    }
    return false;
}

QHash<QString, QString> probeAudioStream(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
             QStringLiteral("a:0"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_name,bit_rate,channels,duration"), QStringLiteral("-of"),
             QStringLiteral("default=nw=1"), path});
    QHash<QString, QString> entries;
    // On a start failure or a 30 s timeout the result is empty.
    if (!p.waitForFinished(30000))
        return entries;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        // The split is at the first '=', so a value may contain '='; lines with no key are
        // skipped.
        if (eq > 0)
            entries.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return entries;
}

bool readSoundInfo(const QString& path, qint64* frames, int* channels, int* rate) {
    // The struct is zeroed because libsndfile expects format 0 when opening a file for reading.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    if (!f)
        return false;
    sf_close(f);
    *frames = info.frames;
    *channels = info.channels;
    *rate = info.samplerate;
    return true;
}
