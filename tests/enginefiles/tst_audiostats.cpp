// File statistics, the peak scan and the export read callback on generated files, read
// through our audio library.

#include "engine/audiostats.h"
#include "enginefiles/wavfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// Each channel's scan output: one (max, min) pair of 16-bit values per millisecond window, in
// window order.
struct Peaks {
    std::vector<short> left, right;
};

// Scales by 32768 in float, then truncates toward zero and clamps to the short range. For example,
// 1.0 gives 32768 and clamps to 32767, -1.0 gives -32768, 0.9999 gives 32764.7 and becomes 32764,
// and -0.00002 gives -0.66 and becomes 0.
short ToShort(float v) {
    const double s = static_cast<double>(v * 32768.0f);
    return static_cast<short>(std::clamp(std::trunc(s), -32768.0, 32767.0));
}

// The scan's windows worked out independently: one per millisecond, blocks of one
// second, a window starting at the frame of the nearest sample and covering the whole
// samples of a millisecond; a window without samples gives (0, 0).
Peaks ReferencePeaks(const std::vector<float>& s, int channels, int rate) {
    Peaks p;
    // Interleaved samples per millisecond, often fractional: 88.2 for stereo 44.1k, 11.025 for
    // mono 11025.
    const double step = channels * rate / 1000.0;
    // The window length is the whole samples of a millisecond, so 88.2 becomes 88.
    const qint64 win = static_cast<qint64>(step);
    // Windows restart at each one-second block, so rounding never drifts across seconds.
    const qint64 blockSamples = qint64(channels) * rate;
    const qint64 total = static_cast<qint64>(s.size());
    // The last block may be partial. With no samples there are no blocks and no windows.
    for (qint64 b = 0; b * blockSamples < total; ++b) {
        const qint64 n = std::min(blockSamples, total - b * blockSamples);
        const float* block = s.data() + b * blockSamples;
        // A window exists while its unrounded start lies inside the block. For mono 8k with 8003
        // frames, the second block holds 3 samples and only j = 0 passes, so there are 1001
        // windows and 2002 values.
        for (int j = 0; j < 1000 && j * step < n; ++j) {
            // Rounds to the nearest sample. For 353 stereo frames (706 samples), j = 8 gives
            // 705.6, which rounds to 706 and lies past the last sample: that window is empty.
            qint64 start = static_cast<qint64>(j * step + 0.5);
            // Aligns the start down to a frame boundary so that start + c reads channel c.
            start -= start % channels;
            for (int c = 0; c < channels; ++c) {
                // An empty window keeps these zeros and reports (0, 0).
                float max = 0, min = 0;
                bool any = false;
                // Steps one frame at a time and stops at the window's end or the block's end,
                // whichever comes first.
                for (qint64 i = start + c; i < std::min(start + win, n); i += channels) {
                    // The first sample seeds both extremes, so a window that is all positive
                    // reports its smallest sample as its min.
                    max = any ? std::max(max, block[i]) : block[i];
                    min = any ? std::min(min, block[i]) : block[i];
                    any = true;
                }
                // The scan starts from -1.0 and 1.0, so a window of one sign reports the
                // sample nearest zero as its other extreme: the same as these values.
                std::vector<short>& out = c ? p.right : p.left;
                // Max first, then min, the order the scan's arrays are compared in.
                out.push_back(ToShort(max));
                out.push_back(ToShort(min));
            }
        }
    }
    return p;
}

// Narrows the generated doubles to float, the sample type the reference and the decoder work in.
std::vector<float> ToFloats(const std::vector<double>& d) {
    return std::vector<float>(d.begin(), d.end());
}

} // namespace

// Drives the peak helpers, the peak scan, the file statistics and the export callback against the
// library's decoder, using files written per test into a temporary directory.
class TestAudioStats : public QObject {
    Q_OBJECT

private:
    // Every generated file lives here and goes when the test object is destroyed.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A decode-only stream reading the whole file by name, giving float samples and never played.
    static HSTREAM openDecoder(const QString& file) {
        return BASS_StreamCreateFile(FALSE, file.toUtf8().constData(), 0, 0,
                                     BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    }

    // Scans a file and returns its arrays (freed here); false when the scan refused.
    static bool scan(const QString& file, int channels, int rate, Peaks* out,
                     QWORD* positionAfter = nullptr,
                     const std::function<void(const char*)>& progress = {}) {
        const HSTREAM h = openDecoder(file);
        if (!h)
            return false;
        short* left = nullptr;
        short* right = nullptr;
        // Starts at -1 so that a success which never wrote the count is caught below.
        int count = -1;
        const bool ok = GetAudioPeakData(0, h, channels, rate, &left, &right, &count, progress);
        if (ok && count < 0)
            return false;
        // Read before the stream is freed. Callers use it to check where the scan left the stream.
        if (positionAfter)
            *positionAfter = BASS_ChannelGetPosition(h, BASS_POS_BYTE);
        BASS_StreamFree(h);
        if (!ok)
            return false;
        // The count is the number of shorts per channel, two per window.
        out->left.assign(left, left + count);
        // A mono scan's right array is not copied: the scan leaves that pointer as it was, here
        // null.
        if (channels == 2)
            out->right.assign(right, right + count);
        // Both arrays are released with std::free. Freeing the null right of a mono scan does
        // nothing.
        std::free(left);
        std::free(right);
        return true;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Device 0 is the no-sound device, enough to create decoding streams.
        BASS_Init(0, 44100, 0, nullptr, nullptr);
    }
    void cleanupTestCase() { BASS_Free(); }

    void peakFunctions_data() {
        QTest::addColumn<QVector<float>>("samples");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("stride");
        QTest::addColumn<float>("positive");
        QTest::addColumn<float>("negative");
        // With zero samples each helper returns its seed unchanged: -1.0 for the positive peak and
        // 1.0 for the negative peak.
        QTest::addRow("none") << QVector<float>{0.5f} << 0 << 1 << -1.0f << 1.0f;
        // The count bounds the index, not the number of steps. Stride 2 reads indices 0, 2 and 4
        // (0.1, 0.3, -0.2), giving 0.3 and -0.2. The 0.8 at index 5 lies past the count.
        QTest::addRow("stride 2 of 5")
            << QVector<float>{0.1f, 0.9f, 0.3f, -0.9f, -0.2f, 0.8f} << 5 << 2 << 0.3f << -0.2f;
        // Nothing negative is present, so the negative peak is the smallest sample, 0.25, not
        // zero.
        QTest::addRow("all positive") << QVector<float>{0.25f, 0.5f} << 2 << 1 << 0.5f << 0.25f;
        QTest::addRow("silence") << QVector<float>{0.0f, 0.0f, 0.0f} << 3 << 1 << 0.0f << 0.0f;
        QTest::addRow("extremes") << QVector<float>{1.0f, -1.0f} << 2 << 1 << 1.0f << -1.0f;
    }

    void peakFunctions() {
        QFETCH(QVector<float>, samples);
        QFETCH(int, count);
        QFETCH(int, stride);
        QFETCH(float, positive);
        QFETCH(float, negative);
        QCOMPARE(GetPositivePeak(samples.constData(), count, stride), positive);
        QCOMPARE(GetNegativePeak(samples.constData(), count, stride), negative);
    }

    // Every pair of every window against the reference, on noise in several layouts.
    void peaksMatchReference_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<int>("expectedCount");
        const int pcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        const int pcm24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        const int flt = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        // 2.5 s at 1000 windows per second gives 2500 windows of two values each.
        QTest::addRow("stereo 44.1k 16-bit 2.5 s") << pcm16 << 2 << 44100 << qint64(110250) << 5000;
        // One full second (1000 windows) plus 4410 samples at 44.1 per window (100 windows) gives
        // 1100 windows, 2200 values.
        QTest::addRow("mono 44.1k 16-bit") << pcm16 << 1 << 44100 << qint64(44100 + 4410) << 2200;
        // 1000 windows plus 300 from the 2400-sample second block at a step of 16 gives 2600
        // values.
        QTest::addRow("stereo 8k 24-bit") << pcm24 << 2 << 8000 << qint64(10400) << 2600;
        QTest::addRow("mono 8k float") << flt << 1 << 8000 << qint64(8003) << 2002;
        QTest::addRow("stereo 11025 16-bit") << pcm16 << 2 << 11025 << qint64(22050) << 4000;
        // The second block holds 975 samples. 975 / 11.025 = 88.4, so windows 0 to 88 give 89,
        // plus 1000 gives 1089 windows, 2178 values.
        QTest::addRow("mono 11025 24-bit") << pcm24 << 1 << 11025 << qint64(12000) << 2178;
        // Forty samples against a step of 88.2: only window 0, holding all 20 frames.
        QTest::addRow("shorter than 1 ms") << pcm16 << 2 << 44100 << qint64(20) << 2;
        // The ninth window's start rounds up onto the end: an empty window, (0, 0).
        QTest::addRow("empty last window") << pcm16 << 2 << 44100 << qint64(353) << 18;
        QTest::addRow("no frames") << pcm16 << 2 << 44100 << qint64(0) << 0;
    }

    void peaksMatchReference() {
        QFETCH(int, format);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(qint64, frames);
        QFETCH(int, expectedCount);
        const QString file = path("noise.wav");
        const std::vector<double> samples = MakeNoise(frames, channels, format, 5);
        QVERIFY(WriteSound(file, format, channels, rate, samples));

        Peaks got;
        // Starts non-zero so that the comparison below proves the scan left the stream rewound to
        // byte 0.
        QWORD after = 1;
        QVERIFY(scan(file, channels, rate, &got, &after));
        QCOMPARE(after, QWORD(0));
        const Peaks want = ReferencePeaks(ToFloats(samples), channels, rate);
        QCOMPARE(int(got.left.size()), expectedCount);
        // Names the first differing value before the whole-array comparison, which does not point
        // to it.
        for (size_t i = 0; i < std::min(got.left.size(), want.left.size()); ++i)
            if (got.left[i] != want.left[i])
                QFAIL(qPrintable(QString("left value %1: got %2, expected %3")
                                     .arg(i)
                                     .arg(got.left[i])
                                     .arg(want.left[i])));
        QCOMPARE(got.left, want.left);
        QCOMPARE(got.right, want.right);
        if (QByteArray(QTest::currentDataTag()) == "empty last window") {
            // Values 16 and 17 are the ninth window's max and min.
            QCOMPARE(got.left[16], short(0));
            QCOMPARE(got.left[17], short(0));
            QCOMPARE(got.right[16], short(0));
            QCOMPARE(got.right[17], short(0));
        }
    }

    // Clicks in silence show up in exactly their millisecond and channel.
    void clicksLandInTheirMillisecond() {
        // At 8k each millisecond window covers exactly 8 frames, so a frame's window is its index
        // divided by 8.
        const int rate = 8000;                            // 8 frames per millisecond
        std::vector<double> s(size_t(rate) * 2 * 2, 0.0); // two seconds, stereo
        // Frame 29 is in ms 3. 0.5 × 32768 = 16384 becomes that window's left max.
        s[(8 * 3 + 5) * 2] = 0.5;                         // left, ms 3
        // Frame 12007 is in ms 1500, right channel. -0.75 gives -24576 as its min.
        s[(8 * 1500 + 7) * 2 + 1] = -0.75;                // right, ms 1500
        // Frame 15992, the first of ms 1999. -0.25 gives -8192.
        s[(8 * 1999) * 2] = -0.25;                        // left, the last ms
        const QString file = path("clicks.wav");
        QVERIFY(WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, rate, s));
        Peaks p;
        QVERIFY(scan(file, 2, rate, &p));
        QCOMPARE(int(p.left.size()), 4000);
        for (int ms = 0; ms < 2000; ++ms) {
            // A window holding one click and zeros reports the click on one side and 0 on the
            // other.
            const short lmax = ms == 3 ? 16384 : 0, lmin = ms == 1999 ? -8192 : 0;
            const short rmin = ms == 1500 ? -24576 : 0;
            QCOMPARE(p.left[2 * ms], lmax);
            QCOMPARE(p.left[2 * ms + 1], lmin);
            // The only right-channel click is negative, so every right max is 0.
            QCOMPARE(p.right[2 * ms], short(0));
            QCOMPARE(p.right[2 * ms + 1], rmin);
        }
    }

    // 1.0 is stored as 32767, -1.0 as -32768; beyond full scale saturates; values
    // truncate toward zero.
    void peakValues() {
        // Each window holds one sample, so its max and min are the same value.
        const int rate = 1000; // one sample per millisecond
        // Written as float so that values beyond ±1 reach the scan unclipped.
        const std::vector<double> s = {1.0, -1.0, 1.5, -1.5, 0.9999, -0.9999, 0.5, -0.00002};
        const QString file = path("extremes.wav");
        QVERIFY(WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, rate, s));
        Peaks p;
        QVERIFY(scan(file, 1, rate, &p));
        // 1.5 clamps like 1.0, -1.5 like -1.0, and -0.00002 truncates to 0.
        const std::vector<short> want = {32767, 32767, -32768, -32768, 32767, 32767, -32768, -32768,
                                         32764, 32764, -32764, -32764, 16384, 16384, 0,      0};
        QCOMPARE(p.left, want);
    }

    // One text per second of audio, after the 999th window of that second.
    void statusTexts_data() {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<int>("texts");
        QTest::addRow("ten seconds stereo 44.1k") << 2 << 44100 << qint64(441000) << 10;
        // 999 windows give one text but 998 give none, so the text comes at the 999th window and
        // not at the end of the file.
        QTest::addRow("999 windows") << 1 << 8000 << qint64(999 * 8) << 1;
        QTest::addRow("998 windows") << 1 << 8000 << qint64(998 * 8) << 0;
        // Sixty-one texts; the last reads minutes 1 and seconds 01.
        QTest::addRow("past a minute") << 1 << 8000 << qint64(61 * 8000) << 61;
    }

    void statusTexts() {
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(qint64, frames);
        QFETCH(int, texts);
        const QString file = path("status.wav");
        QVERIFY(WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate,
                           MakeSine(frames, channels, rate, 440.0, 0.5)));

        QStringList given;
        Peaks p;
        QVERIFY(scan(file, channels, rate, &p, nullptr,
                     [&](const char* text) { given << QString::fromUtf8(text); }));
        QStringList expected;
        for (int i = 1; i <= texts; ++i)
            expected
                << QString("Scanning Peaks... %1:%2").arg(i / 60).arg(i % 60, 2, 10, QChar('0'));
        QCOMPARE(given, expected);
        // Ten seconds make 10000 windows, 20000 values.
        if (rate == 44100)
            QCOMPARE(p.left.size(), size_t(20000));
    }

    // Without a progress callback the scan is the same.
    void scanWithoutProgress() {
        const QString file = path("twosec.wav");
        QVERIFY(WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000,
                           MakeSine(16000, 1, 8000, 440.0, 0.5)));
        int calls = 0;
        Peaks p;
        QVERIFY(scan(file, 1, 8000, &p, nullptr, [&](const char*) { ++calls; }));
        Peaks q;
        QVERIFY(scan(file, 1, 8000, &q));
        // Two seconds of audio, two texts.
        QCOMPARE(calls, 2);
        QCOMPARE(p.left, q.left);
    }

    // A mono scan leaves the second pointer as it was; a refused scan touches nothing.
    // A header may claim any length: sizing for it stays within a day of peaks, and the
    // arithmetic never overflows (the sanitized build reports it if it does).
    void reserveTrustsNoLength_data() {
        QTest::addColumn<long long>("frames");
        QTest::addColumn<int>("rate");
        // Half the type's range, so that a frame count times a small factor still fits while the
        // scanner's own sizing is exercised.
        QTest::newRow("type's limit") << std::numeric_limits<long long>::max() / 2 << 44100;
        QTest::newRow("a day and a frame") << 86400LL * 8000 + 1 << 8000;
        QTest::newRow("a minute") << 60LL * 44100 << 44100;
    }
    void reserveTrustsNoLength() {
        QFETCH(long long, frames);
        QFETCH(int, rate);
        // Two channels at the row's rate. Only reserve is tested, with no file.
        PeakScanner scanner(2, rate);
        QVERIFY(scanner.reserve(frames));
    }

    void pointersAndRefusals() {
        const QString file = path("mono.wav");
        QVERIFY(WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000,
                           MakeSine(800, 1, 8000, 440.0, 0.5)));
        const HSTREAM h = openDecoder(file);
        QVERIFY(h);
        // A distinct non-null address, so any pointer the call writes is detectable.
        short sentinel[2] = {1, 2};
        short* left = nullptr;
        short* right = sentinel;
        int count = -1;
        QVERIFY(GetAudioPeakData(0, h, 1, 8000, &left, &right, &count));
        QVERIFY(left);
        QCOMPARE(right, sentinel);
        // 800 frames at 8 frames per window gives 100 windows, 200 values.
        QCOMPARE(count, 200);
        std::free(left);

        // Zero, three and six channels and a zero rate are each refused, leaving every output
        // untouched.
        for (const auto& [channels, rate] : {std::pair{0, 8000}, {3, 8000}, {6, 8000}, {1, 0}}) {
            short* l = sentinel;
            short* r = sentinel;
            // A value no successful scan writes.
            int c = -7;
            QVERIFY(!GetAudioPeakData(0, h, channels, rate, &l, &r, &c));
            QCOMPARE(l, sentinel);
            QCOMPARE(r, sentinel);
            QCOMPARE(c, -7);
        }
        BASS_StreamFree(h);
    }

    void fileStats_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<int>("bits");
        QTest::addRow("stereo 44.1k 16-bit 10 s")
            << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 2 << 44100 << qint64(441000) << 16;
        QTest::addRow("mono 8k 24-bit 3 s")
            << (SF_FORMAT_WAV | SF_FORMAT_PCM_24) << 1 << 8000 << qint64(24000) << 24;
        QTest::addRow("stereo 48k float 1.5 s")
            << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 2 << 48000 << qint64(72000) << 32;
        QTest::addRow("no frames")
            << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 2 << 44100 << qint64(0) << 16;
    }

    void fileStats() {
        QFETCH(int, format);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(qint64, frames);
        QFETCH(int, bits);
        const QString file = path("stats.wav");
        QVERIFY(WriteSound(file, format, channels, rate, MakeNoise(frames, channels, format, 1)));
        // The whole file's size, header included, is what the bitrate is measured against.
        const qint64 fileBytes = QFileInfo(file).size();

        // Sentinels, so that an output the call skipped would show.
        int kbps = -1, error = -1;
        double seconds = -1;
        const BASS_CHANNELINFO* info =
            GetAudioFileStats(file.toUtf8().constData(), &kbps, &seconds, &error);
        QVERIFY(info);
        QCOMPARE(error, 0);
        QCOMPARE(int(info->freq), rate);
        QCOMPARE(int(info->chans), channels);
        QCOMPARE(int(info->origres), bits);
        // Compared exactly: frames over rate, with no rounding.
        QCOMPARE(seconds, double(frames) / rate);
        // Bytes × 8 / 1000 per second equals bytes / (seconds × 125), rounded to nearest. For
        // example, 1,764,044 bytes over 10 s gives 1411. An empty file gives 0 without dividing by
        // zero.
        const int expectedKbps =
            frames ? int(double(fileBytes) / (double(frames) / rate * 125.0) + 0.5) : 0;
        QCOMPARE(kbps, expectedKbps);

        // Optional outputs may be left out; the record is the same one, overwritten.
        int error2 = -1;
        QCOMPARE(GetAudioFileStats(file.toUtf8().constData(), nullptr, nullptr, &error2), info);
        QCOMPARE(error2, 0);
    }

    void fileStatsFailures_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("error");
        QTest::addRow("not a sound file") << QByteArray("plain text, not audio at all\n") << 41;
        QTest::addRow("missing file") << QByteArray() << 2;
    }

    void fileStatsFailures() {
        QFETCH(QByteArray, contents);
        QFETCH(int, error);
        const QString file = path("bad.dat");
        // Removed first so that the missing-file row does not find the previous row's file.
        QFile::remove(file);
        if (!contents.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file closes when f leaves scope, so its contents are on disk before the stats
            // call.
            f.write(contents);
        }
        // Sentinels show that a failure leaves kbps and seconds unwritten and sets only the code.
        int kbps = -5, code = 0;
        double seconds = -5.0;
        QVERIFY(!GetAudioFileStats(file.toUtf8().constData(), &kbps, &seconds, &code));
        QCOMPARE(code, error);
        QCOMPARE(kbps, -5);
        QCOMPARE(seconds, -5.0);
    }

    // The export callback: de-interleaved frames, the byte count, silence after a short
    // read, -1 at the end, 0 without buffers.
    void exportReadCallback_data() {
        QTest::addColumn<int>("channels");
        QTest::addRow("stereo") << 2;
        QTest::addRow("mono") << 1;
    }

    void exportReadCallback() {
        QFETCH(int, channels);
        const int rate = 8000, frames = 1000;
        const QString file = path("export.wav");
        const std::vector<double> s =
            MakeNoise(frames, channels, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 9);
        QVERIFY(WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate, s));
        const HSTREAM h = openDecoder(file);
        QVERIFY(h);
        // The callback takes the channel count from this info.
        BASS_CHANNELINFO ci{};
        QVERIFY(BASS_ChannelGetInfo(h, &ci));
        // One second of interleaved floats, the most a single call reads.
        std::vector<float> readBuf(size_t(rate) * channels, 0.0f);
        DiracExportInfo ctx{h, readBuf.data(), &ci};

        // Filled with 7.0 so that entries the callback never wrote stand out.
        std::vector<float> a(10000, 7.0f), b(10000, 7.0f);
        float* data[2] = {a.data(), b.data()};
        // Without output buffers nothing is read and the stream does not move, so the next call
        // still starts at frame 0.
        QCOMPARE(BASSReadDataForExport(nullptr, 100, &ctx), 0L);

        // The return is in bytes: 300 frames × channels × 4 bytes per float.
        QCOMPARE(BASSReadDataForExport(data, 300, &ctx), long(300 * channels * 4));
        for (int i = 0; i < 300; ++i) {
            QCOMPARE(a[i], float(s[size_t(i * channels)]));
            if (channels == 2)
                QCOMPARE(b[i], float(s[size_t(i * 2 + 1)]));
        }
        // Mono fills only the first buffer; the second keeps its 7.0.
        if (channels == 1)
            QCOMPARE(b[0], 7.0f);

        // 700 frames remain: the rest of the 800 asked for is silence, not stale data.
        QCOMPARE(BASSReadDataForExport(data, 800, &ctx), long(700 * channels * 4));
        // The file's last frame, 999, lands at index 699.
        QCOMPARE(a[699], float(s[size_t(999 * channels)]));
        for (int i = 700; i < 800; ++i) {
            QCOMPARE(a[i], 0.0f);
            if (channels == 2)
                QCOMPARE(b[i], 0.0f);
        }
        // Once the stream is exhausted the callback returns -1 rather than 0.
        QCOMPARE(BASSReadDataForExport(data, 100, &ctx), -1L);

        // Asking for more than the read buffer holds reads at most one second.
        QVERIFY(BASS_ChannelSetPosition(h, 0, BASS_POS_BYTE));
        // Asks for 10000 frames. The file's 1000 frames are within the one-second buffer, so all
        // of them come back in this one call.
        const long got = BASSReadDataForExport(data, 10000, &ctx);
        QCOMPARE(got, long(frames * channels * 4));
        BASS_StreamFree(h);
    }
};

// Runs the tests under a core application with no GUI.
QTEST_GUILESS_MAIN(TestAudioStats)
#include "tst_audiostats.moc"
