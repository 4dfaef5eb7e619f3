#pragma once
// Helpers of the media tests: generated WAV fixtures, fake converters written as
// scripts, a responder for modal dialogs and ffprobe queries. GUI thread.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;
class QWidget;

// A 16-bit PCM WAV of sine tones (channel c at freqHz * (c + 1)), level 0.5.
bool writeToneWav(const QString& path, double seconds, int channels, int rate = 44100,
                  double freqHz = 440.0);

// An executable /bin/sh script at dir/name with body after the "#!/bin/sh" line.
QString writeScript(const QString& dir, const QString& name, const QString& body);

// Text for a script body that stores the script's arguments, NUL-separated, in file.
QString recordArgumentsLine(const QString& file);
// The arguments that recordArgumentsLine stored.
QStringList readRecordedArguments(const QString& file);

// Single-quoted for a script body.
QString shellQuote(const QString& text);

// Answers the application's modal dialogs while a test runs a modal operation. The
// handler sees each newly active modal widget (polled every 10 ms) and returns true when
// it dealt with it.
class ModalResponder : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QWidget*)>;
    explicit ModalResponder(Handler handler = nullptr);
    ~ModalResponder() override;
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Titles and texts of the message boxes closed by answerMessageBox.
    QStringList m_slBoxTitles;
    QStringList m_slBoxTexts;

    // A handler step that closes any QMessageBox with its first button, recording it.
    bool answerMessageBox(QWidget* w);

private:
    void poll();
    Handler m_handler;
    QTimer* m_pTimer = nullptr;
};

// Chooses kbps in an open QuavoroBitrateDlg and presses OK; false when w is none or the
// rate is not offered.
bool chooseBitrate(QWidget* w, int kbps);

// ffprobe's "key=value" entries of the first audio stream (codec_name, bit_rate,
// channels, duration).
QHash<QString, QString> probeAudioStream(const QString& path);

// Frames, channels and rate of a sound file read with libsndfile; false when unreadable.
bool readSoundInfo(const QString& path, qint64* frames, int* channels, int* rate);
