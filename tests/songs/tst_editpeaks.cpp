// The waveform peaks after edits, undo and redo on a song opened as a user opens it:
// spliced where the edit says what changed, kept per step for undo and redo, and the
// same as a fresh scan of the step's audio wherever the splice can be exact.
#include "songtestutil.h"

#include "engine/audiostats.h"
#include "engine/diracbass.h"
#include "project/editdialogs.h"
#include "project/peakcache.h"
#include "waveview/chartctrl.h"
#include "waveview/chartserie.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace songtest;

namespace {
constexpr int kRate = 8000; // 8 frames per peak window: shifts by 8 frames stay aligned
constexpr double kSeconds = 6.0;

struct Peaks {
    std::vector<short> left, right;
    bool operator==(const Peaks& o) const { return left == o.left && right == o.right; }
};

// A song whose every millisecond differs: a chirp under a slow swell.
bool WriteChirp(const QString& path) {
    const int n = int(kSeconds * kRate);
    std::vector<float> l(static_cast<size_t>(n)), r(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double swell = 0.2 + 0.7 * (0.5 + 0.5 * std::sin(2 * M_PI * 0.3 * t));
        l[size_t(i)] = float(swell * std::sin(2 * M_PI * (100 + 200 * t) * t));
        r[size_t(i)] = float(0.5 * swell * std::sin(2 * M_PI * (150 + 90 * t) * t + 1.0));
    }
    return testaudio::WriteWav(path.toStdString(), kRate, 2, testaudio::Interleave({l, r}));
}

Peaks Shown(const CQuavoro3Dlg& w) {
    Peaks p;
    p.left.assign(w.m_psPeaksLeft, w.m_psPeaksLeft + w.m_nPeakCount);
    p.right.assign(w.m_psPeaksRight, w.m_psPeaksRight + w.m_nPeakCount);
    return p;
}

Peaks Scan(const QString& wav) {
    Peaks p;
    const HSTREAM h = BASS_StreamCreateFile(FALSE, wav.toUtf8().constData(), 0, 0,
                                            BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    short* l = nullptr;
    short* r = nullptr;
    int count = 0;
    if (h && GetAudioPeakData(0, h, 2, kRate, &l, &r, &count)) {
        p.left.assign(l, l + count);
        p.right.assign(r, r + count);
    }
    std::free(l);
    std::free(r);
    if (h)
        BASS_StreamFree(h);
    return p;
}

// Answers the Insert Silence dialog: amount in seconds, place by its radio button.
class SilenceAnswer : public QObject {
public:
    SilenceAnswer(const QString& amount, const QString& radio) {
        connect(&m_timer, &QTimer::timeout, this, [=] {
            auto* d = qobject_cast<CInsertSilenceDlg*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            m_timer.stop();
            d->findChild<QLineEdit*>(QStringLiteral("lbAmountOfSilence"))->setText(amount);
            d->findChild<QRadioButton*>(radio)->click();
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

QString CurrentWav(CQuavoro3Dlg& w) {
    QString project, wav;
    w.m_cAppFilePaths.GetUndoSavePathFilenameExtension(project, wav);
    return wav;
}
} // namespace

class TstEditPeaks : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void editsUndoRedo_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("exact"); // the frames after the edit keep their windows
        QTest::newRow("delete, whole windows") << "OnMenuEditDelete" << 1.0 << 1.99994 << true;
        QTest::newRow("delete, part of a window") << "OnMenuEditDelete" << 1.0 << 1.7003 << false;
        QTest::newRow("delete to the end") << "OnMenuEditDelete" << 4.5 << 6.0 << true;
        QTest::newRow("silence") << "OnMenuEditSilenceHighlighted" << 2.0013 << 2.5 << true;
        QTest::newRow("fade in") << "OnMenuEditFadeIn" << 0.0 << 1.25 << true;
        QTest::newRow("fade out") << "OnMenuEditFadeOut" << 5.0 << 5.9991 << true;
        // Insert Silence at the start: from names the amount, the peaks grow.
        QTest::newRow("insert 0.5 s") << "insert" << 0.5 << 0.0 << true;
        QTest::newRow("insert part of a window") << "insert" << 0.3337 << 0.0 << false;
    }
    void editsUndoRedo() {
        QFETCH(QString, edit);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(bool, exact);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QString path = m_dir->path() + "/chirp.wav";
        QVERIFY(WriteChirp(path));
        QVERIFY(w.OpenAudioFileUser(path.toUtf8().constData(), true, true));
        const Peaks original = Shown(w);
        QCOMPARE(original, Scan(CurrentWav(w)));
        QCOMPARE(w.m_pLeftChannelSerie->GetPeaks(), w.m_psPeaksLeft); // shown in place

        if (edit == "insert") {
            SilenceAnswer answer(QString::number(from), QStringLiteral("rbBeginning"));
            w.OnMenuEditInsertsilence();
            from = 0.0;
        } else {
            w.mcChartCtrl->SetHighlightPoints(from, to);
            QVERIFY(QMetaObject::invokeMethod(&w, edit.toLatin1().constData()));
        }
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        QCOMPARE(w.m_cAppFilePaths.UndoFileName().GetCurrentUndoNumber(), 1);
        const Peaks edited = Shown(w);
        const Peaks scanned = Scan(CurrentWav(w));
        QCOMPARE(edited.left.size(), scanned.left.size());
        QCOMPARE(w.m_pLeftChannelSerie->GetPointsCount(), unsigned(w.m_nPeakCount));
        QCOMPARE(w.m_pLeftChannelSerie->GetPeaks(), w.m_psPeaksLeft);
        // Windows wholly before the edit are the original's in any case.
        const size_t before = size_t(std::max(0.0, std::floor(from * 1000) - 1)) * 2;
        for (size_t i = 0; i < before; ++i)
            QCOMPARE(edited.left[i], original.left[i]);
        if (exact)
            QVERIFY(edited == scanned);

        // Undo brings back the original peaks, redo the edit's, without a scan.
        QVERIFY(w.on_undoButton_clicked());
        QVERIFY(Shown(w) == original);
        QCOMPARE(w.m_pLeftChannelSerie->GetPeaks(), w.m_psPeaksLeft);
        QVERIFY(w.on_redoButton_clicked());
        QVERIFY(Shown(w) == edited);
        QVERIFY(QFile::exists(PeakCachePath(CurrentWav(w).replace("000001", "000000"))));
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
    }

    // A kept file that no longer describes its WAV (rewritten, or damaged) is not used.
    void staleOrDamagedCacheIsNotUsed() {
        const QString wav = m_dir->path() + "/a.wav";
        QVERIFY(WriteChirp(wav));
        const Peaks scanned = Scan(wav);
        const int count = int(scanned.left.size());
        QVERIFY(SavePeakCache(wav, 2, scanned.left.data(), scanned.right.data(), count));
        short* l = nullptr;
        short* r = nullptr;
        int n = 0;
        QVERIFY(LoadPeakCache(wav, 2, &l, &r, &n));
        QCOMPARE(n, count);
        QVERIFY(std::equal(l, l + n, scanned.left.begin()) &&
                std::equal(r, r + n, scanned.right.begin()));
        std::free(l);
        std::free(r);
        l = r = nullptr;
        QVERIFY(!LoadPeakCache(wav, 1, &l, &r, &n)); // other channel count

        QFile cache(PeakCachePath(wav));
        QVERIFY(cache.open(QIODevice::ReadWrite));
        QVERIFY(cache.resize(cache.size() - 1)); // truncated
        cache.close();
        QVERIFY(!LoadPeakCache(wav, 2, &l, &r, &n));

        QVERIFY(SavePeakCache(wav, 2, scanned.left.data(), scanned.right.data(), count));
        QFile f(wav);
        QVERIFY(f.open(QIODevice::Append));
        f.write(QByteArray(4, '\0')); // the WAV changed since
        f.close();
        QVERIFY(!LoadPeakCache(wav, 2, &l, &r, &n));
        QVERIFY(!l && !r);
        ClearPeakCache(m_dir->path());
        QVERIFY(!QFile::exists(PeakCachePath(wav)));
    }
};

SONGTEST_MAIN(TstEditPeaks)

#include "tst_editpeaks.moc"
