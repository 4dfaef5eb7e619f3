// The export renderer on generated songs: sample-exact copies, sections that join
// without loss, stretched durations and pitches, loop order, every source format, the
// conversion to 16 bits, the effects, and its failures.
#include "common/smalldisk.h"
#include "exporttestutil.h"
#include "media/exportrender.h"
#include "media/exportwavfile.h"
#include "media/mediatestutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <memory>

using exporttest::Pcm16;
using exporttest::ReadPcm16;

namespace {

// Sample rate of every generated song, and the rate B() converts seconds at; 44100 frames make one
// second, so a 2.5 s song holds 110250 frames.
constexpr int kRate = 44100;

// What one render reports: the return code (the tests expect 1 for success and 0 for failure), the
// error text, the sum of all sample counts handed to the progress callback, and how often it was
// called.
struct RenderResult {
    int result = 0;
    QString error;
    long long progressSamples = 0;
    int progressCalls = 0;
};

// Runs one export with a progress lambda that adds into r; nLoop is the export code the tests
// pass: -1 for the entire song, -2 for all loops, 0 or more for one loop index.
RenderResult Render(const QString& source, const QString& dest, int nLoop,
                    ExportRenderSettings settings) {
    RenderResult r;
    // The lambda holds r by reference, which works because the renderer is local and is gone
    // before r is returned.
    CExportRenderer renderer(std::move(settings), [&](long long samples) {
        r.progressSamples += samples;
        ++r.progressCalls;
    });
    // The UTF-8 temporaries live until the end of the full expression, so both char pointers stay
    // valid for the whole call.
    r.result =
        renderer.SaveAudioDataWAVAll(source.toUtf8().constData(), dest.toUtf8().constData(), nLoop);
    // Read after the call, so it holds the text of this run (empty when the tests expect none).
    r.error = renderer.ErrorText();
    return r;
}

// The 16-bit value the renderer makes of a source sample at volume 1.
Pcm16 Expected16(const QString& source) {
    // Reads the source as floats through testaudio and converts each one with the renderer's own
    // ExportSampleToShort, so 24-bit, 32-bit and float sources have an exact 16-bit expectation in
    // the same interleaved order.
    const testaudio::Audio a = testaudio::ReadWav(source.toStdString());
    Pcm16 p;
    p.rate = a.rate;
    p.channels = a.channels;
    for (float v : a.samples)
        p.samples.push_back(ExportSampleToShort(v, 1.0f));
    return p;
}

// Frames [from, from + count) of a equal frames [at, at + count) of b.
bool SameFrames(const Pcm16& a, long long from, const Pcm16& b, long long at, long long count,
                QString* where) {
    // Frame i occupies interleaved samples i*c to i*c+c-1; a and b must have the same channel
    // count, and both ranges must lie inside their vectors because indices are not checked.
    const int c = a.channels;
    for (long long i = 0; i < count * c; ++i) {
        // Stops at the first difference and reports its frame in a; for example c = 2, from = 100,
        // i = 7 gives frame 100 + 7/2 = 103.
        if (a.samples[size_t(from * c + i)] != b.samples[size_t(at * c + i)]) {
            *where = QStringLiteral("frame %1 of the export: %2, expected %3")
                         .arg(from + i / c)
                         .arg(a.samples[size_t(from * c + i)])
                         .arg(b.samples[size_t(at * c + i)]);
            return false;
        }
    }
    return true;
}

// Yields an empty array when the file can't be opened, which is why callers check an old file's
// bytes for non-emptiness before relying on them.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Frame boundary of time t at kRate; the tests take B(t) - 1 as the last frame of a section ending
// at t, which matches the planner's end frames (a loop ending at 1.0 s at rate 1000 ends at frame
// 999).
long long B(double t) {
    return ExportFrameBoundary(t, kRate);
}

} // namespace

// Qt Test class: each private slot is a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Every file lives in m_dir, which is removed with the object; tests reuse
// file names and overwrite them row by row.
class TestExportRender : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Writes exporttest::Signal for seconds * kRate frames, truncated to a whole frame (2.5 s
    // gives 110250), and returns its path, or an empty string when writing fails.
    QString song(const QString& name, double seconds, int channels,
                 int subformat = SF_FORMAT_PCM_16) {
        const QString p = path(name);
        const long frames = long(seconds * kRate);
        if (!testaudio::WriteWav(p.toStdString(), kRate, channels,
                                 exporttest::Signal(frames, channels, kRate), subformat))
            return QString();
        return p;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Exceeding RLIMIT_FSIZE normally raises SIGXFSZ, which ends the process; with it ignored,
        // the write returns an error, which the "write" rows of failuresLeaveNoFile rely on.
        std::signal(SIGXFSZ, SIG_IGN); // a file-size limit then fails the write instead
    }

    void neutralCopyIsSampleExact_data() {
        QTest::addColumn<int>("code");
        // Each loop is pitch 0 and tempo 10000, so every row must give back the source unchanged.
        QTest::addColumn<QVector<double>>("loops"); // start, end pairs, neutral values
        QTest::newRow("entire song, no loops") << -1 << QVector<double>{};
        QTest::newRow("entire song, neutral loops out of order")
            << -1 << QVector<double>{1.5, 2.0, 0.25, 0.75};
        QTest::newRow("entire song, loop at the start") << -1 << QVector<double>{0.0, 0.5};
    }
    // With nothing to stretch, the export must be the 16-bit source bit for bit, behind a plain
    // 44-byte PCM header.
    void neutralCopyIsSampleExact() {
        QFETCH(int, code);
        QFETCH(QVector<double>, loops);
        const QString src = song("neutral.wav", 2.5, 2);
        const QString dest = path("neutral-out.wav");
        ExportRenderSettings s;
        // Values are read in pairs; a trailing odd value would be dropped. A loop is {start, end,
        // pitch, tempo}.
        for (int i = 0; i + 1 < loops.size(); i += 2)
            s.loops.push_back({loops[i], loops[i + 1], 0, 10000});
        const RenderResult r = Render(src, dest, code, s);
        QCOMPARE(r.result, 1);

        const Pcm16 in = ReadPcm16(src), out = ReadPcm16(dest);
        QCOMPARE(out.channels, 2);
        QCOMPARE(out.frames(), in.frames());
        QVERIFY(out.samples == in.samples);
        // Progress counts samples, not frames: 110250 stereo frames make 220500 samples, which
        // must equal the callbacks' sum.
        QCOMPARE(r.progressSamples, qint64(out.samples.size()));

        const exporttest::WavHeader h = exporttest::ReadHeader(dest);
        QVERIFY(h.ok);
        // The RIFF size leaves out the 8 bytes of "RIFF" and itself, and the data size leaves out
        // the 44-byte header, so the file can hold no other chunk.
        QCOMPARE(h.riffSize, uint32_t(h.fileSize - 8));
        QCOMPARE(h.dataSize, uint32_t(h.fileSize - 44));
        QCOMPARE(h.fmtSize, 16u);
        QCOMPARE(h.tag, uint16_t(1));
        QCOMPARE(h.channels, uint16_t(2));
        QCOMPARE(h.rate, uint32_t(kRate));
        // 44100 frames × 2 channels × 2 bytes = 176400 bytes per second; one frame is 2 × 2 = 4
        // bytes.
        QCOMPARE(h.byteRate, 176400u);
        QCOMPARE(h.blockAlign, uint16_t(4));
        QCOMPARE(h.bits, uint16_t(16));

        // What another program reads: the same length.
        const auto probe = probeAudioStream(dest);
        QCOMPARE(probe.value(QStringLiteral("codec_name")), QStringLiteral("pcm_s16le"));
        QVERIFY(std::fabs(probe.value(QStringLiteral("duration")).toDouble() - 2.5) < 0.001);
    }

    // A stretched section reads exactly its own frames: the plain stretches before and
    // after it are the source's samples at their own places, and the song's end is there.
    void sectionsJoinAroundStretchedSections_data() {
        QTest::addColumn<int>("masterTempo");
        QTest::addColumn<int>("loopTempo");
        QTest::addColumn<int>("loopPitch");
        QTest::newRow("loop at 50 %") << 10000 << 5000 << 0;
        QTest::newRow("loop at 200 %") << 10000 << 20000 << 0;
        QTest::newRow("loop pitched only") << 10000 << 10000 << 300;
        QTest::newRow("master at 50 %, loop plain") << 5000 << 10000 << 0;
    }
    // A 3 s song with one loop from 1.0 to 1.5 s and its own tempo or pitch, exported whole: a
    // plain part, the loop, and a plain part to the end.
    void sectionsJoinAroundStretchedSections() {
        QFETCH(int, masterTempo);
        QFETCH(int, loopTempo);
        QFETCH(int, loopPitch);
        const QString src = song("join.wav", 3.0, 2);
        const QString dest = path("join-out.wav");
        ExportRenderSettings s;
        s.nMasterTempo = masterTempo;
        s.loops.push_back({1.0, 1.5, loopPitch, loopTempo});
        QCOMPARE(Render(src, dest, -1, s).result, 1);

        const Pcm16 in = ReadPcm16(src), out = ReadPcm16(dest);
        const long long n = in.frames();
        // a is both the frame count before the loop and its first source frame; the loop covers
        // source frames [a, b) and the tail [b, n).
        const long long a = B(1.0) - 1, b = B(1.5) - 1; // section boundaries
        // Output length at a tempo in hundredths of a percent; 10000 copies exactly, and otherwise
        // the value is truncated, e.g. 22050 frames at 20000 give 11025 and at 5000 give 44100.
        const auto len = [](long long frames, int tempo) {
            return tempo == 10000 ? frames : (long long)(10000.0 / tempo * frames);
        };
        const long long outA = len(a, masterTempo), outLoop = len(b - a, loopTempo);
        QCOMPARE(out.frames(), outA + outLoop + len(n - b, masterTempo));
        QString where;
        // At master tempo 10000, both plain parts must be source frames at their own places (a
        // stretched loop is only counted, not compared); at master 50 % the loop is plain, so it
        // must be exact at output frame outA.
        if (masterTempo == 10000) {
            QVERIFY2(SameFrames(out, 0, in, 0, a, &where), qPrintable(where));
            QVERIFY2(SameFrames(out, outA + outLoop, in, b, n - b, &where), qPrintable(where));
        } else {
            QVERIFY2(SameFrames(out, outA, in, a, b - a, &where), qPrintable(where));
        }
    }

    void tempo50DoublesTheDuration_data() {
        QTest::addColumn<int>("lambda");
        QTest::newRow("performance") << 200;
        QTest::newRow("transcribe") << 206;
    }
    // Tempo 5000 must give exactly twice the source frames, and the probe must read about 4 s.
    void tempo50DoublesTheDuration() {
        QFETCH(int, lambda);
        const QString src = song("slow.wav", 2.0, 2);
        const QString dest = path("slow-out.wav");
        ExportRenderSettings s;
        s.nMasterTempo = 5000;
        s.nLambda = lambda;
        const RenderResult r = Render(src, dest, -1, s);
        QCOMPARE(r.result, 1);
        const Pcm16 out = ReadPcm16(dest);
        QCOMPARE(out.frames(), 2 * ReadPcm16(src).frames());
        const double seconds = probeAudioStream(dest).value(QStringLiteral("duration")).toDouble();
        QVERIFY2(std::fabs(seconds / 4.0 - 1.0) < 0.01, qPrintable(QString::number(seconds)));
        QCOMPARE(r.progressSamples, qint64(out.samples.size()));
        // The stretched song is sound from start to end, not padding.
        const std::vector<float> left = testaudio::ReadWav(dest.toStdString()).channel(0);
        // RMS of the first and last half second, so the doubled length is stretched sound and not
        // silence added at either end.
        QVERIFY(testaudio::Rms(left, 0, kRate / 2) > 0.1);
        QVERIFY(testaudio::Rms(left, long(left.size()) - kRate / 2, long(left.size())) > 0.1);
    }

    void pitchUp12DoublesTheFrequency_data() {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("code");
        QTest::newRow("stereo, entire song") << 2 << -1;
        QTest::newRow("mono, one loop") << 1 << 0;
    }
    // Pitch 1200 in hundredths of a semitone is an octave, so a 440 Hz tone must measure 880 Hz
    // within 1 %.
    void pitchUp12DoublesTheFrequency() {
        QFETCH(int, channels);
        QFETCH(int, code);
        const QString src = path("tone.wav");
        QVERIFY(testaudio::WriteWav(src.toStdString(), kRate, channels,
                                    exporttest::ToneSignal(440, 2.0, channels, kRate)));
        const QString dest = path("tone-out.wav");
        ExportRenderSettings s;
        if (code == -1)
            s.nMasterPitch = 1200;
        else
            s.loops.push_back({0.5, 1.5, 1200, 10000});
        QCOMPARE(Render(src, dest, code, s).result, 1);
        const testaudio::Audio out = testaudio::ReadWav(dest.toStdString());
        // The entire song keeps tempo 10000 and so its 2 s; the single loop gives the frames from
        // B(0.5) to B(1.5) - 1.
        const long expected = code == -1 ? 2 * kRate : long(B(1.5) - 1 - B(0.5));
        QCOMPARE(out.frames(), expected);
        // The last channel is the right one in stereo and the only one in mono; measuring the
        // middle half keeps the section edges out of the count.
        const std::vector<float> ch = out.channel(channels - 1);
        const double f =
            testaudio::ZeroCrossFrequency(ch, out.frames() / 4, 3 * out.frames() / 4, kRate);
        QVERIFY2(std::fabs(f / 880.0 - 1.0) < 0.01, qPrintable(QString::number(f)));
    }

    void eachSideStaysApart_data() {
        QTest::addColumn<int>("tempo"); // hundredths of a percent
        QTest::addColumn<int>("pitch"); // hundredths of a semitone
        QTest::newRow("performance, 50 %") << 5000 << 0;
        QTest::newRow("performance, 80 %") << 8000 << 0;
        QTest::newRow("performance, 120 %") << 12000 << 0;
        QTest::newRow("performance, +7") << 10000 << 700;
        QTest::newRow("performance, -7") << 10000 << -700;
    }
    // An instrument on each side (testaudio::PannedSong): in the export, each channel
    // holds the other side's instrument 50 dB or more below its own level (the stretch's
    // own smear of a channel's partials measures -59 dB or lower there; stretched as mid
    // and side, the other side's instrument was exported at -9 to -27 dB).
    void eachSideStaysApart() {
        // A stereo song with a different instrument on each side, stretched or shifted at the
        // performance setting; the leak of each side into the other is measured in the middle of
        // the export.
        QFETCH(int, tempo);
        QFETCH(int, pitch);
        const QString src = path("panned.wav");
        const testaudio::PannedPair song = testaudio::PannedSong(1.0, kRate);
        QVERIFY(testaudio::WriteWav(src.toStdString(), kRate, 2,
                                    testaudio::Interleave({song.left, song.right})));
        const QString dest = path("panned-out.wav");
        ExportRenderSettings s;
        s.nMasterTempo = tempo;
        s.nMasterPitch = pitch;
        s.nLambda = kDiracLambdaPerformance;
        QCOMPARE(Render(src, dest, -1, s).result, 1);
        const testaudio::Audio out = testaudio::ReadWav(dest.toStdString());
        QCOMPARE(out.channels, 2);
        // 16384-frame window; the length check asks for that plus a fifth of a second.
        const long n = 1 << 14;
        QVERIFY(out.frames() >= n + kRate / 5);
        const testaudio::PannedLeak leak =
            testaudio::MeasurePannedLeak(out.channel(0), out.channel(1), (out.frames() - n) / 2, n,
                                         kRate, std::pow(2.0, pitch / 1200.0));
        QVERIFY2(leak.Apart(), leak.Text().c_str());
    }

    void monoStaysExactlyMono_data() {
        QTest::addColumn<int>("lambda");
        QTest::newRow("performance") << 200;
        QTest::newRow("transcribe") << 206;
    }
    // A mono song in two channels is exported exactly the same on both, stretched and
    // shifted.
    void monoStaysExactlyMono() {
        // The same mono signal goes in both channels, and the export is stretched to 80 % and
        // shifted down 5 semitones.
        QFETCH(int, lambda);
        const QString src = path("mono.wav");
        const std::vector<float> mono = exporttest::Signal(kRate, 1, kRate);
        QVERIFY(
            testaudio::WriteWav(src.toStdString(), kRate, 2, testaudio::Interleave({mono, mono})));
        const QString dest = path("mono-out.wav");
        ExportRenderSettings s;
        s.nMasterTempo = 8000;
        s.nMasterPitch = -500;
        s.nLambda = lambda;
        QCOMPARE(Render(src, dest, -1, s).result, 1);
        const Pcm16 out = ReadPcm16(dest);
        QCOMPARE(out.channels, 2);
        QVERIFY(out.frames() > kRate);
        // differ counts frames whose left and right samples are not equal; loud counts frames
        // above 3000, so that a silent export can't pass.
        long differ = 0, loud = 0;
        for (long long i = 0; i < out.frames(); ++i) {
            differ += out.samples[size_t(2 * i)] != out.samples[size_t(2 * i + 1)];
            loud += std::abs(out.samples[size_t(2 * i)]) > 3000;
        }
        // More than a tenth of a second must be loud, so the equality check is made on real sound.
        QVERIFY(loud > kRate / 10);
        QCOMPARE(differ, 0L);
    }

    // Three one-second tones at 300, 600 and 900 Hz in a row; export -2 must put the loops in time
    // order even though they are defined latest first.
    void allLoopsInTimeOrder() {
        // Three tones in a row; the loops are defined latest first.
        const QString src = path("steps.wav");
        std::vector<float> v;
        testaudio::Append(v, testaudio::Tone(300, 1.0, kRate));
        testaudio::Append(v, testaudio::Tone(600, 1.0, kRate));
        testaudio::Append(v, testaudio::Tone(900, 1.0, kRate));
        QVERIFY(testaudio::WriteWav(src.toStdString(), kRate, 1, v));
        const QString dest = path("steps-out.wav");
        ExportRenderSettings s;
        s.loops.push_back({2.1, 2.6, 0, 10000}); // 900 Hz
        s.loops.push_back({0.2, 0.7, 0, 5000});  // 300 Hz, twice as long
        QCOMPARE(Render(src, dest, -2, s).result, 1);

        const testaudio::Audio out = testaudio::ReadWav(dest.toStdString());
        // The 300 Hz loop at tempo 5000 takes twice its source frames; the 900 Hz loop is plain.
        const long first = long(2 * (B(0.7) - 1 - B(0.2)));
        const long second = long(B(2.6) - 1 - B(2.1));
        QCOMPARE(out.frames(), first + second);
        const std::vector<float> m = out.channel(0);
        // Each measurement keeps clear of the join (a tenth of a second before it and a twentieth
        // after it) and also of the start; tempo alone must leave the frequency as it was.
        const double f1 = testaudio::ZeroCrossFrequency(m, kRate / 10, first - kRate / 10, kRate);
        const double f2 =
            testaudio::ZeroCrossFrequency(m, first + kRate / 20, first + second, kRate);
        QVERIFY2(std::fabs(f1 / 300 - 1) < 0.01, qPrintable(QString::number(f1)));
        QVERIFY2(std::fabs(f2 / 900 - 1) < 0.01, qPrintable(QString::number(f2)));
    }

    // Export code 0 writes only the first loop, unchanged, starting from the loop's own first
    // frame.
    void oneNeutralLoopIsCopiedFromItsStart() {
        const QString src = song("loop.wav", 2.0, 2);
        const QString dest = path("loop-out.wav");
        ExportRenderSettings s;
        s.loops.push_back({0.3, 0.9, 0, 10000});
        QCOMPARE(Render(src, dest, 0, s).result, 1);
        const Pcm16 in = ReadPcm16(src), out = ReadPcm16(dest);
        // 0.3 × 44100 can come out just below 13230 in floating point; adding 1e-6 before floor
        // gives 13230.
        const long long start = (long long)std::floor(0.3 * kRate + 1e-6);
        QCOMPARE(out.frames(), B(0.9) - 1 - start);
        QString where;
        QVERIFY2(SameFrames(out, 0, in, start, out.frames(), &where), qPrintable(where));
    }

    // Songs of every sample format come out whole (mono ones too), plain and stretched.
    void entireSongOfEveryFormatIsWhole_data() {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("subformat");
        QTest::addColumn<int>("tempo");
        const struct {
            const char* name;
            int format;
        } formats[] = {{"16-bit", SF_FORMAT_PCM_16},
                       {"24-bit", SF_FORMAT_PCM_24},
                       {"32-bit", SF_FORMAT_PCM_32},
                       {"float", SF_FORMAT_FLOAT}};
        for (const auto& f : formats)
            for (int channels : {1, 2})
                for (int tempo : {10000, 5000})
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3")
                                                 .arg(QLatin1String(f.name))
                                                 .arg(channels == 1 ? "mono" : "stereo")
                                                 .arg(tempo == 10000 ? "plain" : "at 50 %")))
                        << channels << f.format << tempo;
    }
    // A neutral loop from 0.4 to 0.6 s is always there; plain, the whole export must equal
    // Expected16, and at 50 % the loop stays at tempo 10000 while the two outside parts double.
    void entireSongOfEveryFormatIsWhole() {
        QFETCH(int, channels);
        QFETCH(int, subformat);
        QFETCH(int, tempo);
        const QString src = song("format.wav", 1.0, channels, subformat);
        const QString dest = path("format-out.wav");
        ExportRenderSettings s;
        s.nMasterTempo = tempo;
        s.loops.push_back({0.4, 0.6, 0, 10000});
        QCOMPARE(Render(src, dest, -1, s).result, 1);
        const Pcm16 expected = Expected16(src), out = ReadPcm16(dest);
        QCOMPARE(out.channels, channels);
        const long long a = B(0.4) - 1, b = B(0.6) - 1, n = expected.frames();
        QString where;
        if (tempo == 10000) {
            QCOMPARE(out.frames(), n);
            QVERIFY2(SameFrames(out, 0, expected, 0, n, &where), qPrintable(where));
        } else {
            QCOMPARE(out.frames(), 2 * a + (b - a) + 2 * (n - b));
            // The loop starts at output frame 2a because the part before it has been doubled.
            QVERIFY2(SameFrames(out, 2 * a, expected, a, b - a, &where), qPrintable(where));
        }
    }

    // Volume, truncation toward zero and saturation at the ends of the 16-bit range.
    void sixteenBitConversion_data() {
        QTest::addColumn<float>("volume");
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("full scale clips high") << 1.0f << 1.0f << 32767;
        QTest::newRow("above full scale") << 1.0f << 1.7f << 32767;
        QTest::newRow("far below") << 1.0f << -3.0f << -32768;
        QTest::newRow("minus full scale") << 1.0f << -1.0f << -32768;
        QTest::newRow("truncates toward zero") << 1.0f << -0.00005f << -1;
        QTest::newRow("half volume") << 0.5f << 0.5f << 8192;
        QTest::newRow("half volume clips") << 0.5f << 3.0f << 32767;
        QTest::newRow("volume 0") << 0.0f << 0.9f << 0;
    }
    // Checks the function alone, then a 4410-frame float mono song holding only that value,
    // exported at that volume; its first and last samples must match.
    void sixteenBitConversion() {
        QFETCH(float, volume);
        QFETCH(float, value);
        QFETCH(int, expected);
        QCOMPARE(int(ExportSampleToShort(value, volume)), expected);
        // The same through a whole export of a float song holding that value.
        const QString src = path("level.wav");
        QVERIFY(testaudio::WriteWav(src.toStdString(), kRate, 1, std::vector<float>(4410, value),
                                    SF_FORMAT_FLOAT));
        const QString dest = path("level-out.wav");
        ExportRenderSettings s;
        s.fVolume = volume;
        QCOMPARE(Render(src, dest, -1, s).result, 1);
        const Pcm16 out = ReadPcm16(dest);
        QCOMPARE(out.frames(), 4410LL);
        QCOMPARE(int(out.samples.front()), expected);
        QCOMPARE(int(out.samples.back()), expected);
    }

    // Vocal reduction mixes stereo only, at the level given at the start, and runs before
    // the equaliser.
    void vocalReductionAndEqualiserOrder_data() {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("expectLeft");
        QTest::addColumn<int>("expectRight");
        // L = 0.5, R = -0.25: ((256 - k) L - k R) / 512 in both channels.
        QTest::newRow("stereo, 128") << 2 << 128 << 6144 << 6144;
        QTest::newRow("stereo, 255") << 2 << 255 << 4112 << 4112;
        QTest::newRow("stereo, off") << 2 << 0 << 16384 << -8192;
        QTest::newRow("mono, 128: untouched") << 1 << 128 << 16384 << 16384;
    }
    // Constant L = 0.5, R = -0.25 (or L alone in mono); the equaliser hook puts a DSP on the
    // export stream that records whether both channels are equal and counts frames.
    void vocalReductionAndEqualiserOrder() {
        QFETCH(int, channels);
        QFETCH(int, level);
        QFETCH(int, expectLeft);
        QFETCH(int, expectRight);
        const QString src = path("vr.wav");
        std::vector<float> v;
        for (int i = 0; i < 4410; ++i) {
            v.push_back(0.5f);
            if (channels == 2)
                v.push_back(-0.25f);
        }
        QVERIFY(testaudio::WriteWav(src.toStdString(), kRate, channels, v, SF_FORMAT_FLOAT));
        const QString dest = path("vr-out.wav");
        // Static because the DSP callback is a captureless lambda turned into a function pointer;
        // they are reset for each row.
        static bool s_bEqSawMixed = true;
        static long s_nEqFrames = 0;
        s_bEqSawMixed = true;
        s_nEqFrames = 0;
        ExportRenderSettings s;
        s.nVocalLevel = level;
        HSTREAM eqStream = 0;
        s.fnApplyEqualiser = [&](HSTREAM h) {
            eqStream = h;
            // Stands in for the equaliser: records whether the mix came before it.
            BASS_ChannelSetDSP(
                h,
                [](HDSP, DWORD, void* buffer, DWORD length, void* user) {
                    // user points at the local channels, which outlives the render because Render
                    // runs inside this function; the buffer is read as floats, 4 bytes each.
                    const int c = *static_cast<const int*>(user);
                    const float* f = static_cast<const float*>(buffer);
                    // Steps one frame at a time; the equality check is made only in stereo.
                    for (DWORD i = 0; i + 1 < length / 4; i += c) {
                        if (c == 2 && f[i] != f[i + 1])
                            s_bEqSawMixed = false;
                    }
                    s_nEqFrames += long(length / 4 / c);
                },
                &channels, 0);
        };
        QCOMPARE(Render(src, dest, -1, s).result, 1);
        QVERIFY(eqStream != 0);
        // 4410 frames show the equaliser saw the whole song, each frame once.
        QCOMPARE(s_nEqFrames, 4410L);
        if (channels == 2)
            QCOMPARE(s_bEqSawMixed, level > 0);
        const Pcm16 out = ReadPcm16(dest);
        QCOMPARE(int(out.samples[0]), expectLeft);
        // The second sample is the right channel in stereo; mono has one channel, so its first
        // sample is checked again.
        QCOMPARE(int(out.samples[channels == 2 ? 1 : 0]), expectRight);
        QCOMPARE(int(out.samples[out.samples.size() - 1]), expectRight);
    }

    void progressText() {
        // One decimal place; a total of 0 gives 0.0 % whatever the count done, and 1 of 3 gives
        // 33.3.
        QCOMPARE(ExportProgressText(0, 0), QStringLiteral("Export... 0.0 %"));
        QCOMPARE(ExportProgressText(500, 0), QStringLiteral("Export... 0.0 %"));
        QCOMPARE(ExportProgressText(1, 3), QStringLiteral("Export... 33.3 %"));
        QCOMPARE(ExportProgressText(10, 10), QStringLiteral("Export... 100.0 %"));
    }

    void sampleTotals() {
        const std::vector<ExportLoopValues> loops = {{2.0, 3.0, 0, 5000}, {0.5, 1.0, 100, 20000}};
        // One loop: its length at its own tempo.
        QCOMPARE(ExportSampleTotal(0, loops, 10000, 10.0, 1000, 2), 4000LL);
        QCOMPARE(ExportSampleTotal(1, loops, 10000, 10.0, 1000, 2), 500LL);
        QCOMPARE(ExportSampleTotal(2, loops, 10000, 10.0, 1000, 2), 0LL);
        // All loops; the entire song adds the outside part (8.5 s) at the master tempo.
        QCOMPARE(ExportSampleTotal(-2, loops, 10000, 10.0, 1000, 2), 4500LL);
        QCOMPARE(ExportSampleTotal(-1, loops, 10000, 10.0, 1000, 2), 4500LL + 17000);
        // Outside part 8.5 s = 8500 frames; at 10000 that is 17000 samples, and at 4000 it is 8500
        // × 2.5 × 2 = 42500.
        QCOMPARE(ExportSampleTotal(-1, loops, 4000, 10.0, 1000, 2), 4500LL + 42500);
    }

    void planner() {
        const double R = 1000.0;
        const std::vector<ExportLoopValues> loops = {{5.0, 6.0, 100, 5000}, {0.0, 1.0, 0, 10000}};
        // Entire song: time order, joined, the first seek to 0, the rest to the end.
        std::vector<ExportSection> p = PlanExportSections(-1, loops, 200, 8000, R, 10.0);
        QCOMPARE(int(p.size()), 5);
        QCOMPARE(p[0].dSeekSeconds, 0.0);
        // -1 marks a part with no frames; the plan keeps it.
        QCOMPARE(p[0].llEndFrame, -1LL); // the loop at 0 leaves nothing before it
        QCOMPARE(p[0].nTempo, 8000);
        QCOMPARE(p[1].nNumber, 1);
        QCOMPARE(p[1].llEndFrame, 999LL);
        // Plain parts carry number -1, and loops are numbered from 1 in the order they appear in
        // the plan.
        QCOMPARE(p[2].nNumber, -1);
        QCOMPARE(p[2].llEndFrame, 4999LL);
        QCOMPARE(p[3].nNumber, 2);
        QCOMPARE(p[3].nPitch, 100);
        QCOMPARE(p[4].llEndFrame, ExportSection::kToStreamEnd);
        // A negative seek means go on from where the previous section stopped, so only the first
        // section seeks.
        for (size_t i = 1; i < p.size(); ++i)
            QVERIFY(p[i].dSeekSeconds < 0);
        // All loops: each from a seek to its start.
        p = PlanExportSections(-2, loops, 0, 10000, R, 10.0);
        QCOMPARE(int(p.size()), 2);
        QCOMPARE(p[0].dSeekSeconds, 0.0);
        QCOMPARE(p[1].dSeekSeconds, 5.0);
        QCOMPARE(p[1].llEndFrame, 5999LL);
        // One loop, and an index without a loop.
        p = PlanExportSections(0, loops, 0, 10000, R, 10.0);
        QCOMPARE(int(p.size()), 1);
        QCOMPARE(p[0].nNumber, 1);
        QCOMPARE(p[0].dSeekSeconds, 5.0);
        // A missing index and an empty loop list both give an empty plan.
        QVERIFY(PlanExportSections(2, loops, 0, 10000, R, 10.0).empty());
        QVERIFY(PlanExportSections(-2, {}, 0, 10000, R, 10.0).empty());
    }

    // An export of all loops when there are none still succeeds, and writes just the 44-byte
    // header with a data size of 0.
    void allLoopsWithoutLoopsIsAnEmptyWav() {
        const QString src = song("empty.wav", 0.5, 2);
        const QString dest = path("empty-out.wav");
        QCOMPARE(Render(src, dest, -2, ExportRenderSettings()).result, 1);
        const exporttest::WavHeader h = exporttest::ReadHeader(dest);
        QVERIFY(h.ok);
        QCOMPARE(h.fileSize, 44LL);
        QCOMPARE(h.riffSize, 36u);
        QCOMPARE(h.dataSize, 0u);
    }

    // Every failure says why and leaves no file of its own; a file that was at the
    // destination stays byte for byte.
    void failuresLeaveNoFile_data() {
        // kind picks which step fails; existing puts an old file at the destination first; message
        // is the error's expected start.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing source") << "source" << false << "Can't open file: \"";
        QTest::newRow("folder missing")
            << "folder" << false << "Can't create the output file:\n\n   ";
        QTest::newRow("no stretcher") << "stretcher" << false << "Can't create the time-stretcher";
        QTest::newRow("write fails") << "write" << false << "Could not write the output file";
        QTest::newRow("no stretcher, over an old file")
            << "stretcher" << true << "Can't create the time-stretcher";
        QTest::newRow("write fails, over an old file")
            << "write" << true << "Could not write the output file";
        QTest::newRow("disk full, over an old file")
            << "disk" << true << "Could not write the output file";
    }
    // Each kind breaks one thing: a missing source, a destination in a missing folder, an unknown
    // stretcher mode, a file-size limit, or a nearly full small disk.
    void failuresLeaveNoFile() {
        QFETCH(QString, kind);
        QFETCH(bool, existing);
        QFETCH(QString, message);
        QString src = song("fail.wav", 2.0, 2);
        QString dest = path("fail-out.wav");
        ExportRenderSettings s;
        if (kind == QLatin1String("source"))
            src = path("no-such-song.wav");
        if (kind == QLatin1String("folder"))
            dest = path("no-such-folder/out.wav");
        if (kind == QLatin1String("stretcher")) {
            // The stretched loop makes the export need a stretcher, which must then fail to be
            // created for this mode.
            s.nLambda = 999; // no such mode
            s.loops.push_back({0.5, 1.0, 0, 5000});
        }
        // A disk that holds the old export and 64 KB more: the new one needs 350 KB.
        std::unique_ptr<SmallDisk> disk;
        if (kind == QLatin1String("disk")) {
            disk = std::make_unique<SmallDisk>(path("small"), 512);
            if (!disk->mounted())
                QSKIP("no file system can be mounted here");
            dest = disk->path() + "/out.wav";
        }
        QByteArray old;
        if (existing) {
            QVERIFY(testaudio::WriteWav(dest.toStdString(), kRate, 1,
                                        exporttest::Signal(kRate / 4, 1, kRate)));
            old = readBytes(dest);
            QVERIFY(!old.isEmpty());
        }
        // Filled only after the old file is written, so 64 KB stay free; 2 s of 16-bit stereo
        // needs 2 × 44100 × 4 = 352800 bytes.
        if (disk)
            QVERIFY(disk->fillAllBut("filler", 64 * 1024));
        rlimit saved{};
        // The old limits are kept and restored straight after Render, before any check can return
        // early and leave the small limit for later tests.
        getrlimit(RLIMIT_FSIZE, &saved);
        if (kind == QLatin1String("write")) {
            rlimit small = saved;
            // Only the soft limit is lowered, so it can be raised again.
            small.rlim_cur = 100000; // bytes: the export needs about 350 000
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const RenderResult r = Render(src, dest, -1, s);
        setrlimit(RLIMIT_FSIZE, &saved);
        QCOMPARE(r.result, 0);
        QVERIFY2(r.error.startsWith(message), qPrintable(r.error));
        if (kind != QLatin1String("source"))
            QVERIFY2(r.error.contains(kind == QLatin1String("stretcher") ? QString() : dest),
                     qPrintable(r.error));
        // An old file must be untouched byte for byte; otherwise no file may exist at the
        // destination.
        if (existing)
            QCOMPARE(readBytes(dest), old);
        else
            QVERIFY(!QFile::exists(dest));
        // Nothing of the failed export is left beside the destination.
        const QStringList parts =
            QDir(QFileInfo(dest).path()).entryList({".*.part-*"}, QDir::Files | QDir::Hidden);
        QVERIFY2(parts.isEmpty(), qPrintable(parts.join(", ")));
        // Clears the destination so that the next row begins without a file there.
        QFile::remove(dest);
    }

    // An export over an existing file replaces it whole, and the file is written beside it
    // until then: the old file is there, as it was, while the export runs.
    void exportReplacesAnOldFileAtTheEnd() {
        const QString src = song("replace.wav", 1.0, 2);
        const QString dest = path("replace-out.wav");
        QVERIFY(testaudio::WriteWav(dest.toStdString(), kRate, 1,
                                    exporttest::Signal(kRate / 4, 1, kRate)));
        const QByteArray old = readBytes(dest);
        QByteArray seenDuringTheExport;
        CExportRenderer renderer(ExportRenderSettings(), [&](long long) {
            if (seenDuringTheExport.isEmpty())
                seenDuringTheExport = readBytes(dest);
        });
        QCOMPARE(
            renderer.SaveAudioDataWAVAll(src.toUtf8().constData(), dest.toUtf8().constData(), -1),
            1);
        QCOMPARE(seenDuringTheExport, old);
        const exporttest::WavHeader h = exporttest::ReadHeader(dest);
        QVERIFY(h.ok);
        // One second of stereo is 2 × 44100 samples.
        QCOMPARE(h.fileSize, ExportWavBytesForSamples(2LL * kRate));
        QCOMPARE(QDir(m_dir.path()).entryList({".*.part-*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // An export the header's 32-bit sizes cannot describe is refused before it starts.
    void refusesOutputOver4GiB() {
        // A sparse 16-bit stereo song of 2.25 GB: at tempo 50 % the export needs 4.5 GB.
        const QString src = path("huge.wav");
        {
            // 2.25e9 bytes are 562500000 stereo frames; at tempo 50 % the export needs 4.5e9
            // bytes, past the 32-bit sizes of the header.
            const quint32 dataBytes = 2250000000u;
            QFile f(src);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QDataStream out(&f);
            out.setByteOrder(QDataStream::LittleEndian);
            out.writeRawData("RIFF", 4);
            // The RIFF size covers the 36 header bytes after it, plus the data.
            out << quint32(36 + dataBytes);
            out.writeRawData("WAVEfmt ", 8);
            // fmt chunk of 16 bytes: PCM tag 1, 2 channels, kRate, kRate × 4 bytes per second,
            // 4-byte frames, 16 bits.
            out << quint32(16) << quint16(1) << quint16(2) << quint32(kRate) << quint32(kRate * 4)
                << quint16(4) << quint16(16);
            out.writeRawData("data", 4);
            out << dataBytes;
            f.flush();
            // Extends the file to its full length without writing any data; the source is removed
            // right after the render, before any check can return.
            QVERIFY(f.resize(44 + qint64(dataBytes)));
        }
        const QString dest = path("huge-out.wav");
        ExportRenderSettings s;
        s.nMasterTempo = 5000;
        const RenderResult r = Render(src, dest, -1, s);
        QFile::remove(src);
        QCOMPARE(r.result, 0);
        QVERIFY2(r.error.contains(QStringLiteral("4 GB")), qPrintable(r.error));
        QVERIFY(!QFile::exists(dest));
    }

    void writerStopsAtItsLimit() {
        const QString dest = path("limit.wav");
        // A limit of 244 bytes; Append counts samples, 2 bytes each, so the first 60 samples bring
        // the file to 44 + 120 = 164 bytes.
        CExportWavFile file(44 + 200);
        QVERIFY(file.Create(dest, 2, kRate));
        const std::vector<int16_t> block(60, 7);
        QVERIFY(file.Append(block.data(), 60));
        QVERIFY(!file.Append(block.data(), 60)); // 44 + 240 bytes would pass 244
        QVERIFY(file.WasTooLarge());
        QVERIFY(file.ErrorText().contains(QStringLiteral("4 GB")));
        // Passing the limit removes the file at once, and Finish then fails too.
        QVERIFY(!QFile::exists(dest));
        QVERIFY(!file.Finish());
    }
};

// Builds main without a GUI application; the .moc include is needed because Q_OBJECT is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(TestExportRender)
#include "tst_exportrender.moc"
