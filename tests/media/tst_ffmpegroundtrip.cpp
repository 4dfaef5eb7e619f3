// Generated WAVs converted with the real converter into every export format and ogg,
// and a short video, then extracted back as the open flow does; odd file names.
#include "base/datafolders.h"
#include "base/globals.h"
#include "media/converter.h"
#include "media/converterprobe.h"
#include "media/converterruns.h"
#include "mediatestutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {
// Length of every generated source, in seconds; each duration check compares against it.
constexpr double kSeconds = 2.0;
// Encoders add priming and padding (an MP3 frame, an AAC block): well under 0.1 s.
constexpr double kDurationSlack = 0.1;
// Stream bitrates of constant-rate encoders land within a few per cent of the rate asked.
constexpr double kBitrateSlack = 0.10;

// QFile::copy does not replace an existing file, so the target is removed first.
bool copyOver(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}
} // namespace

class TestFFmpegRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void exportThenOpen_data();
    void exportThenOpen();
    void oggOpens();
    void monoOpensAsStereo();
    void videoSoundTrackOpens();
    void oddNamesExportAndOpen_data();
    void oddNamesExportAndOpen();

private:
    void checkOpensAsStereo(const QString& media);
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // m_dir is the working directory and is emptied before each test. m_csSource lives beside it,
    // outside it, so the source survives that and never counts among the listed files.
    QTemporaryDir m_dir;
    QString m_csSource;
};

void TestFFmpegRoundTrip::initTestCase() {
    // Both ffmpeg and ffprobe must be on PATH; the converter and its default audio options are set
    // through these globals.
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    QVERIFY2(!ffmpeg.isEmpty(), "the converter ffmpeg is part of the set-up");
    QVERIFY(!QStandardPaths::findExecutable("ffprobe").isEmpty());
    g_csFFMpegExe = ffmpeg;
    g_csFFMpegAud = "-ab 192k";
    QVERIFY(QDir().mkpath(GetDefaultFilePath("Temp")));
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // "../<temp dir name>-src.wav" resolves to a sibling of the temporary directory in its parent.
    m_csSource =
        QDir(m_dir.path()).filePath("../" + QFileInfo(m_dir.path()).fileName() + "-src.wav");
    QVERIFY(writeToneWav(m_csSource, kSeconds, 2));
}

// Runs before each test function and each data row, so every run starts in an empty directory.
void TestFFmpegRoundTrip::init() {
    QDir dir(m_dir.path());
    for (const QString& f : dir.entryList(QDir::Files))
        dir.remove(f);
}

// Extracted as the open flow does: a two-channel WAV of the source's length. The
// dialog's duration probe leaves the converter's listing of the media for the checks.
void TestFFmpegRoundTrip::checkOpensAsStereo(const QString& media) {
    const QString wav = path("opened.wav");
    // With a null parent, the import writes a WAV at the given path.
    QVERIFY(media::ImportVideoFileToWAV(nullptr, media, wav));
    double probed = 0.0;
    QVERIFY(ParseDurationText(g_csCommandOutput, &probed));
    QVERIFY2(std::abs(probed - kSeconds) < kDurationSlack, qPrintable(QString::number(probed)));
    qint64 frames = 0;
    int channels = 0, rate = 0;
    QVERIFY(readSoundInfo(wav, &frames, &channels, &rate));
    QCOMPARE(channels, 2);
    // For example, 88200 frames at 44100 Hz give 2.0 s.
    const double seconds = double(frames) / rate;
    QVERIFY2(std::abs(seconds - kSeconds) < kDurationSlack, qPrintable(QString::number(seconds)));
    // The WAV is removed so that it never shows up in the callers' directory counts.
    QFile::remove(wav);
}

void TestFFmpegRoundTrip::exportThenOpen_data() {
    QTest::addColumn<QString>("ext");
    QTest::addColumn<int>("kbps");
    QTest::addColumn<QString>("codec");
    // Each row holds the extension, the rate to pick in the bitrate dialog and the codec ffprobe
    // must report. The AIFF row's 1411 is 44100 × 2 channels × 16 bits = 1411.2 kbps of plain PCM.
    QTest::newRow("mp3") << "mp3" << 128 << "mp3";
    QTest::newRow("m4a") << "m4a" << 194 << "aac";
    QTest::newRow("aac") << "aac" << 158 << "aac";
    QTest::newRow("mp4") << "mp4" << 192 << "aac";
    QTest::newRow("wma") << "wma" << 128 << "wmav2";
    QTest::newRow("aif") << "aif" << 1411 << "pcm_s16be";
}

void TestFFmpegRoundTrip::exportThenOpen() {
    QFETCH(QString, ext);
    QFETCH(int, kbps);
    QFETCH(QString, codec);
    // The export asks for a bitrate in a modal dialog, and the responder picks the row's rate
    // there.
    ModalResponder responder([&](QWidget* w) { return chooseBitrate(w, kbps); });
    const QString dest = path("song." + ext);
    QVERIFY(media::ExportRenderedAudio(
        nullptr, dest, [&](const QString& wav) { return copyOver(m_csSource, wav); }));
    // Only the destination may remain, so no intermediate WAV or other converter file is left in
    // the working directory.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"song." + ext});

    const auto stream = probeAudioStream(dest);
    QCOMPARE(stream.value("codec_name"), codec);
    QCOMPARE(stream.value("channels"), QStringLiteral("2"));
    // ffprobe reports bits per second; at 128 kbps the slack allows 115.2 to 140.8.
    const double bitrate = stream.value("bit_rate").toDouble() / 1000.0;
    QVERIFY2(std::abs(bitrate - kbps) <= kbps * kBitrateSlack,
             qPrintable(QString::number(bitrate)));

    checkOpensAsStereo(dest);
    // The listing left by the import must show about the same rate.
    const int listed = ParseBitrateText(g_csCommandOutput);
    QVERIFY2(std::abs(listed - kbps) <= kbps * kBitrateSlack, qPrintable(QString::number(listed)));
}

void TestFFmpegRoundTrip::oggOpens() {
    const QString ogg = path("song.ogg");
    // The file is converted directly with explicit options, so no dialog appears and no responder
    // is needed.
    QVERIFY(media::ExportWavFileToAny(nullptr, m_csSource, ogg, "-ab 128k"));
    QCOMPARE(probeAudioStream(ogg).value("codec_name"), QStringLiteral("vorbis"));
    QCOMPARE(getBitRate(ogg), 128);
    checkOpensAsStereo(ogg);
}

void TestFFmpegRoundTrip::monoOpensAsStereo() {
    const QString mono = path("mono.wav");
    QVERIFY(writeToneWav(mono, kSeconds, 1));
    const QString mp3 = path("mono.mp3");
    QVERIFY(media::ExportWavFileToAny(nullptr, mono, mp3, "-ab 96k"));
    // The MP3 itself stays mono, so a stereo result can only come from the import.
    QCOMPARE(probeAudioStream(mp3).value("channels"), QStringLiteral("1"));
    checkOpensAsStereo(mp3);
}

void TestFFmpegRoundTrip::videoSoundTrackOpens() {
    const QString video = path("clip.mp4");
    QProcess make;
    // Builds a 2 s, 64x48 blue picture from ffmpeg's lavfi source plus the source's audio as 96
    // kbps AAC; -shortest ends the clip with the shorter input.
    make.start(g_csFFMpegExe,
               {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=blue:s=64x48:d=2", "-i",
                m_csSource, "-c:v", "mpeg4", "-c:a", "aac", "-b:a", "96k", "-shortest", video});
    QVERIFY(make.waitForFinished(30000));
    QCOMPARE(make.exitCode(), 0);
    // The listing shows the video stream first; the audio line's rate counts.
    const int listed = getBitRate(video);
    QVERIFY2(std::abs(listed - 96) <= 96 * kBitrateSlack, qPrintable(QString::number(listed)));
    checkOpensAsStereo(video);
}

void TestFFmpegRoundTrip::oddNamesExportAndOpen_data() {
    QTest::addColumn<QString>("name");
    // Names with quotes, percent signs, shell substitutions and a leading dash must survive both
    // export and import.
    QTest::newRow("blanks, quotes, percent") << "my \"best\" 'take' 100% %2 %d.mp3";
    QTest::newRow("shell characters") << "$(touch pwned) `touch pwned` $HOME ;x&y|z.m4a";
    QTest::newRow("leading dash, protocol-like") << "-y -i concat:pipe:1.aif";
}

void TestFFmpegRoundTrip::oddNamesExportAndOpen() {
    QFETCH(QString, name);
    ModalResponder responder(
        [&](QWidget* w) { return chooseBitrate(w, 128) || chooseBitrate(w, 129); });
    // The source name also starts with a dash and holds command substitutions.
    const QString source = path("-src $(touch pwned) `touch pwned`.wav");
    QVERIFY(copyOver(m_csSource, source));
    const QString dest = path(name);
    QVERIFY(media::ExportRenderedAudio(nullptr, dest,
                                       [&](const QString& wav) { return copyOver(source, wav); }));
    QVERIFY(QFileInfo(dest).size() > 0);
    checkOpensAsStereo(dest);
    // A file named pwned in either place would mean part of a name ran as a shell command.
    QVERIFY(!QFile::exists(path("pwned")));
    QVERIFY(!QFile::exists(QDir::home().filePath("pwned")));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), 2); // source and dest only
}

// A full QApplication is needed, because the dialogs and activeModalWidget require one.
QTEST_MAIN(TestFFmpegRoundTrip)
#include "tst_ffmpegroundtrip.moc"
