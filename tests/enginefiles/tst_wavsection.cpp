// Frame-range operations checked against a model of each operation on generated files:
// frames an operation leaves alone must come back bit-exact; edited frames must match
// within the rounding of the file's sample format.

#include "engine/wavsection.h"
#include "enginefiles/wavfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace {

enum Op { OpCopy, OpDelete, OpPaste, OpInsert, OpVolume, OpFadeIn, OpFadeOut };

const WavFormat kFormats[] = {
    {"pcm16 stereo 44k", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100},
    {"pcm16 mono 8k", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000},
    {"pcm24 mono 44k", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 44100},
    {"pcm24 stereo 96k", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 96000},
    {"float stereo 48k", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000},
};

constexpr qint64 kSourceFrames = 30000; // three work chunks and a part
constexpr qint64 kClipFrames = 1234;
constexpr qint64 kBeyond32Bits = (qint64(1) << 32) + 5;

struct Case {
    const char* name;
    Op op;
    qint64 a; // start, or the insertion frame
    qint64 b; // end, or the silence's frame count
    double gain;
};

const Case kCases[] = {
    {"copy 100-199", OpCopy, 100, 199, 0},
    {"copy one frame", OpCopy, 0, 0, 0},
    {"copy from chunk edge", OpCopy, 10000, 10099, 0},
    {"copy across chunks", OpCopy, 10001, 25000, 0},
    {"copy past end", OpCopy, 29990, 40000, 0},
    {"copy at end", OpCopy, 30000, 30010, 0},
    {"copy beyond end", OpCopy, 40000, 40010, 0},
    {"copy 64-bit end", OpCopy, 25000, kBeyond32Bits, 0},
    {"delete 100-199", OpDelete, 100, 199, 0},
    {"delete chunk edge frame", OpDelete, 10000, 10000, 0},
    {"delete across chunks", OpDelete, 10001, 25000, 0},
    {"delete to end", OpDelete, 25000, 29999, 0},
    {"delete all", OpDelete, 0, 29999, 0},
    {"delete past end", OpDelete, 29000, 99999, 0},
    {"delete beyond end", OpDelete, 40000, 40010, 0},
    {"delete 64-bit end", OpDelete, 5, kBeyond32Bits, 0},
    {"paste at 0", OpPaste, 0, 0, 0},
    {"paste at 100", OpPaste, 100, 0, 0},
    {"paste at chunk edge", OpPaste, 10000, 0, 0},
    {"paste at end", OpPaste, 30000, 0, 0},
    {"paste beyond end", OpPaste, 40000, 0, 0},
    {"insert one second", OpInsert, 100, 44100, 0},
    {"insert none", OpInsert, 10000, 0, 0},
    {"insert at end", OpInsert, 30000, 5, 0},
    {"insert at 0", OpInsert, 0, 10001, 0},
    {"silence 100-199", OpVolume, 100, 199, 0.0},
    {"double everything", OpVolume, 0, 29999, 2.0},
    {"halve across chunks", OpVolume, 10000, 20000, 0.5},
    {"boost 64-bit end", OpVolume, 25000, kBeyond32Bits, 1.5},
    {"volume beyond end", OpVolume, 40000, 40010, 0.0},
    {"fade in", OpFadeIn, 100, 10100, 0},
    {"fade in one frame", OpFadeIn, 0, 0, 0},
    {"fade in past end", OpFadeIn, 29000, 31000, 0},
    {"fade out", OpFadeOut, 5000, 29999, 0},
    {"fade out chunk edge", OpFadeOut, 10000, 10001, 0},
};

// What the destination must hold, and per sample whether it must match exactly.
struct Expected {
    std::vector<double> samples;
    std::vector<char> exact;

    void append(const std::vector<double>& s, qint64 fromSample, qint64 toSample, bool isExact) {
        for (qint64 i = fromSample; i < toSample; ++i) {
            samples.push_back(s[static_cast<size_t>(i)]);
            exact.push_back(isExact);
        }
    }
};

double Saturate(double v, int format) {
    if (IsFloatFormat(format))
        return static_cast<float>(v);
    return std::clamp(v, -1.0, FormatMax(format));
}

// A gain that keeps values on the format's grid (or saturates) gives exact results.
bool GainIsExact(double gain) {
    return gain == 0.0 || gain == 1.0 || gain == 2.0;
}

Expected Model(const Case& k, const std::vector<double>& src, const std::vector<double>& clip,
               int channels, int format) {
    const qint64 n = static_cast<qint64>(src.size()) / channels;
    const qint64 c = channels;
    Expected e;
    switch (k.op) {
    case OpCopy:
        if (k.a <= n)
            e.append(src, k.a * c, std::min(k.b + 1, n) * c, true);
        break;
    case OpDelete:
        e.append(src, 0, std::min(k.a, n) * c, true);
        if (k.b + 1 <= n)
            e.append(src, (k.b + 1) * c, n * c, true);
        break;
    case OpPaste:
    case OpInsert: {
        const qint64 at = std::min(k.a, n);
        e.append(src, 0, at * c, true);
        if (k.op == OpPaste)
            e.append(clip, 0, static_cast<qint64>(clip.size()), true);
        else
            e.append(std::vector<double>(static_cast<size_t>(k.b * c), 0.0), 0, k.b * c, true);
        e.append(src, at * c, n * c, true);
        break;
    }
    case OpVolume:
    case OpFadeIn:
    case OpFadeOut: {
        const qint64 head = std::min(k.a, n);
        const qint64 sectionEnd = std::min(k.b + 1, n);
        e.append(src, 0, head * c, true);
        const double length = static_cast<double>(k.b - k.a + 1);
        const double step = (1.0 / length) / channels;
        double g = k.op == OpFadeIn ? 0.0 : 1.0;
        for (qint64 i = head * c; i < sectionEnd * c; ++i) {
            const double x = src[static_cast<size_t>(i)];
            if (k.op == OpVolume) {
                e.samples.push_back(Saturate(x * k.gain, format));
                e.exact.push_back(GainIsExact(k.gain));
            } else {
                e.samples.push_back(x * g);
                e.exact.push_back(false);
                g = k.op == OpFadeIn ? std::min(1.0, g + step) : std::max(0.0, g - step);
            }
        }
        e.append(src, std::max(head, sectionEnd) * c, n * c, true);
        break;
    }
    }
    return e;
}

int Run(const Case& k, const QString& src, const QString& dst, const QString& clip) {
    switch (k.op) {
    case OpCopy:
        return CopyAudioSectionFromFile(0, src, dst, k.a, k.b);
    case OpDelete:
        return DeleteAudioSectionFromFile(0, src, dst, k.a, k.b);
    case OpPaste:
        return PasteAudioSectionIntoFile(0, src, dst, clip, k.a);
    case OpInsert:
        return InsertAudioSilenceIntoFile(0, src, dst, k.a, k.b);
    case OpVolume:
        return ChangeAudioVolumeOfFile(0, src, dst, k.gain, k.a, k.b);
    case OpFadeIn:
        return FadeAudioVolumeOfFileIn(0, src, dst, k.a, k.b);
    case OpFadeOut:
        return FadeAudioVolumeOfFileOut(0, src, dst, k.a, k.b);
    }
    return -1;
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestWavSection : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString sourcePath(int f) const { return path(QString("src%1.wav").arg(f)); }
    QString clipPath(int f) const { return path(QString("clip%1.wav").arg(f)); }

    // The source and clip samples of a format, written to their files the first time.
    bool fixture(int f, std::vector<double>* src, std::vector<double>* clip) {
        const WavFormat& w = kFormats[f];
        *src = MakeNoise(kSourceFrames, w.channels, w.format, 7 + f);
        *clip = MakeNoise(kClipFrames, w.channels, w.format, 99 + f);
        if (QFile::exists(sourcePath(f)) && QFile::exists(clipPath(f)))
            return true;
        return WriteSound(sourcePath(f), w.format, w.channels, w.rate, *src) &&
               WriteSound(clipPath(f), w.format, w.channels, w.rate, *clip);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void operations_data() {
        QTest::addColumn<int>("formatIndex");
        QTest::addColumn<int>("caseIndex");
        for (int f = 0; f < int(std::size(kFormats)); ++f)
            for (int k = 0; k < int(std::size(kCases)); ++k)
                QTest::addRow("%s, %s", kFormats[f].name, kCases[k].name) << f << k;
    }

    void operations() {
        QFETCH(int, formatIndex);
        QFETCH(int, caseIndex);
        const WavFormat& w = kFormats[formatIndex];
        const Case& k = kCases[caseIndex];
        std::vector<double> src, clip;
        QVERIFY(fixture(formatIndex, &src, &clip));
        const QString s = sourcePath(formatIndex), c = clipPath(formatIndex);
        const QString d = path("out.wav");
        const QByteArray sourceBefore = FileBytes(s);

        QCOMPARE(Run(k, s, d, c), int(WavSectionDone));

        SF_INFO info;
        const std::vector<double> got = ReadSound(d, &info);
        QCOMPARE(info.channels, w.channels);
        QCOMPARE(info.samplerate, w.rate);
        QCOMPARE(info.format, w.format);
        const Expected e = Model(k, src, clip, w.channels, w.format);
        QCOMPARE(got.size(), e.samples.size());
        // libsndfile's clipping conversion rounds down to the format's grid: under one step.
        const double tolerance = FormatStep(w.format);
        for (size_t i = 0; i < got.size(); ++i) {
            const bool ok =
                e.exact[i] ? got[i] == e.samples[i] : std::abs(got[i] - e.samples[i]) <= tolerance;
            if (!ok)
                QFAIL(qPrintable(QString("sample %1 (frame %2): got %3, expected %4")
                                     .arg(i)
                                     .arg(i / size_t(w.channels))
                                     .arg(got[i], 0, 'g', 17)
                                     .arg(e.samples[i], 0, 'g', 17)));
        }
        QCOMPARE(FileBytes(s), sourceBefore);
        // A PCM file is the one libsndfile writes for these samples, header included,
        // whichever way its untouched frames were copied. (A float file's peak chunk
        // holds a time stamp.)
        if ((w.format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT) {
            const QString again = path("again.wav");
            QVERIFY(WriteSound(again, w.format, w.channels, w.rate, got));
            QVERIFY(FileBytes(d) == FileBytes(again));
        }
    }

    // Cut (copy + delete) then paste at the same frame gives the source back, bit-exact.
    void cutThenPasteRestores_data() {
        QTest::addColumn<int>("formatIndex");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        for (int f = 0; f < int(std::size(kFormats)); ++f) {
            QTest::addRow("%s 100-199", kFormats[f].name) << f << qint64(100) << qint64(199);
            QTest::addRow("%s 9999-25000", kFormats[f].name) << f << qint64(9999) << qint64(25000);
        }
    }

    void cutThenPasteRestores() {
        QFETCH(int, formatIndex);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        std::vector<double> src, clip;
        QVERIFY(fixture(formatIndex, &src, &clip));
        const QString s = sourcePath(formatIndex);
        const QString cut = path("cut.wav"), rest = path("rest.wav"), back = path("back.wav");
        QCOMPARE(CopyAudioSectionFromFile(0, s, cut, start, end), 0);
        QCOMPARE(DeleteAudioSectionFromFile(0, s, rest, start, end), 0);
        QCOMPARE(PasteAudioSectionIntoFile(0, rest, back, cut, start), 0);
        SF_INFO info;
        QVERIFY(ReadSound(back, &info) == src);
    }

    // The fades' end points: the first sample of a fade-in is multiplied by 0, the last
    // frame by about (L - 1) / L, the second channel half a step further on.
    void fadeEndPoints() {
        const qint64 frames = 4000, start = 1000, end = 2999, length = end - start + 1;
        const int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        const QString s = path("half.wav"), d = path("fade.wav");
        QVERIFY(WriteSound(s, format, 2, 44100, std::vector<double>(frames * 2, 0.5)));
        for (bool in : {true, false}) {
            QCOMPARE(in ? FadeAudioVolumeOfFileIn(0, s, d, start, end)
                        : FadeAudioVolumeOfFileOut(0, s, d, start, end),
                     0);
            SF_INFO info;
            const std::vector<double> got = ReadSound(d, &info);
            QCOMPARE(qint64(got.size()), frames * 2);
            const double first = in ? 0.0 : 1.0;
            const double last = in ? double(length - 1) / length : 1.0 / length;
            const double half = (in ? 0.5 : -0.5) / length;
            QCOMPARE(got[start * 2 - 1], 0.5);
            QVERIFY(std::abs(got[start * 2] - 0.5 * first) < 1e-7);
            QVERIFY(std::abs(got[start * 2 + 1] - 0.5 * (first + half)) < 1e-7);
            QVERIFY(std::abs(got[end * 2] - 0.5 * last) < 1e-7);
            QVERIFY(std::abs(got[end * 2 + 1] - 0.5 * (last + half)) < 1e-7);
            QCOMPARE(got[end * 2 + 2], 0.5);
        }
    }

    // Gains above 1 saturate at the format's limits instead of wrapping round.
    void gainSaturates() {
        const int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        const QString s = path("loud.wav"), d = path("louder.wav");
        QVERIFY(WriteSound(s, format, 1, 8000, {0.75, -0.75, 0.25, -0.25}));
        QCOMPARE(ChangeAudioVolumeOfFile(0, s, d, 4.0, 0, 3), 0);
        SF_INFO info;
        const std::vector<double> expected = {32767.0 / 32768.0, -1.0, 32767.0 / 32768.0, -1.0};
        QVERIFY(ReadSound(d, &info) == expected);
    }

    // A clip of another sample format is converted into the file's, saturating.
    void clipOfOtherSampleFormat() {
        const QString s = path("s16.wav"), c = path("cfloat.wav"), d = path("mixed.wav");
        const std::vector<double> src = MakeNoise(20, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 11);
        QVERIFY(WriteSound(s, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, src));
        QVERIFY(WriteSound(c, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, {1.5, -1.5, 0.25, -0.25}));
        QCOMPARE(PasteAudioSectionIntoFile(0, s, d, c, 10), 0);
        SF_INFO info;
        const std::vector<double> got = ReadSound(d, &info);
        QCOMPARE(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        std::vector<double> expected(src.begin(), src.begin() + 20);
        expected.insert(expected.end(), {32767.0 / 32768.0, -1.0, 0.25, -0.25});
        expected.insert(expected.end(), src.begin() + 20, src.end());
        QVERIFY(got == expected);
    }

    void failures_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("destinationExists");
        QTest::addRow("missing source") << "missing source" << 1 << false;
        QTest::addRow("source not sound") << "source not sound" << 1 << false;
        QTest::addRow("destination folder missing") << "destination folder missing" << 2 << false;
        QTest::addRow("destination is source") << "destination is source" << 2 << true;
        QTest::addRow("destination is clip") << "destination is clip" << 2 << true;
        QTest::addRow("missing clip") << "missing clip" << 3 << true;
        QTest::addRow("clip channels differ") << "clip channels differ" << 5 << true;
        QTest::addRow("clip rate differs") << "clip rate differs" << 5 << true;
        QTest::addRow("end before start") << "end before start" << 6 << false;
        QTest::addRow("negative start") << "negative start" << 6 << false;
        QTest::addRow("negative insertion frame") << "negative insertion frame" << 6 << false;
        QTest::addRow("negative silence") << "negative silence" << 6 << false;
        QTest::addRow("negative paste frame") << "negative paste frame" << 6 << false;
    }

    void failures() {
        QFETCH(QString, what);
        QFETCH(int, code);
        QFETCH(bool, destinationExists);
        const QString s = path("fsrc.wav"), c = path("fclip.wav"), d = path("fout.wav");
        const std::vector<double> stereo = MakeNoise(500, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3);
        QVERIFY(WriteSound(s, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, stereo));
        QFile::remove(d);
        QFile::remove(c);
        const QByteArray sourceBefore = FileBytes(s);

        int result = -1;
        QString dest = d;
        if (what == "missing source") {
            result = CopyAudioSectionFromFile(0, path("nothing.wav"), d, 0, 10);
        } else if (what == "source not sound") {
            QFile junk(path("junk.wav"));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("this is not a sound file at all");
            junk.close();
            result = DeleteAudioSectionFromFile(0, junk.fileName(), d, 0, 10);
        } else if (what == "destination folder missing") {
            dest = path("no/such/folder/out.wav");
            result = ChangeAudioVolumeOfFile(0, s, dest, 0.5, 0, 10);
        } else if (what == "destination is source") {
            dest = s;
            result = FadeAudioVolumeOfFileIn(0, s, s, 0, 10);
        } else if (what == "destination is clip") {
            QVERIFY(WriteSound(c, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, stereo));
            dest = c;
            result = PasteAudioSectionIntoFile(0, s, c, c, 10);
        } else if (what == "missing clip") {
            result = PasteAudioSectionIntoFile(0, s, d, c, 10);
        } else if (what == "clip channels differ") {
            QVERIFY(WriteSound(c, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, {0.5, 0.25}));
            result = PasteAudioSectionIntoFile(0, s, d, c, 10);
        } else if (what == "clip rate differs") {
            QVERIFY(WriteSound(c, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, {0.5, 0.25}));
            result = PasteAudioSectionIntoFile(0, s, d, c, 10);
        } else if (what == "end before start") {
            result = DeleteAudioSectionFromFile(0, s, d, 100, 99);
        } else if (what == "negative start") {
            result = CopyAudioSectionFromFile(0, s, d, -1, 10);
        } else if (what == "negative insertion frame") {
            result = InsertAudioSilenceIntoFile(0, s, d, -5, 10);
        } else if (what == "negative silence") {
            result = InsertAudioSilenceIntoFile(0, s, d, 5, -10);
        } else if (what == "negative paste frame") {
            result = PasteAudioSectionIntoFile(0, s, d, s, -1);
        }
        QCOMPARE(result, code);
        QCOMPARE(QFile::exists(dest), destinationExists);
        if (code == 3 || code == 5) {
            // The destination was created and closed: a valid, empty sound file.
            SF_INFO info;
            QVERIFY(ReadSound(d, &info).empty());
            QCOMPARE(info.channels, 2);
        }
        // Nothing ever changes the source.
        QCOMPARE(FileBytes(s), sourceBefore);
    }

    // A disk that fills up mid-write is reported, not passed off as success.
    void writeFailureReported() {
        const QString s = path("big.wav"), d = path("bigout.wav");
        QVERIFY(WriteSound(s, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100,
                           MakeNoise(100000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 5)));
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 64 * 1024; // the file may grow to 64 KiB, a fifth of the result
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        const int copy = CopyAudioSectionFromFile(0, s, d, 0, 99999);
        const int insert = InsertAudioSilenceIntoFile(0, s, d, 10, 50000);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(copy, int(WavSectionWriteFailed));
        QCOMPARE(insert, int(WavSectionWriteFailed));
        QVERIFY(QFile::exists(d));
    }
};

QTEST_GUILESS_MAIN(TestWavSection)
#include "tst_wavsection.moc"
