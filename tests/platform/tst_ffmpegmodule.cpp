// FFmpeg's decoders are a module loaded on first use: nothing of FFmpeg is in a process
// that has read only what libsndfile reads; the first file that needs FFmpeg loads it;
// without the module such a file is an unsupported format (41), as before.
#include "audiotestutil.h"
#include "platform/audiolib.h"
#include "platform/ffmpegmodule.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace testaudio;

namespace {

bool FfmpegMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return true; // cannot tell: fail the checks below rather than pass them
    const QByteArray text = maps.readAll();
    return text.contains("libavcodec") || text.contains("libavformat") ||
           text.contains("libquavoro_ffmpeg");
}

// The error code of opening path as a decoding stream; 0 when it opened (and the stream
// told whether FFmpeg decodes it).
int OpenCode(const QString& path, bool* byFfmpeg = nullptr) {
    const HSTREAM h = BASS_StreamCreateFile(FALSE, path.toUtf8().constData(), 0, 0,
                                            BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    if (!h)
        return BASS_ErrorGetCode();
    BASS_CHANNELINFO info{};
    BASS_ChannelGetInfo(h, &info);
    if (byFfmpeg)
        *byFfmpeg = info.ctype == BASS_CTYPE_STREAM_FFMPEG;
    BASS_StreamFree(h);
    return 0;
}

} // namespace

class TestFfmpegModule : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_wav, m_m4a;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_wav = m_dir.filePath("tone.wav");
        QVERIFY(WriteWav(m_wav.toStdString(), 44100, 2,
                         Interleave({Tone(440, 1.0, 44100), Tone(660, 1.0, 44100)})));
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        if (ffmpeg.isEmpty())
            QSKIP("the ffmpeg program is not installed");
        m_m4a = m_dir.filePath("tone.m4a");
        QProcess p;
        p.start(ffmpeg, {"-y", "-loglevel", "error", "-i", m_wav, "-c:a", "aac", m_m4a});
        QVERIFY(p.waitForFinished(60000));
        if (p.exitCode() != 0)
            QSKIP("this ffmpeg cannot encode AAC");
    }

    void loadedOnFirstUse() {
        if (qEnvironmentVariableIsSet("QUAVORO_FFMPEG_MODULE"))
            QSKIP("run by missingModule");
        QVERIFY(!qaudio::IsFfmpegModuleLoaded());
        QVERIFY(!FfmpegMapped());
        bool byFfmpeg = true;
        QCOMPARE(OpenCode(m_wav, &byFfmpeg), 0);
        QVERIFY(!byFfmpeg);
        QVERIFY(!qaudio::IsFfmpegModuleLoaded());
        QVERIFY(!FfmpegMapped());

        QCOMPARE(OpenCode(m_m4a, &byFfmpeg), 0);
        QVERIFY(byFfmpeg);
        QVERIFY(qaudio::IsFfmpegModuleLoaded());
        QVERIFY(FfmpegMapped());
        // What FFmpeg cannot read either is still an unsupported format.
        const QString junk = m_dir.filePath("junk.m4a");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'j'));
        f.close();
        QCOMPARE(OpenCode(junk), 41);
    }

    // The same program with a module that is not there (run again as a child).
    void missingModule() {
        if (!qEnvironmentVariableIsSet("QUAVORO_FFMPEG_MODULE")) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QUAVORO_FFMPEG_MODULE", m_dir.filePath("no/libquavoro_ffmpeg.so"));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), {"missingModule"});
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            return;
        }
        QCOMPARE(OpenCode(m_m4a), 41);
        QVERIFY(!qaudio::IsFfmpegModuleLoaded());
        QVERIFY(!FfmpegMapped());
        QCOMPARE(OpenCode(m_wav), 0);
    }
};

QTEST_GUILESS_MAIN(TestFfmpegModule)
#include "tst_ffmpegmodule.moc"
