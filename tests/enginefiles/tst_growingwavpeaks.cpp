// The peak scan that follows a WAV file while another writer makes it: the arrays equal
// those of a scan of the finished file through the audio library, whatever the writer
// does around the samples; anything it cannot follow is refused, never guessed.

#include "engine/audiostats.h"
#include "engine/growingwavpeaks.h"
#include "enginefiles/wavfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <cstring>

namespace {

void PutLe(QByteArray* b, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b->append(char((v >> (8 * i)) & 0xff));
}

// A WAV as a converter writes it: a header whose sizes are unknown (0xFFFFFFFF) until
// the end, an information chunk before the samples, and the samples in pieces.
struct Writer {
    QFile file;
    QByteArray header;
    qint64 dataOffset = 0;
    qint64 dataBytes = 0;

    bool start(const QString& path, int tag, int channels, int rate, int bits, bool extensible) {
        file.setFileName(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        header = "RIFF";
        PutLe(&header, 0xFFFFFFFF, 4);
        header += "WAVEfmt ";
        PutLe(&header, extensible ? 40 : 16, 4);
        PutLe(&header, extensible ? 0xFFFE : tag, 2);
        PutLe(&header, channels, 2);
        PutLe(&header, rate, 4);
        PutLe(&header, rate * channels * bits / 8, 4);
        PutLe(&header, channels * bits / 8, 2);
        PutLe(&header, bits, 2);
        if (extensible) {
            PutLe(&header, 22, 2);
            PutLe(&header, bits, 2);
            PutLe(&header, channels == 2 ? 3 : 4, 4);
            PutLe(&header, tag, 2);
            header += QByteArray::fromHex("000000001000800000aa00389b71");
        }
        header += "LIST";
        PutLe(&header, 26, 4);
        header += "INFOISFT";
        PutLe(&header, 14, 4);
        header += QByteArray("Lavf59.27.100\0", 14);
        header += "data";
        PutLe(&header, 0xFFFFFFFF, 4);
        dataOffset = header.size();
        return file.write(header) == header.size() && file.flush();
    }
    bool write(const QByteArray& bytes) {
        dataBytes += bytes.size();
        return file.write(bytes) == bytes.size() && file.flush();
    }
    // The pad byte and a chunk after the samples, then the final sizes.
    bool finish(bool writeSizes = true) {
        QByteArray tail;
        if (dataBytes & 1)
            tail.append('\0');
        tail += "JUNK";
        PutLe(&tail, 16, 4);
        tail += QByteArray(16, '\x7f');
        if (file.write(tail) != tail.size())
            return false;
        if (writeSizes) {
            QByteArray riff, data;
            PutLe(&riff, quint32(file.size() - 8), 4);
            PutLe(&data, quint32(dataBytes), 4);
            if (!file.seek(4) || file.write(riff) != 4 || !file.seek(dataOffset - 4) ||
                file.write(data) != 4)
                return false;
        }
        file.close();
        return true;
    }
};

// Samples stored as the format keeps them (little-endian).
QByteArray Encode(const std::vector<double>& samples, int bits, bool isFloat) {
    QByteArray out;
    out.reserve(int(samples.size()) * bits / 8);
    for (double s : samples) {
        if (isFloat) {
            const float f = float(s);
            quint32 v;
            std::memcpy(&v, &f, 4);
            PutLe(&out, v, 4);
        } else {
            const double scaled = std::ldexp(s, bits - 1);
            PutLe(&out,
                  quint32(qint32(std::max(-std::ldexp(1.0, bits - 1),
                                          std::min(scaled, std::ldexp(1.0, bits - 1) - 1)))),
                  bits / 8);
        }
    }
    return out;
}

struct Arrays {
    std::vector<short> left, right;
};

// The finished file's arrays through the audio library, as the open made them before.
bool LibraryScan(const QString& path, int channels, int rate, Arrays* out) {
    const HSTREAM h = BASS_StreamCreateFile(FALSE, path.toUtf8().constData(), 0, 0,
                                            BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    if (!h)
        return false;
    short* left = nullptr;
    short* right = nullptr;
    int count = 0;
    const bool ok = GetAudioPeakData(0, h, channels, rate, &left, &right, &count);
    BASS_StreamFree(h);
    if (!ok)
        return false;
    out->left.assign(left, left + count);
    if (channels == 2)
        out->right.assign(right, right + count);
    std::free(left);
    std::free(right);
    return true;
}

bool Take(GrowingWavPeakScan& scan, int channels, int rate, Arrays* out) {
    short* left = nullptr;
    short* right = nullptr;
    int count = 0;
    if (!scan.takePeaks(channels, rate, &left, &right, &count))
        return false;
    out->left.assign(left, left + count);
    if (channels == 2)
        out->right.assign(right, right + count);
    std::free(left);
    std::free(right);
    return true;
}

bool WaitDone(GrowingWavPeakScan& scan) {
    return QTest::qWaitFor([&] { return scan.waitDone(10); }, 30000);
}

} // namespace

class TestGrowingWavPeaks : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        BASS_Init(0, 44100, 0, nullptr, nullptr);
    }
    void cleanupTestCase() { BASS_Free(); }

    // The file is first an empty reserved file, then replaced by the writer, which
    // writes in pieces while the scan follows; the scan is made to follow at least
    // part of the way before the writer ends.
    void sameArraysAsAScanOfTheFinishedFile_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<bool>("extensible");
        const int pcm = 1, flt = 3;
        QTest::addRow("stereo 44.1k 16-bit")
            << pcm << 16 << 2 << 44100 << qint64(44100 * 30 + 353) << false;
        QTest::addRow("mono 44.1k 16-bit, odd bytes")
            << pcm << 16 << 1 << 44100 << qint64(44100 * 13 + 1) << false;
        QTest::addRow("stereo 48k 24-bit")
            << pcm << 24 << 2 << 48000 << qint64(48000 * 5 + 7) << false;
        QTest::addRow("mono 22.05k 32-bit")
            << pcm << 32 << 1 << 22050 << qint64(22050 * 20 + 11) << false;
        QTest::addRow("stereo 11025 float")
            << flt << 32 << 2 << 11025 << qint64(11025 * 60 + 3) << false;
        QTest::addRow("stereo 44.1k 16-bit extensible")
            << pcm << 16 << 2 << 44100 << qint64(44100 * 7) << true;
        QTest::addRow("shorter than the held-back end")
            << pcm << 16 << 2 << 8000 << qint64(8000 * 3 + 5) << false;
    }

    void sameArraysAsAScanOfTheFinishedFile() {
        QFETCH(int, tag);
        QFETCH(int, bits);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(qint64, frames);
        QFETCH(bool, extensible);
        const bool isFloat = tag == 3;
        const QString file = path("growing.wav");
        QFile::remove(file);
        QVERIFY(QFile(file).open(QIODevice::WriteOnly)); // the reserved, empty file
        const int format = isFloat ? SF_FORMAT_FLOAT
                                   : (bits == 16   ? SF_FORMAT_PCM_16
                                      : bits == 24 ? SF_FORMAT_PCM_24
                                                   : SF_FORMAT_PCM_32);
        const QByteArray bytes =
            Encode(MakeNoise(frames, channels, SF_FORMAT_WAV | format, 7), bits, isFloat);

        GrowingWavPeakScan scan(file, double(frames) / rate);
        QVERIFY(QFile::remove(file));
        Writer writer;
        QVERIFY(writer.start(file, tag, channels, rate, bits, extensible));
        // Pieces that split frames and seconds anywhere.
        const int piece = 65536 + 5;
        const qint64 half = bytes.size() / 2;
        qint64 at = 0;
        for (; at < half; at += piece)
            QVERIFY(writer.write(bytes.mid(int(at), int(std::min<qint64>(piece, half - at)))));
        at = half;
        if (half > (2 << 20))
            QVERIFY(QTest::qWaitFor([&] { return scan.scannedBytes() > 0; }, 30000));
        for (; at < bytes.size(); at += piece)
            QVERIFY(writer.write(bytes.mid(int(at), piece)));
        QVERIFY(writer.finish());
        scan.writerEnded();
        QVERIFY(WaitDone(scan));
        QCOMPARE(scan.scannedBytes(), qint64(bytes.size()));

        Arrays followed, finished;
        QVERIFY(Take(scan, channels, rate, &followed));
        QVERIFY(LibraryScan(file, channels, rate, &finished));
        QCOMPARE(followed.left.size(), finished.left.size());
        QVERIFY(followed.left == finished.left);
        QVERIFY(followed.right == finished.right);
        // The arrays are handed over once.
        Arrays again;
        QVERIFY(!Take(scan, channels, rate, &again));
    }

    // What the scan does not follow it refuses, and the open scans the finished file.
    void refusals_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("sizesWritten");
        QTest::addColumn<int>("askChannels");
        QTest::addRow("8-bit") << 1 << 8 << 2 << true << 2;
        QTest::addRow("mu-law") << 7 << 8 << 1 << true << 1;
        QTest::addRow("64-bit float") << 3 << 64 << 1 << true << 1;
        QTest::addRow("six channels") << 1 << 16 << 6 << true << 6;
        QTest::addRow("length never written") << 1 << 16 << 2 << false << 2;
        QTest::addRow("other channel count asked") << 1 << 16 << 2 << true << 1;
    }

    void refusals() {
        QFETCH(int, tag);
        QFETCH(int, bits);
        QFETCH(int, channels);
        QFETCH(bool, sizesWritten);
        QFETCH(int, askChannels);
        const QString file = path("refused.wav");
        QFile::remove(file);
        GrowingWavPeakScan scan(file, 0.0);
        Writer writer;
        QVERIFY(writer.start(file, tag, channels, 8000, bits, false));
        QVERIFY(writer.write(QByteArray(8000 * channels * std::max(1, bits / 8), '\x11')));
        QVERIFY(writer.finish(sizesWritten));
        scan.writerEnded();
        QVERIFY(WaitDone(scan));
        Arrays out;
        QVERIFY(!Take(scan, askChannels, 8000, &out));
    }

    // A file replaced or cut while the scan follows it is refused.
    void replacedOrCutWhileFollowed_data() {
        QTest::addColumn<bool>("replace");
        QTest::addRow("replaced") << true;
        QTest::addRow("cut") << false;
    }

    void replacedOrCutWhileFollowed() {
        QFETCH(bool, replace);
        const QString file = path("moving.wav");
        QFile::remove(file);
        GrowingWavPeakScan scan(file, 0.0);
        Writer writer;
        QVERIFY(writer.start(file, 1, 2, 44100, 16, false));
        QVERIFY(writer.write(QByteArray(4 << 20, '\x01')));
        QVERIFY(QTest::qWaitFor([&] { return scan.scannedBytes() > 0; }, 30000));
        if (replace) {
            writer.file.close();
            QVERIFY(QFile::remove(file));
            Writer other;
            QVERIFY(other.start(file, 1, 2, 44100, 16, false));
            QVERIFY(other.write(QByteArray(4 << 20, '\x02')));
            QVERIFY(other.finish());
        } else {
            QVERIFY(writer.file.resize(writer.dataOffset + 1000));
            writer.dataBytes = 1000;
            QVERIFY(writer.finish());
        }
        scan.writerEnded();
        QVERIFY(WaitDone(scan));
        Arrays out;
        QVERIFY(!Take(scan, 2, 44100, &out));
    }

    // The converter writes a temporary file that is renamed into place when it ends: the
    // scan follows it there. A file removed instead, or another file under the final
    // name, is refused.
    void renamedWhenTheWriterEnds_data() {
        QTest::addColumn<int>("end"); // 0 renamed into place, 1 removed, 2 another file there
        QTest::addRow("renamed into place") << 0;
        QTest::addRow("removed") << 1;
        QTest::addRow("another file under the final name") << 2;
    }

    void renamedWhenTheWriterEnds() {
        QFETCH(int, end);
        const QString writing = path(".song.part-abc123.wav");
        const QString final = path("song.wav");
        QFile::remove(writing);
        QFile::remove(final);
        const qint64 frames = 44100 * 24;
        const QByteArray bytes =
            Encode(MakeNoise(frames, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 5), 16, false);
        GrowingWavPeakScan scan(writing, double(frames) / 44100);
        Writer writer;
        QVERIFY(writer.start(writing, 1, 2, 44100, 16, false));
        const qint64 half = bytes.size() / 2;
        QVERIFY(writer.write(bytes.left(int(half))));
        QVERIFY(QTest::qWaitFor([&] { return scan.scannedBytes() > 0; }, 30000));
        QVERIFY(writer.write(bytes.mid(int(half))));
        QVERIFY(writer.finish());
        if (end == 0) {
            QVERIFY(QFile::rename(writing, final));
        } else {
            QVERIFY(QFile::remove(writing));
            if (end == 2) {
                Writer other;
                QVERIFY(other.start(final, 1, 2, 44100, 16, false));
                QVERIFY(other.write(bytes));
                QVERIFY(other.finish());
            }
        }
        scan.writerEnded(final);
        QVERIFY(WaitDone(scan));
        Arrays followed, finished;
        QCOMPARE(Take(scan, 2, 44100, &followed), end == 0);
        if (end == 0) {
            QCOMPARE(scan.scannedBytes(), qint64(bytes.size()));
            QVERIFY(LibraryScan(final, 2, 44100, &finished));
            QVERIFY(followed.left == finished.left);
            QVERIFY(followed.right == finished.right);
        }
    }

    // A writer that never comes (a converter that could not start): the scan ends when
    // told, and its owner can always let it go.
    void writerThatNeverComes() {
        const QString file = path("never.wav");
        {
            GrowingWavPeakScan scan(file, 10.0);
            scan.writerEnded();
            QVERIFY(WaitDone(scan));
            Arrays out;
            QVERIFY(!Take(scan, 2, 44100, &out));
        }
        GrowingWavPeakScan abandoned(file, 10.0); // destroyed while it waits
    }
};

QTEST_GUILESS_MAIN(TestGrowingWavPeaks)
#include "tst_growingwavpeaks.moc"
